// The statistics pass: words, lines and the page total of a source, counted
// over sources held in memory.
#include "source/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_stream.h"

namespace {

std::string repeat(std::string_view piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

struct counts {
  uint32_t words;
  uint32_t lines;
  uint32_t pages;
};

bool operator==(const counts& a, const counts& b) {
  return a.words == b.words && a.lines == b.lines && a.pages == b.pages;
}

std::ostream& operator<<(std::ostream& os, const counts& c) {
  return os << "{words " << c.words << ", lines " << c.lines << ", pages " << c.pages << "}";
}

struct layout {
  bool portrait = true;
  uint16_t fontsize = 10;
  bool kill_formfeeds = false;
  bool wrap_lines = false;
  char_set charset = char_set::raw;
};

print_options options_for(layout how) {
  print_options opt;
  opt.portrait = how.portrait;
  opt.fontsize = how.fontsize;
  opt.kill_formfeeds = how.kill_formfeeds;
  opt.wrap_lines = how.wrap_lines;
  opt.charset = how.charset;
  return opt;
}

counts count(std::string_view source, layout how = {}) {
  const print_options opt = options_for(how);
  text_input in;
  in.open_memory(source);
  const text_counts found = count_words_lines(in, opt);
  return {found.word_count, found.line_count, found.page_count};
}

struct count_case {
  const char* what;
  std::string source;
  layout how;
  counts expected;
};

void check(const count_case& c) {
  EXPECT_EQ(count(c.source, c.how), c.expected) << c.what;
}

TEST(CountWordsLines, PagesBreakWhereTheBodyBreaksThem) {
  // Lines each ended by a line feed. The line end that completes a page ends
  // it; the next page is counted only when a byte follows, as the body
  // begins it only then.
  const count_case cases[] = {
      {"empty file", "", {}, {0, 0, 1}},
      {"10 pt portrait, 63 lines", repeat("x\n", 63), {}, {63, 63, 1}},
      {"10 pt portrait, 64 lines", repeat("x\n", 64), {}, {64, 64, 1}},
      {"10 pt portrait, 64 lines and a character", repeat("x\n", 64) + "x", {}, {65, 64, 2}},
      {"10 pt portrait, 64 lines and an empty line", repeat("x\n", 65), {}, {65, 65, 2}},
      {"10 pt portrait, 128 lines", repeat("x\n", 128), {}, {128, 128, 2}},
      {"10 pt portrait, 128 lines and a blank", repeat("x\n", 128) + " ", {}, {128, 128, 3}},
      {"10 pt landscape, 43 lines", repeat("x\n", 43), {.portrait = false}, {43, 43, 1}},
      {"10 pt landscape, 44 lines", repeat("x\n", 44), {.portrait = false}, {44, 44, 1}},
      {"10 pt landscape, 44 lines and a character", repeat("x\n", 44) + "x",
       {.portrait = false}, {45, 44, 2}},
      // 15 pt portrait: the body sets 43 lines on a page (the last at 90.5).
      {"15 pt portrait, 42 lines", repeat("x\n", 42), {.fontsize = 15}, {42, 42, 1}},
      {"15 pt portrait, 43 lines, the last without line end",
       repeat("x\n", 42) + "x", {.fontsize = 15}, {43, 42, 1}},
      {"15 pt portrait, 43 lines", repeat("x\n", 43), {.fontsize = 15}, {43, 43, 1}},
      {"15 pt portrait, 43 lines and a character", repeat("x\n", 43) + "x", {.fontsize = 15},
       {44, 43, 2}},
      {"15 pt portrait, 86 lines", repeat("x\n", 86), {.fontsize = 15}, {86, 86, 2}},
      // 5 pt portrait: the 128th step lands exactly on the bottom edge.
      {"5 pt portrait, 127 lines", repeat("x\n", 127), {.fontsize = 5}, {127, 127, 1}},
      {"5 pt portrait, 127 lines and a character", repeat("x\n", 127) + "x", {.fontsize = 5},
       {128, 127, 1}},
      {"5 pt portrait, 128 lines and a character", repeat("x\n", 128) + "x", {.fontsize = 5},
       {129, 128, 2}},
      {"37 pt landscape, 11 lines", repeat("x\n", 11), {.portrait = false, .fontsize = 37},
       {11, 11, 1}},
      {"37 pt landscape, 12 lines and a character", repeat("x\n", 12) + "x",
       {.portrait = false, .fontsize = 37}, {13, 12, 2}},
      {"323 pt portrait, 2 lines", "x\nx\n", {.fontsize = 323}, {2, 2, 1}},
      {"323 pt portrait, 2 lines and a character", "x\nx\nx", {.fontsize = 323}, {3, 2, 2}},
      {"323 pt portrait, 1 line", "x\n", {.fontsize = 323}, {1, 1, 1}},
      // First baseline at or below the bottom edge: one line a page.
      {"700 pt portrait", "a\nb\nc", {.fontsize = 700}, {3, 2, 3}},
      {"539 pt landscape", "a\nb\n", {.portrait = false, .fontsize = 539}, {2, 2, 2}},
      {"539 pt landscape, an empty line after", "a\nb\n\n", {.portrait = false, .fontsize = 539},
       {2, 3, 3}},
  };
  for (const count_case& c : cases) check(c);
}

TEST(CountWordsLines, FormFeedsStartPagesAsTheBodyPrintsThem) {
  const std::string full_page = repeat("x\n", 64);  // 10 pt portrait
  const count_case cases[] = {
      {"form feed as the first byte", "\fa", {}, {1, 0, 2}},
      // A form feed that ends the text ends its page and begins none.
      {"form feed as the only byte", "\f", {}, {0, 0, 1}},
      {"form feed after a character", "a\fb", {}, {2, 0, 2}},
      {"form feed at the end", "a\f", {}, {1, 0, 1}},
      {"two form feeds at the end", "a\f\f", {}, {1, 0, 2}},
      {"form feed after a line end that stays on the page", "a\n\fb", {}, {2, 1, 2}},
      {"two form feeds in a row", "a\f\fb", {}, {2, 0, 3}},
      {"form feed after a page-completing line end", full_page + "\fy", {}, {65, 64, 2}},
      {"two form feeds after a page-completing line end", full_page + "\f\fy", {},
       {65, 64, 3}},
      {"form feed after a page-completing carriage return",
       repeat("x\n", 63) + "x\r\fy", {}, {65, 64, 2}},
      {"form feed after a page-completing CR LF",
       repeat("x\r\n", 64) + "\fy", {}, {65, 64, 2}},
      {"form feed after a character that follows a page break", full_page + "y\fz", {},
       {66, 64, 3}},
      {"form feed two line ends after a page break", full_page + "\n\fy", {}, {65, 65, 3}},
      {"absorbed form feed at the end", full_page + "\f", {}, {64, 64, 1}},
      {"a second form feed at the end gives an empty page", full_page + "\f\f", {},
       {64, 64, 2}},
      {"-K: form feeds start no page but end words", "a\fb\f\f", {.kill_formfeeds = true},
       {2, 0, 1}},
      {"-K: form feed first", "\fa", {.kill_formfeeds = true}, {1, 0, 1}},
      {"-K: line ends still break pages", full_page + "\fy", {.kill_formfeeds = true},
       {65, 64, 2}},
      {"-K: a dropped form feed begins no page", full_page + "\f", {.kill_formfeeds = true},
       {64, 64, 1}},
  };
  for (const count_case& c : cases) check(c);
}

TEST(CountWordsLines, LineEndsAndWords) {
  const count_case cases[] = {
      {"blank", "a b", {}, {2, 0, 1}},
      {"tab", "a\tb", {}, {2, 0, 1}},
      {"form feed", "a\fb", {.kill_formfeeds = true}, {2, 0, 1}},
      {"vertical tab", "a\vb", {}, {2, 0, 1}},
      {"byte 0x01 alone", "a \x01 b", {}, {3, 0, 1}},
      {"byte 0xE9 alone", "\xE9 \xE9", {}, {2, 0, 1}},
      {"control and high bytes inside a word", "a\x01\xE9\x7F" "b c", {}, {2, 0, 1}},
      {"zero byte is a word byte", std::string("a\0b c", 5), {}, {2, 0, 1}},
      {"last line without line end adds words, not a line", "one two\nthree", {}, {3, 1, 1}},
      {"runs of white space", "  a  \t\t b \n\n", {}, {2, 2, 1}},
      {"CR LF counts as LF", "a b\r\nc\r\n", {}, {3, 2, 1}},
      {"bare carriage return ends a line", "a\rb", {}, {2, 1, 1}},
      {"carriage return at the end of the file", "a\r", {}, {1, 1, 1}},
      {"CR CR LF is two line ends", "a\r\r\nb", {}, {2, 2, 1}},
      {"LF CR is two line ends", "a\n\rb", {}, {2, 2, 1}},
      {"0x1A ends the text", "a b\x1A" "c d\ne\n", {}, {2, 0, 1}},
  };
  for (const count_case& c : cases) check(c);
}

TEST(CountWordsLines, LineEndFormsCountAlike) {
  // The same 64 lines with each kind of line end, at 10 pt portrait, alone
  // and with a word after them on the next page.
  for (const char* line : {"ab cd\n", "ab cd\r\n", "ab cd\r"}) {
    EXPECT_EQ(count(repeat(line, 64)), (counts{128, 64, 1})) << line;
    EXPECT_EQ(count(repeat(line, 64) + "e"), (counts{129, 64, 2})) << line;
  }
  EXPECT_EQ(count(repeat("ab cd\r", 63)), (counts{126, 63, 1}));
}

TEST(CountWordsLines, CountsDoNotWrapAt65536) {
  EXPECT_EQ(count(repeat("x\n", 70000)), (counts{70000, 70000, 1094}));
  EXPECT_EQ(count(repeat("a ", 65537)), (counts{65537, 0, 1}));
  // At 700 pt every line end ends a page, and the next line end begins one.
  EXPECT_EQ(count(repeat("\n", 70000), {.fontsize = 700}), (counts{0, 70000, 70000}));
  EXPECT_EQ(count(repeat("\n", 70000) + "x", {.fontsize = 700}), (counts{1, 70000, 70001}));
}

TEST(CountWordsLines, StateCarriesAcrossReadBlocks) {
  // The byte before a form feed and a word that straddles the boundary
  // between two blocks of the stream.
  const size_t block = text_input::block_size;

  // 700 pt: the line end at the block's last byte completes a page, so the
  // form feed that opens the next block is absorbed.
  std::string source = std::string(block - 1, 'a') + "\n\fb";
  EXPECT_EQ(count(source, {.fontsize = 700}), (counts{2, 1, 2}));

  // The same with a carriage return, which the stream holds back until it
  // knows whether a line feed follows.
  source = std::string(block - 1, 'a') + "\r\fb";
  EXPECT_EQ(count(source, {.fontsize = 700}), (counts{2, 1, 2}));

  // 10 pt portrait: the 64th line end is the block's last byte.
  source = std::string(block - 127, 'a') + "\n" + repeat("x\n", 63) + "\fy";
  ASSERT_EQ(source[block - 1], '\n');
  EXPECT_EQ(count(source), (counts{65, 64, 2}));
  // Nothing after it: no page begins.
  source.resize(block);
  EXPECT_EQ(count(source), (counts{64, 64, 1}));
  // A byte in the next block begins one.
  EXPECT_EQ(count(source + "y"), (counts{65, 64, 2}));

  source = std::string(block, 'a') + "bc d";
  EXPECT_EQ(count(source), (counts{2, 0, 1}));
}

TEST(CountWordsLines, WrappedLinesCountTowardsThePages) {
  // Portrait 10 pt: 83 columns to a line, 64 lines to a page; landscape 119
  // and 44. Lines counts line ends only.
  const std::string x83(83, 'x'), x84(84, 'x');
  const layout wrap{.wrap_lines = true};
  const count_case cases[] = {
      {"64 lines that fit", repeat(x83 + "\n", 64), wrap, {64, 64, 1}},
      {"64 lines that wrap once", repeat(x84 + "\n", 64), wrap, {64, 64, 2}},
      {"without -W they do not", repeat(x84 + "\n", 64), {}, {64, 64, 1}},
      {"63 lines, then one that wraps", repeat(x83 + "\n", 63) + x84, wrap, {64, 63, 2}},
      {"one line of 64 full lines", std::string(83 * 64, 'x'), wrap, {1, 0, 1}},
      {"and one character more", std::string(83 * 64 + 1, 'x'), wrap, {1, 0, 2}},
      {"a line end right after a full line adds no line", repeat(x83 + "\n", 64) + "y", wrap,
       {65, 64, 2}},
      {"landscape: 119 columns, 44 lines", repeat(std::string(120, 'x') + "\n", 22),
       {.portrait = false, .wrap_lines = true}, {22, 22, 1}},
      {"landscape: 23 such lines", repeat(std::string(120, 'x') + "\n", 23),
       {.portrait = false, .wrap_lines = true}, {23, 23, 2}},
      {"a tab stops at the edge; what follows wraps", repeat(repeat("\t", 11) + "ab\n", 32), wrap,
       {32, 32, 1}},
      {"33 of them", repeat(repeat("\t", 11) + "ab\n", 33), wrap, {33, 33, 2}},
      {"a two-byte character is one column", repeat(repeat("\xC3\xA9", 83) + "\n", 64),
       {.wrap_lines = true, .charset = char_set::utf8}, {64, 64, 1}},
      {"in raw each byte is a column", repeat(repeat("\xC3\xA9", 42) + "\n", 64), wrap,
       {64, 64, 2}},
      {"code page 437: one byte, one column", repeat(std::string(83, '\xCD') + "\n", 64),
       {.wrap_lines = true, .charset = char_set::cp437}, {64, 64, 1}},
      // 300 pt: 2 columns to a line, 2 lines to a page.
      {"a wrap that fills a page", "abcde", {.fontsize = 300, .wrap_lines = true}, {1, 0, 2}},
      {"and one that ends the text", "abcd", {.fontsize = 300, .wrap_lines = true}, {1, 0, 1}},
      {"a sequence cut by the end is one column a byte", "abcd\xE2\x82",
       {.fontsize = 300, .wrap_lines = true, .charset = char_set::utf8}, {1, 0, 2}},
      // The column a form feed leaves in force is full: "cd" wraps to the
      // second line of page 2, and "e" begins page 3.
      {"a form feed keeps the column", "ab\fcde", {.fontsize = 300, .wrap_lines = true},
       {2, 0, 3}},
  };
  for (const count_case& c : cases) check(c);
}

TEST(CountWordsLines, FindsTheFormsOfTheCharacters) {
  struct Case {
    const char* what;
    std::string source;
    char_set set;
    bool latin;
    std::vector<unsigned> drawn;
  };
  const Case cases[] = {
      {"ASCII", "plain\ttext\n", char_set::utf8, false, {}},
      {"Latin and box drawing", "caf\xC3\xA9 \xE2\x94\x80", char_set::utf8, true, {0x60}},
      {"a replacement mark", "\xD0\x96", char_set::utf8, false, {0x3F}},
      {"raw finds nothing", "caf\xC3\xA9 \xE2\x94\x80", char_set::raw, false, {}},
      {"code page 437", "\xC9\x82", char_set::cp437, true, {0xB4}},
  };
  for (const Case& c : cases) {
    char_usage expected;
    expected.latin = c.latin;
    for (unsigned code : c.drawn) expected.drawn.set(code);
    for (bool wrap : {false, true}) {
      for (bool quick : {false, true}) {
        print_options opt = options_for({.wrap_lines = wrap, .charset = c.set});
        text_input in;
        in.open_memory(c.source);
        const char_usage found =
            quick ? scan_characters(in, opt) : count_words_lines(in, opt).characters;
        EXPECT_EQ(found, expected) << c.what << (wrap ? " -W" : "") << (quick ? " -Q" : "");
        // Both passes leave the source at its start.
        EXPECT_EQ(in.get(), static_cast<unsigned char>(c.source[0])) << c.what;
      }
    }
  }
}

TEST(CountWordsLines, RewindsTheSource) {
  const std::string source = "first line\nsecond\x1A hidden";
  text_input in;
  in.open_memory(source);
  EXPECT_EQ(count_words_lines(in, print_options{}).word_count, 3u);
  std::string again;
  for (int c = in.get(); c >= 0; c = in.get()) again += static_cast<char>(c);
  EXPECT_EQ(again, "first line\nsecond");
}

TEST(CountWordsLines, ReadFailureKeepsTheCountsSoFar) {
  // Reading fails after the first 6 raw bytes: "ab cd\n" is all there is.
  const std::string source = "ab cd\nef gh\n";
  text_input in;
  in.open_memory(source, 6);
  const text_counts found = count_words_lines(in, print_options{});
  EXPECT_EQ((counts{found.word_count, found.line_count, found.page_count}), (counts{2, 1, 1}));
  EXPECT_TRUE(in.failed());
}

}  // namespace
