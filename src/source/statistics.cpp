// Text statistics.
//
// The page total is the number of pages the body prints: the first page, one
// more for each page break, less one when the text ends right at a break (the
// body begins a page only when a byte follows the break).
//
// With -W a line also ends where it wraps, so lines are followed character by
// character (a character of several bytes takes one column); without -W the
// pass counts bytes 64 at a time.
#include "source/statistics.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "layout/line_columns.h"
#include "layout/page_lines.h"
#include "platform/byte_scan.h"
#include "platform/quiet_thread.h"
#include "platform/text_stream.h"

namespace {

// White space ends words; every other byte makes them. A carriage return alone
// ends a line, as in the body.
using white_space = byte_set<'\t', '\n', '\v', '\f', '\r', ' '>;
using line_ends = byte_set<'\n', '\r'>;
using form_feeds = byte_set<'\f'>;

// How many bytes one counting step looks at.
constexpr unsigned step_width = scan_width64;

// Set bits of a mask, counted in registers (the processor's own count is not
// part of the baseline instruction set, and the library's stand-in is a call).
inline unsigned count_bits(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
}

// The running counts of one pass.
class counter {
 public:
  // Where the counting starts: at the start of the text, or right after a
  // line end that ended a page, for the later half of a text counted apart.
  enum class start { text, after_page_end };

  explicit counter(const print_options& opt, start from = start::text)
      : kill_formfeeds_(opt.kill_formfeeds),
        wrap_(opt.wrap_lines),
        pages_(frame_for(opt), opt.fontsize),
        columns_(line_columns(opt, frame_for(opt)), opt.tab_width),
        decoder_(opt.charset),
        scanner_(opt.charset) {
    if (from == start::after_page_end) {
      previous_ = '\n';
      page_ended_ = true;
    }
  }

  void add_block(std::string_view block) {
    if (wrap_) {
      add_words(block);
      add_wrapped_block(block);
    } else {
      add_counted_block(block);
      scanner_.add_block(block);
    }
  }

  // Where the body stands right after the line end that ended the last block.
  line_boundary boundary_at(uint64_t raw_offset) const {
    return {raw_offset, static_cast<uint32_t>(pages_.line()), page_total_ - page_ended_};
  }

  // What a later half's pages depend on, up to its first form feed (after
  // which the page stands the same whatever line the half began on).
  struct before_form_feed {
    bool seen = false;           // a form feed (not dropped) was handled
    uint64_t line_ends = 0;      // line ends and wraps before it (all, without one)
    bool after_line_end = false; // the byte before it ended a line
    bool ended_by_line_end = false;  // the last byte that set page_ended_ was a line end
    bool page_ended_set = false;     // any byte set page_ended_
  };
  const before_form_feed& first_form_feed() const { return ff_; }
  const page_lines& pages() const { return pages_; }
  uint32_t page_total() const { return page_total_; }
  bool page_ended() const { return page_ended_; }

  // A page that has ended is counted when a later byte begins it; a text
  // that ends with a page break has no page after it.
  text_counts finish() {
    char_usage usage;
    if (wrap_) {
      decoder_.finish([this](char32_t c, unsigned char) { add_char(c); });
      usage = wrapped_usage_;
    } else {
      usage = scanner_.finish();
    }
    return {words_, lines_, page_total_ - page_ended_, usage};
  }

 private:
  // The counts the 64-byte steps change, as locals.
  struct running {
    uint32_t words;
    uint32_t lines;
    uint32_t page_total;
    uint64_t space_before;
    page_lines pages;
    uint64_t ends_before_ff;
    bool before_ff;
    bool ended_by_line_end;
    bool page_ended;
  };
  running load() const {
    return {words_,          lines_,         page_total_,           space_before_, pages_,
            ff_.line_ends,   !ff_.seen,      ff_.ended_by_line_end, page_ended_};
  }
  void store(const running& c) {
    words_ = c.words;
    lines_ = c.lines;
    page_total_ = c.page_total;
    space_before_ = c.space_before;
    pages_ = c.pages;
    ff_.line_ends = c.ends_before_ff;
    ff_.ended_by_line_end = c.ended_by_line_end;
    page_ended_ = c.page_ended;
  }

  // Counts one block of text, 64 bytes at a time: words where white space
  // ends, line ends all at once. Form feeds, which depend on the byte before
  // them, are taken one by one in order with the line ends around them.
  [[gnu::target_clones("popcnt", "default")]] void add_counted_block(std::string_view block) {
    const char* p = block.data();
    const char* const end = p + block.size();
    if (end - p >= step_width) {
      // The counts live in locals while steps of plain text and line ends go
      // by; a step with a form feed takes the bytes one by one, in the
      // members.
      running c = load();
      for (; end - p >= step_width; p += step_width) {
        const uint64_t space = white_space::mask64(p);
        c.words += count_bits(~space & ((space << 1) | c.space_before));
        c.space_before = space >> (step_width - 1);
        if (form_feeds::mask64(p) != 0) {
          store(c);
          for (unsigned i = 0; i < step_width; ++i) {
            add_page_byte(p[i], i > 0 ? static_cast<unsigned char>(p[i - 1]) : previous_);
          }
          c = load();
        } else if (const uint64_t ends = line_ends::mask64(p); ends != 0) {
          const unsigned count = count_bits(ends);
          c.lines += count;
          if (c.before_ff) c.ends_before_ff += count;
          c.page_total += static_cast<uint32_t>(c.pages.line_ends(count));
          // The step's last byte ended a page only if it is the line end
          // that filled it.
          c.ended_by_line_end = (ends >> (step_width - 1)) != 0;
          c.page_ended = c.ended_by_line_end && c.pages.line() == 0;
        } else {
          c.page_ended = false;
          c.ended_by_line_end = false;
        }
        previous_ = static_cast<unsigned char>(p[step_width - 1]);
      }
      store(c);
      ff_.page_ended_set = true;
    }
    for (; p < end; ++p) {
      const bool space = white_space::contains(*p);
      words_ += !space && space_before_;
      space_before_ = space;
      add_page_byte(*p, previous_);
      previous_ = static_cast<unsigned char>(*p);
    }
  }

  // Words, byte by byte, where lines wrap.
  void add_words(std::string_view block) {
    for (char c : block) {
      const bool space = white_space::contains(c);
      words_ += !space && space_before_;
      space_before_ = space;
    }
  }

  // Lines and pages where lines wrap: every character in turn.
  void add_wrapped_block(std::string_view block) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(block.data());
    const size_t size = block.size();
    size_t i = 0;
    if (decoder_.pending()) {
      i = decoder_.resume(block, [this](char32_t c, unsigned char) { add_char(c); });
    }
    const bool decoding = decoder_.set() != char_set::raw;
    while (i < size) {
      const unsigned char c = bytes[i];
      if (decoding && c >= 0x80) {
        if (decoder_.set() != char_set::utf8) {
          add_char(decoder_.single_byte_char(c));
          ++i;
          continue;
        }
        const utf8_char u = decode_utf8(bytes + i, size - i, true);
        if (u.length == 0) {
          decoder_.keep(block.data() + i, block.data() + size);
          break;
        }
        add_char(u.code_point);
        i += u.length;
        continue;
      }
      const int before = i > 0 ? bytes[i - 1] : previous_;
      if (c == '\t') {
        if (columns_.full()) wrap();
        columns_.advance(columns_.tab_blanks());
        set_page_ended(false, false);
      } else if (c == '\n' || c == '\r' || c == '\f') {
        if (c != '\f') columns_.line_end();
        add_page_byte(static_cast<char>(c), before);
      } else {
        take_column();
      }
      ++i;
    }
    if (size > 0) previous_ = bytes[size - 1];
  }

  // A character beyond ASCII where lines wrap: one column, and its form.
  void add_char(char32_t c) {
    wrapped_usage_.add(forms_(c));
    take_column();
  }

  // One column for a printed character, the line wrapped first when full.
  void take_column() {
    if (columns_.full()) wrap();
    columns_.advance(1);
    set_page_ended(false, false);
  }

  // A full line continues on the next printed line, maybe on the next page;
  // the character that follows begins it.
  void wrap() {
    columns_.line_end();
    if (!ff_.seen) ++ff_.line_ends;
    page_total_ += pages_.line_end();
  }

  // Any byte, after the byte `before` (-1 for none): counts it when it is a
  // line end or a form feed.
  void add_page_byte(char c, int before) {
    if (c == '\n' || c == '\r') {
      ++lines_;
      if (!ff_.seen) ++ff_.line_ends;
      set_page_ended(pages_.line_end(), true);
      page_total_ += page_ended_;
    } else if (c == '\f') {
      if (kill_formfeeds_) return;  // dropped: everything stays as it was
      if (!ff_.seen) {
        ff_.seen = true;
        ff_.after_line_end = before == '\n' || before == '\r';
      }
      // A form feed that is absorbed leaves everything as it was too.
      if (pages_.form_feed(before)) {
        ++page_total_;
        set_page_ended(true, false);
      }
    } else {
      set_page_ended(false, false);
    }
  }

  void set_page_ended(bool ended, bool by_line_end) {
    page_ended_ = ended;
    ff_.ended_by_line_end = by_line_end;
    ff_.page_ended_set = true;
  }

  const bool kill_formfeeds_;
  const bool wrap_;            // lines wrap at the frame (-W)
  page_lines pages_;
  column_counter columns_;     // where lines wrap
  char_decoder decoder_;       // characters of several bytes, where lines wrap
  print_form_cache forms_;     // the forms of characters, where lines wrap
  char_usage wrapped_usage_;   // what the characters need, where lines wrap
  usage_scanner scanner_;      // what the characters need, elsewhere
  uint32_t words_ = 0;
  uint32_t lines_ = 0;
  uint32_t page_total_ = 1;    // pages begun, and one for each page break
  bool page_ended_ = false;    // the last byte handled ended a page
  uint64_t space_before_ = 1;  // 1 when the byte before is white space (or there is none)
  int previous_ = -1;          // the byte before; none at the start
  before_form_feed ff_;
};

// Feeds the text of `stream` to `count`. With `spacing`, calls on_boundary
// with the file offset right after a line end at least `spacing` bytes past
// the last one (the first at `first_at` or after), with the line end counted
// and nothing after it.
template <class on_boundary_t>
void count_text(text_input& stream, counter& count, uint64_t spacing, uint64_t first_at,
                on_boundary_t on_boundary) {
  uint64_t next_boundary = first_at;
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    if (spacing > 0 && stream.raw_offset() >= next_boundary) {
      // The block up to its last line end, then the boundary there. The bytes
      // after that line end are as many in the file as in the text: no line
      // feed among them, so no carriage return was dropped before one.
      if (const void* lf = ::memrchr(block.data(), '\n', block.size())) {
        const size_t head = static_cast<size_t>(static_cast<const char*>(lf) - block.data()) + 1;
        count.add_block(block.substr(0, head));
        const uint64_t at = stream.raw_offset() - (block.size() - head);
        // Boundaries stand at least `spacing` apart, so that a text has at
        // most its size / spacing of them.
        if (at >= next_boundary && at < stream.size_at_open()) {
          on_boundary(at);
          next_boundary = at + spacing;
        }
        block.remove_prefix(head);
        if (block.empty()) continue;
      }
    }
    count.add_block(block);
  }
}

// How far from the middle of a text its halves may meet: the first line end
// after the middle, within this many bytes.
constexpr uint64_t halves_meet_within = 1024 * 1024;
// Bytes each half reads at a time.
constexpr size_t half_read_bytes = 64 * 1024;

// Counts a file's text as two halves side by side, the later half on a
// thread of its own, and puts the counts together: the later half is counted
// as if it began a page, and its pages are then moved by the line the first
// half ended on. Nothing when the text has no line end near its middle or no
// thread can be started.
std::optional<text_counts> count_in_halves(text_input& stream, const print_options& opt,
                                           std::vector<line_boundary>& boundaries,
                                           uint64_t spacing) {
  const uint64_t size = stream.size_at_open();
  if (spacing == 0) return std::nullopt;
  const uint64_t middle = stream.line_start_after(size / 2, halves_meet_within);
  if (middle == 0 || middle >= size) return std::nullopt;
  stream.release_buffer();  // each half reads through a buffer of its own
  text_input first_half;
  text_input later_half;
  if (!first_half.open_part(stream, 0, middle, half_read_bytes) ||
      !later_half.open_part(stream, middle, size, half_read_bytes)) {
    return std::nullopt;
  }
  counter first(opt);
  counter later(opt, counter::start::after_page_end);
  // Room for every boundary, made once: the first half's from the front, the
  // later half's after room for as many as the first half can have and the
  // one where the halves meet. A boundary the later half meets before its
  // first form feed cannot know its page yet: it is kept with pages_begun
  // before_form_feed and the line ends since the half began as its page_line.
  constexpr uint32_t before_form_feed = UINT32_MAX;
  const size_t first_most = middle / spacing + 1;
  const size_t later_from = first_most + 1;
  boundaries.assign(later_from + (size - middle) / spacing + 1, line_boundary{});
  size_t first_count = 0;
  size_t later_count = 0;
  text_counts later_counts;
  bool later_out_of_memory = false;
  std::thread thread;
  try {
    thread = start_quiet_thread([&] {
      try {
        count_text(later_half, later, spacing, middle + spacing, [&](uint64_t at) {
          line_boundary& b = boundaries[later_from + later_count++];
          b = later.boundary_at(at);
          const counter::before_form_feed& ff = later.first_form_feed();
          if (!ff.seen) {
            b.page_line = static_cast<uint32_t>(std::min<uint64_t>(ff.line_ends, UINT32_MAX));
            b.pages_begun = before_form_feed;
          }
        });
        later_counts = later.finish();
      } catch (const std::bad_alloc&) {
        later_out_of_memory = true;
      }
    });
  } catch (const std::system_error&) {
    boundaries.clear();
    return std::nullopt;
  }
  count_text(first_half, first, spacing, spacing, [&](uint64_t at) {
    // The line end that ends the first half makes the boundary where the
    // halves meet, below.
    if (at < middle) boundaries[first_count++] = first.boundary_at(at);
  });
  thread.join();
  if (later_out_of_memory) throw std::bad_alloc();
  text_counts counts = first.finish();
  // The text ended in the first half (byte 0x1A, or a read failed).
  if (!first_half.at_part_end()) {
    boundaries.resize(first_count);
    return counts;
  }

  // Where the first half left the pages: `line` line ends into a page, and
  // `pages` pages begun and broken.
  const uint64_t per_page = first.pages().per_page();
  const uint64_t line = first.pages().line();
  const uint64_t pages = first.page_total();
  boundaries[first_count] = {middle, static_cast<uint32_t>(line),
                             static_cast<uint32_t>(pages - first.page_ended())};
  // Pages the later half completes with `ends` line ends before its first
  // form feed: as counted from a page's start, and as they truly fall.
  const auto counted = [&](uint64_t ends) { return ends / per_page; };
  const auto true_pages = [&](uint64_t ends) { return (line + ends) / per_page; };
  const counter::before_form_feed& ff = later.first_form_feed();
  // What the later half's page total gains by where it truly began.
  uint64_t gain = true_pages(ff.line_ends) - counted(ff.line_ends);
  if (ff.seen && ff.after_line_end) {
    // The form feed is absorbed at a page's start only.
    gain += static_cast<uint64_t>(ff.line_ends % per_page == 0) -
            static_cast<uint64_t>((line + ff.line_ends) % per_page == 0);
  }
  // From the first form feed on, the later half's pages are true as counted.
  size_t to = first_count + 1;
  for (size_t i = later_from; i < later_from + later_count; ++i) {
    line_boundary at = boundaries[i];
    if (at.pages_begun == before_form_feed) {
      const uint64_t ends = at.page_line;
      at.page_line = static_cast<uint32_t>((line + ends) % per_page);
      at.pages_begun = static_cast<uint32_t>(pages + true_pages(ends) - (at.page_line == 0));
    } else {
      at.pages_begun = static_cast<uint32_t>(at.pages_begun + pages - 1 + gain);
    }
    boundaries[to++] = at;
  }
  boundaries.resize(to);
  bool page_ended = later.page_ended();
  if (!ff.seen) {
    if (!ff.page_ended_set) {
      page_ended = first.page_ended();
    } else if (ff.ended_by_line_end) {
      page_ended = (line + ff.line_ends) % per_page == 0;
    }
  }
  const uint64_t total = pages + later.page_total() - 1 + gain;
  counts.word_count += later_counts.word_count;
  counts.line_count += later_counts.line_count;
  counts.page_count = static_cast<uint32_t>(total - page_ended);
  counts.characters.add(later_counts.characters);
  return counts;
}

}  // namespace

text_counts count_words_lines(text_input& stream, const print_options& opt,
                              std::vector<line_boundary>* boundaries, uint64_t spacing) {
  if (boundaries && stream.is_file()) {
    if (std::optional<text_counts> counts = count_in_halves(stream, opt, *boundaries, spacing)) {
      stream.rewind();
      return *counts;
    }
    boundaries->clear();
  }
  counter count(opt);
  if (boundaries && stream.is_file() && spacing > 0) {
    boundaries->reserve(stream.size_at_open() / spacing + 1);
    count_text(stream, count, spacing, spacing,
               [&](uint64_t at) { boundaries->push_back(count.boundary_at(at)); });
  } else {
    count_text(stream, count, 0, 0, [](uint64_t) {});
  }
  stream.rewind();
  return count.finish();
}

char_usage scan_characters(text_input& stream, const print_options& opt) {
  if (opt.charset == char_set::raw) return {};
  usage_scanner scanner(opt.charset);
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    scanner.add_block(block);
  }
  stream.rewind();
  return scanner.finish();
}
