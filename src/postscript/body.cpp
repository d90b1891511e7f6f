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
#include <bit>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "layout/geometry.h"
#include "layout/line_columns.h"
#include "layout/page_lines.h"
#include "platform/byte_scan.h"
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

// The text of a line end that keeps the next line on the page: the string
// closed, then the next line's moveto. It is at most 32 bytes (a margin of at
// most five digits, a baseline below 65536 with two decimals), and sits in a
// slot of fixed size so that it is copied in one move.
struct line_end_text {
  static constexpr size_t longest = show_line_end.size + 5 + 1 + 8 + moveto_end.size;
  char bytes[48];
  size_t size;
};
static_assert(line_end_text::longest <= sizeof line_end_text{}.bytes);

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
              const std::string& blank, const char_fonts& fonts)
      : out_(out),
        left_margin_(frame.left_margin),
        kill_formfeeds_(options.kill_formfeeds),
        quick_mode_(options.quick_mode),
        blank_(blank),
        tab_width_(options.tab_width),
        columns_(line_columns(options, frame), options.tab_width),
        pages_(frame, options.fontsize),
        layout_(frame, options.fontsize),
        latin_font_(fonts.latin_body),
        drawn_font_(fonts.drawn.any()),
        decoder_(options.charset) {
    for (size_t column = 0; column < tab_blanks_at_.size(); ++column) {
      tab_blanks_at_[column] = static_cast<uint16_t>(tab_width_ - column % tab_width_);
    }
    if (options.charset == char_set::latin1 || options.charset == char_set::cp437) {
      for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        high_forms_[byte - 0x80] = print_form(decoder_.single_byte_char(static_cast<unsigned char>(byte)));
      }
    }
  }

  // The first page, begun before any byte of the source.
  void open() {
    write_page_beginning(++pages_begun_);
    page_open_ = true;
  }

  // Ends the last page, if it has begun, and the job.
  void close() {
    // The bytes of a sequence cut by the end of the text.
    if (decoder_.pending()) {
      state st = load();
      char* to = out_.claim(chunk_room);
      decoder_.finish([&](char32_t c, unsigned char) { to = put_char(to, forms_(c), st); });
      out_.commit(to);
      store(st);
    }
    if (page_open_) {
      out_.write_plain(drawn_ ? drawn_close.view() : show_close.view());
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

  // The loop's state lives in locals: the bytes it stores into the output can
  // then not be taken to change it.
  state load() const { return {char_count_, columns_, pages_, page_open_, drawn_, empty_}; }
  void store(const state& st) {
    char_count_ = st.char_count;
    columns_ = st.columns;
    pages_ = st.pages;
    page_open_ = st.page_open;
    drawn_ = st.drawn;
    empty_ = st.empty;
  }

  template <class specials_t, bool decoding>
  void write_block_with(std::string_view block) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    const char* plain = begin;  // the first byte not yet written
    state st = load();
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
        to = handle_special(
            to, *special,
            special == begin ? previous_ : static_cast<unsigned char>(special[-1]), st);
        plain = special + 1;
        specials &= specials - 1;
      }
      if (plain < chunk_end) {
        to = copy_plain(to, plain, static_cast<size_t>(chunk_end - plain), end, st);
        plain = chunk_end;
      }
      out_.commit(to);
    }
    store(st);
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

  char* handle_special(char* to, char c, int previous, state& st) {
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
        *to++ = static_cast<char>(c.code);
        st.empty = false;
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

  // The line-end text of the `line`-th line of the page, the texts down to it
  // made on first use.
  const line_end_text& line_end_text_for(uint64_t line) {
    if (line_end_texts_.size() < line) make_line_end_texts(line);
    return line_end_texts_[line - 1];
  }

  [[gnu::noinline]] void make_line_end_texts(uint64_t line) {
    while (line_end_texts_.size() < line) {
      layout_.line_end();
      std::string text(show_line_end.view());
      text += std::to_string(left_margin_);
      text += ' ';
      text += format_fixed2(layout_.current_y());
      text += moveto_end.view();
      line_end_text& made = line_end_texts_.emplace_back();
      made.size = text.size();
      std::memcpy(made.bytes, text.data(), text.size());
    }
  }

  text_output& out_;
  const uint16_t left_margin_;
  const bool kill_formfeeds_;
  const bool quick_mode_;
  const std::string& blank_;
  const size_t tab_width_;
  std::array<uint16_t, 256> tab_blanks_at_;  // a tab's blanks by column, for short lines
  column_counter columns_;
  page_lines pages_;
  page_breaker layout_;               // steps down the first page as line texts are made
  std::vector<line_end_text> line_end_texts_;  // by line of the page, made so far
  std::unique_ptr<glyph_text[]> glyph_texts_;  // by glyph, made on first use
  const bool latin_font_;             // the prolog defines the Latin body font
  const bool drawn_font_;             // the prolog defines the drawn font
  char_decoder decoder_;
  print_form_cache forms_;
  std::array<printed_char, 128> high_forms_{};  // Latin-1 and code page 437: by byte from 0x80
  unsigned char_count_ = 1;
  int previous_ = -1;    // the byte before the current block; none at the start
  bool page_open_ = false;     // a page has begun and not yet ended
  bool drawn_ = false;         // the open string is one of drawn characters
  bool empty_ = true;          // nothing is written into the open string yet
  uint64_t pages_begun_ = 0;   // the number of the last page begun
};

}  // namespace

std::string make_blank(const print_options& options) {
  return std::string(options.tab_width, ' ');
}

void send_ps_body(text_input& in, text_output& out, const print_options& options,
                  const page_frame& frame, const std::string& blank, const char_fonts& fonts) {
  body_writer writer(out, options, frame, blank, fonts);
  writer.open();
  for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
    writer.write_block(block);
  }
  writer.close();
}
