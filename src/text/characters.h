// Characters: how the bytes of a source are read as characters in each
// character set (-C), and how each character beyond ASCII is printed.
//
// ASCII bytes are never looked at here: in every set they print as they
// stand, through the font's own encoding. A character beyond ASCII prints in
// one of three forms:
// - latin: one byte 0x80 to 0xFF of a font re-encoded with the Latin-1
//   characters at their own codes and the Windows-1252 ones at 0x80 to 0x9F;
// - named: any other glyph of the base fonts' standard Latin set, shown by
//   its glyph name;
// - drawn: a box-drawing character or block element, or the replacement mark
//   that stands for every other character, each a code of the drawn font.
// What the PostScript for each form looks like is the postscript layer's.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "settings/settings.h"

enum class char_form : uint8_t { latin, named, drawn };

// How one character beyond ASCII is printed.
struct printed_char {
  char_form form;
  uint8_t code;    // latin: the byte in the re-encoded font; drawn: the drawn font's code
  uint16_t glyph;  // named: the index of the glyph in latin_glyphs
};

// The drawn font's codes: the replacement mark at "?", and the box-drawing
// characters and block elements U+2500 to U+259F at 0x60 to 0xFF, in order.
constexpr uint8_t replacement_code = 0x3F;
constexpr char32_t first_drawn_char = 0x2500;
constexpr char32_t last_drawn_char = 0x259F;
constexpr uint8_t first_drawn_code = 0x60;

// How a character beyond ASCII (code point 0x80 or more) is printed.
printed_char print_form(char32_t code_point);

// print_form, remembered for the characters met most recently, for the
// passes that meet a character beyond ASCII every few bytes: a text uses few
// characters, and most are found here again.
class print_form_cache {
 public:
  printed_char operator()(char32_t code_point) {
    entry& e = entries_[(code_point ^ (code_point >> 8)) & (entries - 1)];
    if (e.code_point != code_point) {
      e.code_point = code_point;
      e.form = print_form(code_point);
    }
    return e.form;
  }

 private:
  static constexpr size_t entries = 256;
  struct entry {
    char32_t code_point = 0;  // none: 0 is never asked for
    printed_char form{};
  };
  std::array<entry, entries> entries_{};
};

// The character that a byte 0x80 to 0xFF of the Latin re-encoding shows:
// Windows-1252 at 0x80 to 0x9F, Latin-1 from 0xA0; 0 for the five bytes that
// Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t latin_code_char(uint8_t code);

// The character a byte 0x80 to 0xFF stands for in Latin-1, read as
// Windows-1252 reads it; the five unassigned bytes give the C1 control of
// the same number, which prints as the replacement mark.
char32_t latin1_char(unsigned char byte);

// The character a byte 0x80 to 0xFF stands for in code page 437.
char32_t cp437_char(unsigned char byte);

// One UTF-8 character: its code point and how many bytes it took. A length
// of 0 means that the bytes ran out inside a sequence that may yet complete.
struct utf8_char {
  char32_t code_point;
  unsigned length;
};

// Reads the character that starts at p (a byte 0x80 or more), with
// `available` bytes readable from p. A valid sequence (shortest form, no
// surrogate, at most U+10FFFF) gives its code point; a byte that starts no
// valid sequence is taken alone as its Latin-1 character (latin1_char). When
// `more_may_follow`, a valid beginning cut by the end of the bytes gives
// length 0 instead.
utf8_char decode_utf8(const unsigned char* p, size_t available, bool more_may_follow);

// The forms a text needs beyond ASCII: whether the Latin re-encoding is used,
// and which codes of the drawn font.
struct char_usage {
  bool latin = false;
  std::bitset<256> drawn;

  void add(const printed_char& c) {
    if (c.form == char_form::latin) latin = true;
    if (c.form == char_form::drawn) drawn.set(c.code);
  }
  void add(const char_usage& other) {
    latin = latin || other.latin;
    drawn |= other.drawn;
  }
  bool operator==(const char_usage&) const = default;
};

// Reads a stream of blocks as characters of one set, a sequence cut by the
// end of one block completed by the next. Only characters beyond ASCII are
// decoded; ASCII bytes are the caller's.
class char_decoder {
 public:
  explicit char_decoder(char_set set) : set_(set) {}

  char_set set() const { return set_; }

  // The character of a single-byte set (Latin-1, code page 437) for a byte
  // 0x80 or more.
  char32_t single_byte_char(unsigned char byte) const {
    return set_ == char_set::cp437 ? cp437_char(byte) : latin1_char(byte);
  }

  // True while the bytes of a cut sequence wait for the next block.
  bool pending() const { return pending_size_ > 0; }

  // Keeps the bytes of a UTF-8 sequence that the block cuts (at most three).
  void keep(const char* first, const char* end) {
    for (const char* p = first; p < end; ++p) pending_[pending_size_++] = static_cast<unsigned char>(*p);
  }

  // At the start of a block: completes what was kept, calling
  // on_char(code_point, last_byte) for each character whose first byte was
  // kept. Gives how many bytes of the block those characters took.
  template <class OnChar>
  size_t resume(std::string_view block, OnChar&& on_char) {
    unsigned char bytes[8];
    const size_t kept = pending_size_;
    size_t taken = std::min<size_t>(block.size(), 4);
    for (size_t i = 0; i < kept; ++i) bytes[i] = pending_[i];
    for (size_t i = 0; i < taken; ++i) bytes[kept + i] = static_cast<unsigned char>(block[i]);
    pending_size_ = 0;
    const size_t size = kept + taken;
    size_t at = 0;
    while (at < kept) {
      const utf8_char c = decode_utf8(bytes + at, size - at, true);
      if (c.length == 0) {
        // Still cut short: the whole block is taken into the kept bytes.
        keep(reinterpret_cast<const char*>(bytes + at), reinterpret_cast<const char*>(bytes + size));
        return block.size();
      }
      on_char(c.code_point, bytes[at + c.length - 1]);
      at += c.length;
    }
    return at - kept;
  }

  // At the end of the text: the kept bytes, each that starts no complete
  // sequence taken as its Latin-1 character.
  template <class OnChar>
  void finish(OnChar&& on_char) {
    size_t at = 0;
    while (at < pending_size_) {
      const utf8_char c = decode_utf8(pending_ + at, pending_size_ - at, false);
      on_char(c.code_point, pending_[at + c.length - 1]);
      at += c.length;
    }
    pending_size_ = 0;
  }

 private:
  char_set set_;
  unsigned char pending_[8] = {};
  size_t pending_size_ = 0;
};

// Collects the forms a source needs, block by block.
class usage_scanner {
 public:
  explicit usage_scanner(char_set set) : decoder_(set) {}

  void add_block(std::string_view block);
  // The forms found, once the last block has been added.
  char_usage finish();

 private:
  char_decoder decoder_;
  print_form_cache forms_;
  char_usage usage_;
};

// True when every byte of the text is ASCII (below 0x80), as every title-block
// text of most runs is: looked at eight bytes at a time.
inline bool is_ascii(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  uint64_t high = 0;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    high |= word;
  }
  for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
  return (high & 0x8080808080808080u) == 0;
}

// The forms a whole text (a title-block text) needs in `set`; none in raw.
char_usage text_usage(std::string_view text, char_set set);

// Calls on_char(first_byte, length, code_point) for every character of a
// whole text in `set` (not raw): ASCII bytes as themselves, a sequence cut by
// the end of the text byte by byte as its Latin-1 characters.
template <class OnChar>
void for_each_char(std::string_view text, char_set set, OnChar&& on_char) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    if (*p < 0x80) {
      on_char(p, 1, char32_t{*p});
      ++p;
    } else if (set == char_set::utf8) {
      const utf8_char c = decode_utf8(p, static_cast<size_t>(end - p), false);
      on_char(p, c.length, c.code_point);
      p += c.length;
    } else {
      on_char(p, 1, set == char_set::cp437 ? cp437_char(*p) : latin1_char(*p));
      ++p;
    }
  }
}
