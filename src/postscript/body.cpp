// Body text stream.
//
// The source arrives in blocks, looked at 64 bytes at a time: the few bytes that
// need handling (tab, line end, form feed, the three escaped ones and the other
// control bytes, and in a character set the bytes 0x80 and above) are found
// all at once and taken one by one, and the runs of plain bytes between them
// are copied into the output in one move each.
// The texts that end a line differ only by the line's place on the page, so
// each is formatted once per file and copied from then on.
//
// Every page is a page section of its own: a page break ends the page, and the
// next one is begun (its "%%Page:" comment, its number, Pagesetup) only when a
// later byte of the source is handled at all. So a text that ends at the foot
// of a page, or with a form feed, prints no empty last page.
//
// A character beyond ASCII is written in its printed form: a byte of the
// Latin re-encoded body font inside the string, a glyph by name between two
// strings, or a run of drawn characters as a string of its own, shown by
// zvdraw. Every character takes one column, and with -W a line that fills
// its columns continues on the next printed line.
#include "postscript/body.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "layout/geometry.h"
#include "layout/line_columns.h"
#include "layout/page_lines.h"
#include "platform/byte_scan.h"
#include "platform/quiet_thread.h"
#include "platform/text_stream.h"
#include "postscript/char_fonts.h"
#include "postscript/ps_text.h"
#include "text/characters.h"
#include "text/glyph_table.h"

namespace {

// A string is closed once the text written for its line since the line began
// or was last split reaches this many bytes (tab blanks aside): a byte written
// as itself counts one, a byte escaped with a backslash two, a control byte
// written in octal four, and a character shown by name, or a change between
// the body font and the drawn font, the bytes of its PostScript.
constexpr unsigned split_units = 100;

// The bytes the body must look at: the control bytes (tab, line end and form
// feed among them) and the three that take a backslash; in a character set,
// the bytes that begin characters beyond ASCII too. Every other byte is
// copied as it is.
using special_bytes = controls_and<'(', ')', '\\'>;
using special_or_high_bytes = controls_high_and<'(', ')', '\\'>;

// How the open string is closed: shown in the body font, or drawn.
constexpr output_text show_close(") show");
constexpr output_text drawn_close(") zvdraw");
constexpr output_text show_line_end(") show\n");
constexpr output_text page_end("\nshowpage\n");
constexpr output_text split_open("\n(");
constexpr output_text moveto_end(" moveto\n(");

// The text of a line end that keeps the next line on the page (a
// body_texts::line_end) is at most 32 bytes: the string closed, a margin of at
// most five digits, a baseline below 65536 with two decimals, the moveto.
using line_end_text = body_texts::line_end;
static_assert(show_line_end.size + 5 + 1 + 8 + moveto_end.size <= sizeof line_end_text{}.bytes);

// The text that shows a glyph by name (" /name glyphshow"), made once per
// glyph and kept in a slot of fixed size so that it is copied in one move.
struct glyph_text {
  char bytes[40];
  uint8_t size = 0;  // 0: not made yet
};

// Room claimed in the output for one chunk of the block loop: each of its bytes
// writes at most a wrapped line's end, a fixed text or a glyph shown by name,
// and a split, or tab blanks up to inline_tab_blanks; the last plain copy may
// overshoot by a chunk. The beginning of a page is written apart, with room of
// its own.
constexpr size_t widest_per_byte = 128;
constexpr size_t inline_tab_blanks = widest_per_byte;

class body_writer {
 public:
  body_writer(text_output& out, const print_options& options, const page_frame& frame,
              const std::string& blank, const char_fonts& fonts, body_texts* texts = nullptr)
      : out_(out),
        kill_formfeeds_(options.kill_formfeeds),
        quick_mode_(options.quick_mode),
        blank_(blank),
        tab_width_(options.tab_width),
        own_texts_(texts && texts->made_for(frame, options.fontsize) ? nullptr
                                                                      : new body_texts(frame, options.fontsize)),
        texts_(own_texts_ ? *own_texts_ : *texts),
        tab_blanks_at_(texts_.tab_blanks(options.tab_width)),
        st_{1, column_counter(line_columns(options, frame), options.tab_width),
            page_lines(texts_.per_page()), false, false, true},
        latin_font_(fonts.latin_body),
        drawn_font_(fonts.drawn.any()),
        decoder_(options.charset),
        forms_(texts_.forms()),
        high_forms_(texts_.high_forms(options.charset)) {}

  // The first page, begun before any byte of the source.
  void open() {
    write_page_beginning(++pages_begun_);
    st_.page_open = true;
  }

  // Ends the last page, if it has begun, and the job.
  void close() {
    // The bytes of a sequence cut by the end of the text.
    if (decoder_.pending()) {
      state st = st_;
      char* to = out_.claim(chunk_room);
      decoder_.finish([&](char32_t c, unsigned char) { to = put_char(to, forms_(c), st); });
      out_.commit(to);
      st_ = st;
    }
    if (st_.page_open) {
      out_.write_plain(st_.drawn ? drawn_close.view() : show_close.view());
      out_.write_plain(" showpage");
      out_.write_line_end();
    }
    out_.write_plain("%%Trailer");
    out_.write_line_end();
    if (quick_mode_) {
      out_.write_plain("%%Pages: ");
      out_.write_uint(pages_begun_);
      out_.write_line_end();
    }
    out_.write_plain("%%EOF");
    out_.write_line_end();
    out_.put(end_of_job);
  }

  // Takes up the text at a line boundary, as if the body had been written up
  // to it by this writer; the first page is not opened.
  void resume(const line_boundary& at) {
    st_.char_count = 1;
    st_.columns.line_end();
    st_.pages.start_at(at.page_line);
    st_.page_open = at.page_line != 0;
    st_.drawn = false;
    st_.empty = true;
    previous_ = '\n';
    pages_begun_ = at.pages_begun;
    decoder_ = char_decoder(decoder_.set());
  }

  // True when the writer stands where resume(at) would put it: the text
  // written so far leads up to that boundary.
  bool stands_at(const line_boundary& at) const {
    return st_.char_count == 1 && st_.columns.hpos() == 0 && st_.pages.line() == at.page_line &&
           st_.page_open == (at.page_line != 0) && !st_.drawn && st_.empty && previous_ == '\n' &&
           pages_begun_ == at.pages_begun && !decoder_.pending();
  }

  // Writes one block of the source's text.
  void write_block(std::string_view block) {
    if (decoder_.set() == char_set::raw) {
      write_block_with<special_bytes, false>(block);
    } else {
      write_block_with<special_or_high_bytes, true>(block);
    }
  }

 private:
  // How many bytes one step of the block loop looks at.
  static constexpr size_t chunk_width = scan_width64;
  static constexpr size_t chunk_room = chunk_width * (widest_per_byte + 1) + chunk_width;

  struct state {
    unsigned char_count;   // units written on the line since it began or was split
    column_counter columns;
    page_lines pages;
    bool page_open;        // the current page has begun and not yet ended
    bool drawn;            // the open string is one of drawn characters
    bool empty;            // nothing is written into the open string yet
  };


  template <class specials_t, bool decoding>
  void write_block_with(std::string_view block) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    const char* plain = begin;  // the first byte not yet written
    // The loop's state lives in a local: the bytes it stores into the output
    // can then not be taken to change it.
    state st = st_;
    if (decoding && decoder_.pending()) {
      // A character cut by the end of the last block.
      char* to = out_.claim(chunk_room);
      plain += decoder_.resume(block, [&](char32_t c, unsigned char) {
        to = put_char(to, forms_(c), st);
      });
      out_.commit(to);
    }
    for (const char* chunk = begin; chunk < end; chunk += chunk_width) {
      const size_t width = std::min<size_t>(chunk_width, end - chunk);
      const char* const chunk_end = chunk + width;
      char* to = out_.claim(chunk_room);
      // Each special byte of the chunk in turn: the plain bytes before it,
      // then the byte itself (and, for a character beyond ASCII, the bytes
      // that continue it).
      uint64_t specials = chunk_specials<specials_t>(chunk, width);
      while (specials != 0) {
        const char* const special = chunk + std::countr_zero(specials);
        if (decoding && special < plain) {  // part of a character the last chunk began
          specials &= specials - 1;
          continue;
        }
        to = copy_plain(to, plain, static_cast<size_t>(special - plain), end, st);
        if (decoding && static_cast<unsigned char>(*special) >= 0x80) {
          plain = special + 1;
          to = put_high(to, special, end, plain, st);
          // The bytes that continue the character are not looked at again.
          const size_t past = static_cast<size_t>(plain - chunk);
          specials = past >= chunk_width ? 0 : specials & (~uint64_t{0} << past);
          continue;
        }
        to = put_special(to, special, begin, st);
        plain = special + 1;
        specials &= specials - 1;
      }
      if (plain < chunk_end) {
        to = copy_plain(to, plain, static_cast<size_t>(chunk_end - plain), end, st);
        plain = chunk_end;
      }
      out_.commit(to);
    }
    st_ = st;
    if (!block.empty()) previous_ = static_cast<unsigned char>(block.back());
  }

  // Bit i set when chunk[i] is a special byte, for the first `width` bytes.
  template <class specials_t>
  static uint64_t chunk_specials(const char* chunk, size_t width) {
    if (width == chunk_width) return specials_t::mask64(chunk);
    uint64_t bits = 0;
    for (size_t i = 0; i < width; ++i) bits |= uint64_t{specials_t::contains(chunk[i])} << i;
    return bits;
  }

  // Fixed bytes, already as the output takes them.
  static char* put(char* to, std::string_view bytes) {
    std::memcpy(to, bytes.data(), bytes.size());
    return to + bytes.size();
  }

  // Writes the n plain bytes from p on (at most a chunk's worth), closing the
  // string when it fills and wrapping the line when it is full; `end` is the
  // end of the readable bytes.
  char* copy_plain(char* to, const char* p, size_t n, const char* end, state& st) {
    if (n == 0) return to;
    // Most runs fit on the open page's line and in its open string: one copy.
    if (n <= chunk_width && st.page_open && !st.drawn && n <= st.columns.room() &&
        st.char_count + n < split_units) {
      if (static_cast<size_t>(end - p) >= chunk_width) {
        std::memcpy(to, p, chunk_width);  // a whole chunk copied, n of it kept
      } else {
        std::memcpy(to, p, n);
      }
      st.empty = false;
      st.char_count += static_cast<unsigned>(n);
      st.columns.advance(n);
      return to + n;
    }
    while (n > 0) {
      if (!st.page_open) to = begin_page(to, st);
      if (st.columns.full()) {
        to = end_line(to, st);
        continue;
      }
      if (st.drawn) to = reopen(to, st, drawn_close.view());
      const size_t take =
          std::min<size_t>({n, split_units - st.char_count, st.columns.room()});
      if (take <= chunk_width && static_cast<size_t>(end - p) >= chunk_width) {
        std::memcpy(to, p, chunk_width);  // a whole chunk copied, `take` of it kept
      } else {
        std::memcpy(to, p, take);
      }
      to += take;
      st.empty = false;
      st.char_count += static_cast<unsigned>(take);
      st.columns.advance(take);
      p += take;
      n -= take;
      if (st.char_count == split_units) to = split(to, st);
    }
    return to;
  }

  // The special byte at p (`begin` begins the block). The two that make up
  // most of them in listings, a line end and an escaped parenthesis on an
  // open page, are taken here; every other case by handle_special.
  char* put_special(char* to, const char* p, const char* begin, state& st) {
    const char c = *p;
    if (st.page_open) {
      if (c == '\n') return end_line(to, st);
      if ((c == '(' || c == ')') && !st.drawn && !st.columns.full()) {
        st.columns.advance(1);
        st.empty = false;
        to[0] = '\\';
        to[1] = c;
        return count(to + 2, 2, st);
      }
    }
    return handle_special(to, c, p == begin ? previous_ : static_cast<unsigned char>(p[-1]), st);
  }

  [[gnu::noinline]] char* handle_special(char* to, char c, int previous, state& st) {
    if (c == '\f') {
      // A form feed that is dropped or absorbed is not handled at all.
      if (kill_formfeeds_ || !st.pages.form_feed(previous)) return to;
      if (!st.page_open) to = begin_page(to, st);
      st.char_count = 1;
      st.page_open = false;
      to = close_string(to, st);
      return put(to, page_end.view());
    }
    if (!st.page_open) to = begin_page(to, st);
    switch (c) {
      case '\t': {
        if (st.columns.full()) {
          to = end_line(to, st);
          if (!st.page_open) to = begin_page(to, st);
        }
        const uint64_t hpos = st.columns.hpos();
        size_t spaces = hpos < tab_blanks_at_.size() ? tab_blanks_at_[hpos]
                                                     : tab_width_ - hpos % tab_width_;
        spaces = std::min<uint64_t>(spaces, st.columns.room());
        const std::string_view blanks = std::string_view(blank_).substr(tab_width_ - spaces);
        if (st.drawn) to = reopen(to, st, drawn_close.view());
        st.columns.advance(spaces);
        st.empty = false;
        if (spaces <= 16) {
          std::memset(to, ' ', 16);  // sixteen blanks stored at once, `spaces` of them kept
          return to + spaces;
        }
        if (spaces <= inline_tab_blanks) return put(to, blanks);
        out_.commit(to);
        write(blanks);
        return out_.claim(chunk_room);
      }
      case '\n':
      case '\r':
        return end_line(to, st);
      case '(':
      case ')':
      case '\\':
        to = text_column(to, st);
        to[0] = '\\';
        to[1] = c;
        return count(to + 2, 2, st);
      default:  // any other control byte
        to = text_column(to, st);
        return count(put_octal_escape(to, c), 4, st);
    }
  }

  // A byte 0x80 or above at p, which begins a character of the source's set
  // (`end` ends the block). Moves `next` past the character's bytes; a
  // character the block cuts is kept for the next block.
  char* put_high(char* to, const char* p, const char* end, const char*& next, state& st) {
    const auto byte = static_cast<unsigned char>(*p);
    if (decoder_.set() != char_set::utf8) return put_char(to, high_forms_[byte - 0x80], st);
    // Two-byte characters, most of those beyond ASCII in European text, are
    // read at once; the Latin-1 letters among them need no lookup.
    if (byte >= 0xC2 && byte <= 0xDF && end - p >= 2) {
      const auto second = static_cast<unsigned char>(p[1]);
      if ((second & 0xC0) == 0x80) {
        const char32_t code = ((byte & 0x1Fu) << 6) | (second & 0x3Fu);
        next = p + 2;
        if (code >= 0xA0 && code <= 0xFF) {
          return put_char(to, printed_char{char_form::latin, static_cast<uint8_t>(code), 0}, st);
        }
        return put_char(to, forms_(code), st);
      }
    }
    const utf8_char c = decode_utf8(reinterpret_cast<const unsigned char*>(p),
                                    static_cast<size_t>(end - p), true);
    if (c.length == 0) {
      decoder_.keep(p, end);
      next = end;
      return to;
    }
    next = p + c.length;
    return put_char(to, forms_(c.code_point), st);
  }

  // One character beyond ASCII, in its printed form. A form the job's prolog
  // does not define (the source changed since it was read) prints as "?".
  char* put_char(char* to, const printed_char& c, state& st) {
    if (!st.page_open) to = begin_page(to, st);
    switch (c.form) {
      case char_form::latin:
        if (!latin_font_) return put_question_mark(to, st);
        to = text_column(to, st);
        *to++ = static_cast<char>(c.code);
        return count(to, 1, st);
      case char_form::named: {
        to = column(to, st);
        const size_t closer = st.drawn ? drawn_close.size : show_close.size;
        to = close_string(to, st);
        const glyph_text& text = glyph_text_for(c.glyph);
        std::memcpy(to, text.bytes, sizeof text.bytes);
        to += text.size;
        return open_string(to, st, static_cast<unsigned>(closer + text.size));
      }
      case char_form::drawn:
        if (!drawn_font_) return put_question_mark(to, st);
        to = column(to, st);
        if (!st.drawn) {
          if (!st.empty) to = reopen(to, st, show_close.view());
          st.drawn = true;
        }
        st.empty = false;
        // Written as any byte of a string is: the drawn font's code 0x7F as
        // an octal escape.
        if (needs_octal_escape(static_cast<char>(c.code))) {
          return count(put_octal_escape(to, static_cast<char>(c.code)), 4, st);
        }
        *to++ = static_cast<char>(c.code);
        return count(to, 1, st);
    }
    return to;
  }

  char* put_question_mark(char* to, state& st) {
    to = text_column(to, st);
    *to++ = '?';
    return count(to, 1, st);
  }

  // Takes one column for a character: wraps a full line first (beginning the
  // next page when the wrap ends this one).
  char* column(char* to, state& st) {
    if (st.columns.full()) {
      to = end_line(to, st);
      if (!st.page_open) to = begin_page(to, st);
    }
    st.columns.advance(1);
    return to;
  }

  // A column for a character of the body font's string.
  char* text_column(char* to, state& st) {
    to = column(to, st);
    if (st.drawn) to = reopen(to, st, drawn_close.view());
    st.empty = false;
    return to;
  }

  // After `units` written into the string: the string closed and a new one
  // opened when it is full.
  char* count(char* to, unsigned units, state& st) {
    st.char_count += units;
    if (st.char_count >= split_units) to = split(to, st);
    return to;
  }

  // Closes the open string, as shown or drawn.
  char* close_string(char* to, state& st) {
    to = put(to, st.drawn ? drawn_close.view() : show_close.view());
    st.drawn = false;
    return to;
  }

  // Opens a new string after a piece of `units` units on the line: on the same
  // line (" (", two more units), or on a new one when that fills the line.
  char* open_string(char* to, state& st, unsigned units) {
    st.empty = true;
    const unsigned after = st.char_count + units + 2;
    if (after >= split_units) {
      st.char_count = 0;
      return put(to, split_open.view());
    }
    st.char_count = after;
    return put(to, " (");
  }

  // Closes the open string with `closer` and opens a new one.
  char* reopen(char* to, state& st, std::string_view closer) {
    to = put(to, closer);
    st.drawn = false;
    return open_string(to, st, static_cast<unsigned>(closer.size()));
  }

  // Closes the string and opens a new one that continues the line.
  char* split(char* to, state& st) {
    to = close_string(to, st);
    st.char_count = 0;
    st.empty = true;
    return put(to, split_open.view());
  }

  // A line ends, at a line end of the source or where a full line wraps: the
  // string closed, then the next line's moveto or the end of the page.
  char* end_line(char* to, state& st) {
    st.char_count = 1;
    st.columns.line_end();
    const bool drawn = st.drawn;
    st.drawn = false;
    st.empty = true;
    if (st.pages.line_end()) {
      st.page_open = false;
      to = put(to, drawn ? drawn_close.view() : show_close.view());
      return put(to, page_end.view());
    }
    const line_end_text& text = line_end_text_for(st.pages.line());
    if (!drawn) {
      std::memcpy(to, text.bytes, sizeof text.bytes);
      return to + text.size;
    }
    to = put(to, drawn_close.view());
    return put(to, std::string_view(text.bytes + show_close.size, text.size - show_close.size));
  }

  // Begins the next page: its page comment, the page number Pagesetup counts
  // on from, Pagesetup, and the first string. The text goes through the
  // stream; the loop gets fresh room after it.
  [[gnu::noinline]] char* begin_page(char* to, state& st) {
    out_.commit(to);
    write_page_beginning(++pages_begun_);
    st.page_open = true;
    st.drawn = false;
    st.empty = true;
    return out_.claim(chunk_room);
  }

  // Bytes already as the output takes them, through the stream.
  void write(std::string_view bytes) { out_.write_plain(bytes); }

  // "%%Page: n n", "n-1 /cpage exch def Pagesetup", "(".
  void write_page_beginning(uint64_t page) {
    out_.write_plain("%%Page: ");
    out_.write_uint(page);
    out_.put(' ');
    out_.write_uint(page);
    out_.write_line_end();
    out_.write_uint(page - 1);
    out_.write_plain(" /cpage exch def Pagesetup");
    out_.write_line_end();
    out_.put('(');
  }

  // The text that shows a glyph by name, made on first use.
  const glyph_text& glyph_text_for(uint16_t glyph) {
    if (!glyph_texts_) glyph_texts_ = std::make_unique<glyph_text[]>(latin_glyph_count);
    glyph_text& text = glyph_texts_[glyph];
    if (text.size == 0) {
      const std::string made = " /" + std::string(glyph_name(glyph)) + " glyphshow";
      text.size = static_cast<uint8_t>(made.size());
      std::memcpy(text.bytes, made.data(), made.size());
    }
    return text;
  }

  const line_end_text& line_end_text_for(uint64_t line) { return texts_.line_end_at(line); }

  text_output& out_;
  const bool kill_formfeeds_;
  const bool quick_mode_;
  const std::string& blank_;
  const size_t tab_width_;
  std::unique_ptr<body_texts> own_texts_;  // when none were given for this layout
  body_texts& texts_;
  const body_texts::tab_table& tab_blanks_at_;  // a tab's blanks by column, for short lines
  state st_;                                    // where the writing stands, between blocks
  std::unique_ptr<glyph_text[]> glyph_texts_;  // by glyph, made on first use
  const bool latin_font_;             // the prolog defines the Latin body font
  const bool drawn_font_;             // the prolog defines the drawn font
  char_decoder decoder_;
  print_form_cache& forms_;
  const body_texts::byte_forms& high_forms_;  // Latin-1 and code page 437: by byte from 0x80
  int previous_ = -1;    // the byte before the current block; none at the start
  uint64_t pages_begun_ = 0;   // the number of the last page begun
};

}  // namespace

std::string make_blank(const print_options& options) {
  return std::string(options.tab_width, ' ');
}

const body_texts::tab_table& body_texts::tab_blanks(uint16_t tab_width) {
  if (tab_width != tab_width_) {
    // Counted down from stop to stop.
    uint16_t blanks = tab_width;
    for (uint16_t& at : tab_blanks_) {
      at = blanks;
      blanks = blanks == 1 ? tab_width : static_cast<uint16_t>(blanks - 1);
    }
    tab_width_ = tab_width;
  }
  return tab_blanks_;
}

const body_texts::byte_forms& body_texts::high_forms(char_set set) {
  if ((set == char_set::latin1 || set == char_set::cp437) && set != high_forms_set_) {
    const char_decoder decoder(set);
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
      high_forms_[byte - 0x80] = print_form(decoder.single_byte_char(static_cast<unsigned char>(byte)));
    }
    high_forms_set_ = set;
  }
  return high_forms_;
}

void body_texts::make(uint64_t line) {
  while (line_ends_.size() < line) {
    layout_.line_end();
    std::string text(show_line_end.view());
    text += std::to_string(frame_.left_margin);
    text += ' ';
    text += format_fixed2(layout_.current_y());
    text += moveto_end.view();
    line_end& made = line_ends_.emplace_back();
    made.size = text.size();
    std::memcpy(made.bytes, text.data(), text.size());
  }
}

void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const page_frame& frame, const std::string& blank, const char_fonts& fonts,
                  body_texts* texts) {
  body_writer writer(out, options, frame, blank, fonts, texts);
  writer.open();
  for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
    writer.write_block(block);
  }
  writer.close();
}

// ---------------------------------------------------------------- in parts

namespace {

// Whose bytes reach the output: the parts are written in order, each by the
// thread that formats it, when its turn comes.
struct part_turns {
  std::mutex lock;
  std::condition_variable changed;  // the turn moved on, or nothing more is written
  std::condition_variable finished;  // a formatting thread finished
  // The part whose bytes are written now; none until both threads run, so
  // that nothing is written by a pair that could not be started.
  size_t turn = SIZE_MAX;
  bool over = false;         // nothing more is written: the text ended, a write failed, or the run stops
  bool read_failed = false;  // the part that ended the text could not be read to its end
  unsigned running = 0;      // formatting threads not yet finished
};

// The output of one formatting thread. Its blocks go straight to the output
// while its part has the turn; before that, up to `held_at_most` of them are
// held, and the thread waits for the turn when it has to hold more.
class part_output final : public block_taker {
 public:
  static constexpr size_t capacity = 64 * 1024;  // bytes of a block
  static constexpr size_t held_at_most = 3;
  // The buffers one thread may fill at a time: those it holds and the one it fills.
  static constexpr size_t buffers = held_at_most + 1;

  // `buffers` buffers of `capacity` bytes to fill.
  part_output(part_turns& turns, text_output& out, std::vector<std::unique_ptr<char[]>> buffers)
      : turns_(turns), out_(out), spare_(std::move(buffers)) {}

  // The buffer to fill first.
  std::unique_ptr<char[]> first_buffer() { return spare(); }

  // The thread begins part `part`; false when nothing more is to be written.
  bool start(size_t part) {
    part_ = part;
    std::lock_guard<std::mutex> held(turns_.lock);
    has_turn_ = turns_.turn == part_;
    return !turns_.over;
  }

  std::unique_ptr<char[]> take(std::unique_ptr<char[]> full, size_t size) override {
    if (!has_turn_) {
      std::unique_lock<std::mutex> held(turns_.lock);
      if (turns_.over) return full;
      if (turns_.turn != part_ && held_.size() < held_at_most) {
        held_.push_back({std::move(full), size});
        return spare();
      }
      turns_.changed.wait(held, [&] { return turns_.over || turns_.turn == part_; });
      if (turns_.over) return full;
      has_turn_ = true;
    }
    write_held();
    write(full.get(), size);
    return full;
  }

  // The part has ended (and with `last` the text, `read_failed` when it could
  // not be read to its end): waits for its turn, writes what it holds and
  // hands the turn on. False when nothing more is to be written.
  bool end_part(bool last, bool read_failed) {
    if (!has_turn_) {
      std::unique_lock<std::mutex> held(turns_.lock);
      turns_.changed.wait(held, [&] { return turns_.over || turns_.turn == part_; });
      if (turns_.over) {
        drop_held();
        return false;
      }
    }
    write_held();
    std::lock_guard<std::mutex> held(turns_.lock);
    has_turn_ = false;
    if (last) turns_.read_failed = read_failed;
    if (last || stopped()) turns_.over = true;
    if (!turns_.over) turns_.turn = part_ + 1;
    turns_.changed.notify_all();
    return !turns_.over;
  }

 private:
  struct block {
    std::unique_ptr<char[]> data;
    size_t size;
  };

  std::unique_ptr<char[]> spare() {
    if (spare_.empty()) return std::unique_ptr<char[]>(new char[capacity]);
    std::unique_ptr<char[]> buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }

  // While the part has the turn: nobody else writes. Nothing more is written
  // after a failed write, nor once a stop signal has come: the job is taken
  // back, as far as it went when the signal came.
  void write(const char* data, size_t size) {
    if (!stopped()) out_.write_direct(std::string_view(data, size));
  }
  bool stopped() const { return out_.failed() || output_file::deferred_stop_signal() != 0; }
  void write_held() {
    for (block& b : held_) {
      write(b.data.get(), b.size);
      spare_.push_back(std::move(b.data));
    }
    held_.clear();
  }
  void drop_held() {
    for (block& b : held_) spare_.push_back(std::move(b.data));
    held_.clear();
  }

  part_turns& turns_;
  text_output& out_;
  size_t part_ = 0;
  bool has_turn_ = false;  // only this thread hands its turn on
  std::vector<block> held_;
  std::vector<std::unique_ptr<char[]>> spare_;
};

// Blocks of the source read by a formatting thread at a time.
constexpr size_t part_read_bytes = 32 * 1024;

// What one formatting thread does: every other part, from `first` on, each
// from the boundary before it (the first part from the start of the text).
// A part that does not end where the next boundary says (the source changed
// between the passes) is not ended there: its thread goes on to the end of
// the text, which the parts after it then never reach.
struct part_formatter {
  const text_input& whole;
  const std::vector<line_boundary>& boundaries;
  const print_options& options;
  const page_frame& frame;
  const std::string& blank;
  const char_fonts& fonts;
  part_turns& turns;
  text_output& job_out;
  size_t first;
  std::vector<std::unique_ptr<char[]>> buffers;  // part_output::buffers of them
  bool out_of_memory = false;
  bool went_on = false;  // a part did not end at its boundary

  void operator()() {
    try {
      format();
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    std::lock_guard<std::mutex> held(turns.lock);
    if (out_of_memory) {
      turns.over = true;
      turns.changed.notify_all();
    }
    --turns.running;
    turns.finished.notify_all();
  }

  // Feeds the part's blocks to the writer: true when the text ended in it.
  static bool feed(text_input& part, body_writer& writer) {
    for (std::string_view block = part.next_block(); !block.empty(); block = part.next_block()) {
      writer.write_block(block);
    }
    return !part.at_part_end();
  }

  void format() {
    part_output to_output(turns, job_out, std::move(buffers));
    text_input part;
    text_output out;
    out.hand_blocks_to(&to_output, part_output::capacity, to_output.first_buffer());
    body_writer writer(out, options, frame, blank, fonts);
    const size_t parts = boundaries.size() + 1;
    for (size_t i = first; i < parts; i += 2) {
      if (!to_output.start(i)) return;
      const uint64_t begin = i == 0 ? 0 : boundaries[i - 1].raw_offset;
      const uint64_t end = i + 1 < parts ? boundaries[i].raw_offset : whole.size_at_open();
      part.open_part(whole, begin, end, part_read_bytes);
      if (i == 0) {
        writer.open();
      } else {
        writer.resume(boundaries[i - 1]);
      }
      bool last = feed(part, writer);
      if (!last && !writer.stands_at(boundaries[i])) {
        went_on = true;
        part.extend_to_end();
        feed(part, writer);
        last = true;
      }
      if (last) writer.close();
      out.flush();
      if (!to_output.end_part(last, part.failed())) return;
    }
  }
};

}  // namespace

parted_body send_ps_body_in_parts(text_input& in, text_output& out, const print_options& options,
                                  const page_frame& frame, const std::string& blank,
                                  const char_fonts& fonts,
                                  const std::vector<line_boundary>& boundaries) {
  parted_body outcome;
  part_turns turns;
  part_formatter formatters[2] = {
      {in, boundaries, options, frame, blank, fonts, turns, out, 0, {}},
      {in, boundaries, options, frame, blank, fonts, turns, out, 1, {}}};
  // Every buffer the threads may fill, made and touched before they start: a
  // large job takes the same memory whatever its size and however the threads
  // happen to run.
  for (part_formatter& formatter : formatters) {
    for (size_t i = 0; i < part_output::buffers; ++i) {
      formatter.buffers.emplace_back(new char[part_output::capacity]);
      std::memset(formatter.buffers.back().get(), 0, part_output::capacity);
    }
  }
  std::thread threads[2];
  const auto stop = [&] {
    {
      std::lock_guard<std::mutex> held(turns.lock);
      turns.over = true;
      turns.changed.notify_all();
    }
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  };
  out.release_buffer();  // the prolog first; the parts write from buffers of their own
  in.release_buffer();  // the parts read through buffers of their own
  // A stop signal must not cut the output back while a thread writes to it:
  // until the threads have ended it is only recorded.
  output_file::defer_stop_signals(true);
  turns.running = 2;
  try {
    for (std::thread& thread : threads) {
      thread = start_quiet_thread(std::ref(formatters[&thread - threads]));
    }
  } catch (const std::system_error&) {
    // No pair of threads: nothing was written, and the body is written in
    // one piece.
    stop();
    if (const int signal_number = output_file::end_stop_signal_deferral()) {
      output_file::end_run_by_signal(signal_number);
    }
    send_ps_body(in, out, options, frame, blank, fonts);
    outcome.read_failed = in.failed();
    return outcome;
  }
  outcome.in_parts = true;
  {
    std::unique_lock<std::mutex> held(turns.lock);
    turns.turn = 0;
    turns.changed.notify_all();
    while (turns.running > 0) {
      // A recorded stop signal ends the parts, then the run.
      if (output_file::deferred_stop_signal() != 0) break;
      turns.finished.wait_for(held, std::chrono::milliseconds(20));
    }
  }
  stop();
  if (const int signal_number = output_file::end_stop_signal_deferral()) {
    output_file::end_run_by_signal(signal_number);
  }
  if (formatters[0].out_of_memory || formatters[1].out_of_memory) throw std::bad_alloc();
  outcome.read_failed = turns.read_failed;
  outcome.went_on = formatters[0].went_on || formatters[1].went_on;
  return outcome;
}
