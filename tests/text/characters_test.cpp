// Characters: the printed form of each kind of character, UTF-8 decoding with
// its fallbacks, the single-byte sets, and decoding across block boundaries.
#include "text/characters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/glyph_table.h"

namespace {

// Labels failing expectations with a code point as "U+" and at least four upper-case hex digits:
// 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Only the field that matches the expected form is checked, so the unused field in each case is
// just 0 or "". Code 0x3F in the drawn form is the replacement mark that every unprintable
// character gets.
TEST(PrintForm, LatinNamedDrawnOrReplaced) {
  struct Case {
    char32_t code_point;
    char_form form;
    unsigned code;      // latin and drawn
    const char* glyph;  // named
  };
  const Case cases[] = {
      // Latin-1 at its own code, Windows-1252 characters at theirs.
      {0x00E9, char_form::latin, 0xE9, ""},  // é
      {0x00A0, char_form::latin, 0xA0, ""},  // no-break space
      {0x00FF, char_form::latin, 0xFF, ""},  // ÿ
      {0x20AC, char_form::latin, 0x80, ""},  // €
      {0x2019, char_form::latin, 0x92, ""},  // ’
      {0x201E, char_form::latin, 0x84, ""},  // „
      {0x2014, char_form::latin, 0x97, ""},  // —
      {0x2026, char_form::latin, 0x85, ""},  // …
      {0x0152, char_form::latin, 0x8C, ""},  // Œ
      {0x0178, char_form::latin, 0x9F, ""},  // Ÿ
      {0x2122, char_form::latin, 0x99, ""},  // ™
      {0x017E, char_form::latin, 0x9E, ""},  // ž
      // The rest of the standard Latin set by name.
      {0x0142, char_form::named, 0, "lslash"},
      {0x017A, char_form::named, 0, "zacute"},
      {0x0159, char_form::named, 0, "rcaron"},
      {0x0105, char_form::named, 0, "aogonek"},
      {0x0131, char_form::named, 0, "dotlessi"},
      {0x2212, char_form::named, 0, "minus"},
      {0xFB01, char_form::named, 0, "fi"},
      {0x2219, char_form::named, 0, "periodcentered"},
      // Box drawing and block elements in the drawn font.
      {0x2500, char_form::drawn, 0x60, ""},  // ─
      {0x2502, char_form::drawn, 0x62, ""},  // │
      {0x2554, char_form::drawn, 0xB4, ""},  // ╔
      {0x257F, char_form::drawn, 0xDF, ""},  // ╿
      {0x2580, char_form::drawn, 0xE0, ""},  // ▀
      {0x2588, char_form::drawn, 0xE8, ""},  // █
      {0x259F, char_form::drawn, 0xFF, ""},  // ▟
      // Everything else: the replacement mark.
      {0x0080, char_form::drawn, 0x3F, ""},   // a C1 control
      {0x009F, char_form::drawn, 0x3F, ""},
      {0x0416, char_form::drawn, 0x3F, ""},   // Ж
      {0x25A0, char_form::drawn, 0x3F, ""},   // ■, past the block elements
      {0x24FF, char_form::drawn, 0x3F, ""},   // just before the box drawing
      {0xFEFF, char_form::drawn, 0x3F, ""},   // byte order mark
      {0xFFFD, char_form::drawn, 0x3F, ""},
      {0x1F600, char_form::drawn, 0x3F, ""},  // an emoji
      {0x10FFFF, char_form::drawn, 0x3F, ""},
  };
  // A named form is checked through the name of the latin_glyphs entry at the returned index.
  // Latin and drawn forms are checked by their byte code.
  for (const Case& c : cases) {
    const printed_char p = print_form(c.code_point);
    EXPECT_EQ(p.form, c.form) << hex(c.code_point);
    if (c.form == char_form::named) {
      EXPECT_EQ(latin_glyphs[p.glyph].name, c.glyph) << hex(c.code_point);
    } else {
      EXPECT_EQ(p.code, c.code) << hex(c.code_point);
    }
  }
}

// Round trip over the high half of the Latin code set: each code that latin_code_char maps to a
// character must come back from print_form as that same latin code. latin_code_char gives 0 for
// codes with no character, and those are skipped. The second loop checks that these five codes are
// among them.
TEST(PrintForm, EveryLatinCodeShowsTheCharacterThatSelectsIt) {
  for (unsigned code = 0x80; code <= 0xFF; ++code) {
    const char32_t c = latin_code_char(static_cast<uint8_t>(code));
    if (c == 0) continue;
    const printed_char p = print_form(c);
    EXPECT_EQ(p.form, char_form::latin) << hex(c);
    EXPECT_EQ(p.code, code) << hex(c);
  }
  for (unsigned code : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    EXPECT_EQ(latin_code_char(static_cast<uint8_t>(code)), 0u) << code;
  }
}

// The same byte read through both sets. Latin-1 here reads 0x80–0x9F as Windows-1252, except for
// the codes with no character there, such as 0x81, which come back as themselves. CP437 gives the
// PC accented letters, Greek letters and box drawing.
TEST(SingleByteSets, ReadHighBytes) {
  struct Case {
    unsigned char byte;
    char32_t latin1, cp437;
  };
  const Case cases[] = {
      {0x80, 0x20AC, 0x00C7}, {0x81, 0x0081, 0x00FC}, {0x82, 0x201A, 0x00E9},
      {0x8D, 0x008D, 0x00EC}, {0x8F, 0x008F, 0x00C5}, {0x90, 0x0090, 0x00C9},
      {0x93, 0x201C, 0x00F4}, {0x9D, 0x009D, 0x00A5}, {0x9F, 0x0178, 0x0192},
      {0xA0, 0x00A0, 0x00E1}, {0xB3, 0x00B3, 0x2502}, {0xC9, 0x00C9, 0x2554},
      {0xDB, 0x00DB, 0x2588}, {0xE1, 0x00E1, 0x00DF}, {0xE9, 0x00E9, 0x0398},
      {0xFE, 0x00FE, 0x25A0}, {0xFF, 0x00FF, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(latin1_char(c.byte), c.latin1) << int(c.byte);
    EXPECT_EQ(cp437_char(c.byte), c.cp437) << int(c.byte);
  }
}

// Sizes on both sides of 8 and 16 put the high byte at every position, from the first byte to the
// last of a tail. 0x7F is still ASCII.
TEST(IsAscii, OneHighByteAnywhereMakesATextNotAscii) {
  EXPECT_TRUE(is_ascii(""));
  EXPECT_TRUE(is_ascii(std::string(1, '\x7F')));
  for (size_t size : {1, 7, 8, 9, 16, 23}) {
    const std::string plain(size, 'a');
    EXPECT_TRUE(is_ascii(plain)) << size;
    for (size_t at = 0; at < size; ++at) {
      std::string text = plain;
      text[at] = '\x80';
      EXPECT_FALSE(is_ascii(text)) << size << " " << at;
    }
  }
}

// A length of 0 means the sequence runs to the end of the bytes and could still be completed, so
// nothing is decided yet. Any other failure consumes only the lead byte and reads it as a single
// byte: 0xC0 gives U+00C0, and 0x80 gives U+20AC as in Windows-1252.
TEST(DecodeUtf8, ValidSequencesAndFallbacks) {
  struct Case {
    std::string bytes;
    bool more_may_follow;
    char32_t code_point;
    unsigned length;
  };
  const Case cases[] = {
      {"\xC3\xA9", false, 0xE9, 2},
      {"\xC2\x80", false, 0x80, 2},
      {"\xDF\xBF", false, 0x7FF, 2},
      {"\xE0\xA0\x80", false, 0x800, 3},
      {"\xE2\x82\xAC", false, 0x20AC, 3},
      {"\xED\x9F\xBF", false, 0xD7FF, 3},
      {"\xEE\x80\x80", false, 0xE000, 3},
      {"\xEF\xBF\xBF", false, 0xFFFF, 3},
      {"\xF0\x90\x80\x80", false, 0x10000, 4},
      {"\xF0\x9F\x98\x80", false, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", false, 0x10FFFF, 4},
      {"\xC3\xA9\xC3", false, 0xE9, 2},  // only the first character is read
      // Overlong forms: the lead byte alone, as Latin-1.
      {"\xC0\x80", false, 0xC0, 1},
      {"\xC1\xBF", false, 0xC1, 1},
      {"\xE0\x80\x80", false, 0xE0, 1},
      {"\xE0\x9F\xBF", false, 0xE0, 1},
      {"\xF0\x80\x80\x80", false, 0xF0, 1},
      {"\xF0\x8F\xBF\xBF", false, 0xF0, 1},
      // Surrogates and code points past U+10FFFF.
      {"\xED\xA0\x80", false, 0xED, 1},
      {"\xED\xBF\xBF", false, 0xED, 1},
      {"\xF4\x90\x80\x80", false, 0xF4, 1},
      {"\xF5\x80\x80\x80", false, 0xF5, 1},
      {"\xFF", false, 0xFF, 1},
      // Bytes that start nothing, read as Windows-1252 reads them.
      {"\x80", false, 0x20AC, 1},
      {"\x93x", false, 0x201C, 1},
      {"\x81", false, 0x81, 1},
      {"\xA9", false, 0xA9, 1},
      {"\xBF\xBF", false, 0xBF, 1},
      // A sequence broken by a byte that does not continue it.
      {"\xC3(", false, 0xC3, 1},
      {"\xE2\x82(", false, 0xE2, 1},
      {"\xE2\x82(", true, 0xE2, 1},
      {"\xF0\x9F\x98\xC3", true, 0xF0, 1},
      {"\xE2\xC3\xA9", false, 0xE2, 1},
      // Cut by the end of the bytes: more may follow, or this is the end.
      {"\xC3", true, 0, 0},
      {"\xE2\x82", true, 0, 0},
      {"\xF0\x9F\x98", true, 0, 0},
      {"\xC3", false, 0xC3, 1},
      {"\xE2\x82", false, 0xE2, 1},
      {"\xF0\x9F\x98", false, 0xF0, 1},
      {"\xE0\x80", true, 0xE0, 1},  // overlong whatever follows
      {"\xF4\x90", true, 0xF4, 1},
  };
  // decode_utf8 takes unsigned bytes, so the string's chars are reinterpreted in place.
  for (const Case& c : cases) {
    const utf8_char got = decode_utf8(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                      c.bytes.size(), c.more_may_follow);
    EXPECT_EQ(got.code_point, c.code_point) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
  }
}

// Decodes `text` handed over in blocks of `block_size` bytes, as the passes
// over a source do: ASCII bytes as themselves, the rest through the decoder.
std::vector<char32_t> decode_in_blocks(std::string_view text, char_set set, size_t block_size) {
  std::vector<char32_t> chars;
  char_decoder decoder(set);
  auto add = [&chars](char32_t c, unsigned char) { chars.push_back(c); };
  for (size_t start = 0; start < text.size(); start += block_size) {
    const std::string_view block = text.substr(start, block_size);
    // A sequence kept at the end of the previous block is completed first. resume reports how many
    // bytes of this block it used and hands its characters to add.
    size_t i = decoder.pending() ? decoder.resume(block, add) : 0;
    while (i < block.size()) {
      const auto byte = static_cast<unsigned char>(block[i]);
      if (byte < 0x80) {
        chars.push_back(byte);
        ++i;
      } else if (set != char_set::utf8) {
        chars.push_back(decoder.single_byte_char(byte));
        ++i;
      } else {
        const utf8_char c = decode_utf8(reinterpret_cast<const unsigned char*>(block.data()) + i,
                                        block.size() - i, true);
        // The sequence reaches the block's end, so its bytes are kept and the loop stops. The next
        // block's resume completes it, or finish falls back if the text ends.
        if (c.length == 0) {
          decoder.keep(block.data() + i, block.data() + block.size());
          break;
        }
        chars.push_back(c.code_point);
        i += c.length;
      }
    }
  }
  // Flushes bytes still kept at the end of the text. Each comes out alone, as "ab\xE2\x82" shows:
  // 0xE2 as itself, then 0x82 as U+201A.
  decoder.finish(add);
  return chars;
}

// Every block size from 1 to the whole length is tried, so each sequence is cut at every possible
// point. "\xED\xA0\x80z" traced: the surrogate is refused, so 0xED stands alone, then 0xA0 gives
// U+00A0 and 0x80 gives U+20AC.
TEST(CharDecoder, SequencesCutByBlockBoundariesReadAsWhole) {
  struct Case {
    std::string text;
    char_set set;
    std::vector<char32_t> chars;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9!", char_set::utf8, {'C', 'a', 'f', 0xE9, '!'}},
      {"\xF0\x9F\x98\x80\xE2\x94\x80\xC5\x82", char_set::utf8, {0x1F600, 0x2500, 0x142}},
      // Cut by the end of the text: each byte alone.
      {"ab\xE2\x82", char_set::utf8, {'a', 'b', 0xE2, 0x201A}},
      {"\xF0\x9F\x98", char_set::utf8, {0xF0, 0x178, 0x2DC}},
      // Broken in the middle, then valid again.
      {"\xE2\x82x\xC3\xA9", char_set::utf8, {0xE2, 0x201A, 'x', 0xE9}},
      {"\xED\xA0\x80z", char_set::utf8, {0xED, 0xA0, 0x20AC, 'z'}},
      {std::string("\x00\x01\xC3\xA9\x7F", 5), char_set::utf8, {0, 1, 0xE9, 0x7F}},
      {"caf\xE9 \x80", char_set::latin1, {'c', 'a', 'f', 0xE9, ' ', 0x20AC}},
      {"\xC9\xCD\xBB\x82", char_set::cp437, {0x2554, 0x2550, 0x2557, 0xE9}},
  };
  for (const Case& c : cases) {
    for (size_t block_size = 1; block_size <= c.text.size(); ++block_size) {
      EXPECT_EQ(decode_in_blocks(c.text, c.set, block_size), c.chars)
          << testing::PrintToString(c.text) << " in blocks of " << block_size;
    }
  }
}

// latin is expected when any character prints in the latin form, and drawn holds each drawn-font
// code used, with 0x3F for every replaced character. A block size of 64 is longer than every text
// here, so each text also arrives in one piece. In the emoji case, U+1F600 is replaced (0x3F), and
// the cut 0xC3 at the end falls back to Ã, a latin character. text_usage on the whole text must
// agree with the scanner.
TEST(UsageScanner, FindsTheFormsASourceNeeds) {
  struct Case {
    std::string text;
    char_set set;
    bool latin;
    std::vector<unsigned> drawn;
  };
  const Case cases[] = {
      {"plain ASCII\n\t(x)\x01\x7F", char_set::utf8, false, {}},
      {"caf\xC3\xA9", char_set::utf8, true, {}},
      {"\xC5\x82\xC5\xBA", char_set::utf8, false, {}},  // ł ź: named glyphs need nothing
      {"\xE2\x94\x8C\xE2\x94\x80\xE2\x96\x88", char_set::utf8, false, {0x60, 0x6C, 0xE8}},
      {"\xF0\x9F\x98\x80 \xC3", char_set::utf8, true, {0x3F}},  // the cut byte is Ã
      {"\x81", char_set::utf8, false, {0x3F}},
      {"caf\xE9\x81", char_set::latin1, true, {0x3F}},
      {"\xDA\xC4\xBF\x82", char_set::cp437, true, {0x60, 0x6C, 0x70}},
      {"\xE0", char_set::cp437, false, {0x3F}},  // α is not in the set
      {"caf\xC3\xA9\xE2\x94\x80", char_set::raw, false, {}},
  };
  for (const Case& c : cases) {
    for (size_t block_size : {size_t{1}, size_t{2}, size_t{3}, size_t{64}}) {
      usage_scanner scanner(c.set);
      for (size_t start = 0; start < c.text.size(); start += block_size) {
        scanner.add_block(std::string_view(c.text).substr(start, block_size));
      }
      const char_usage usage = scanner.finish();
      char_usage expected;
      expected.latin = c.latin;
      for (unsigned code : c.drawn) expected.drawn.set(code);
      EXPECT_EQ(usage, expected) << testing::PrintToString(c.text) << " in blocks of "
                                 << block_size;
      EXPECT_EQ(text_usage(c.text, c.set), expected) << testing::PrintToString(c.text);
    }
  }
}

// U+2550 sits at drawn code 0xB0, in step with 0x2500 at 0x60. The single non-ASCII character in
// the middle of a thousand ASCII bytes must still be found.
TEST(UsageScanner, LongAsciiRunsAroundOneCharacter) {
  std::string text(1000, 'a');
  text.insert(517, "\xE2\x95\x90");  // ═
  usage_scanner scanner(char_set::utf8);
  scanner.add_block(text);
  char_usage expected;
  expected.drawn.set(0xB0);
  EXPECT_EQ(scanner.finish(), expected);
}

}  // namespace
