// The body of a job, byte for byte: page sections, strings and line
// placement, page breaks, form feeds, tab expansion, escaping, long-string
// splits, the trailer and the end-of-job byte, from sources read out of memory.
#include "postscript/body.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "platform/text_stream.h"
#include "layout/geometry.h"

namespace {

const std::string opening = "%%Page: 1 1\r\n0 /cpage exch def Pagesetup\r\n(";
const std::string trailer = "%%Trailer\r\n%%EOF\r\n\x04";
const std::string closing = ") show showpage\r\n" + trailer;
// The end of a page whose next page has not begun.
const std::string page_end = ") show\r\nshowpage\r\n";

// The beginning of page n (n > 1): its page comment, the page number
// Pagesetup counts on from, and the first string.
std::string page_start(int n) {
  return "%%Page: " + std::to_string(n) + " " + std::to_string(n) + "\r\n" +
         std::to_string(n - 1) + " /cpage exch def Pagesetup\r\n(";
}

// A page break followed by a byte that begins page n.
std::string page_break(int n) { return page_end + page_start(n); }

struct body_setup {
  bool portrait = true;
  uint16_t fontsize = 10;
  uint16_t tab_width = 8;
  bool kill_formfeeds = false;
  bool quick_mode = false;
  char_set charset = char_set::raw;
  bool wrap_lines = false;
  char_fonts fonts = {};
};

// The body of `source` as the program writes it after a prolog for `setup`.
std::string body(const std::string& source, const body_setup& setup = {}) {
  print_options options;
  options.portrait = setup.portrait;
  options.fontsize = setup.fontsize;
  options.tab_width = setup.tab_width;
  options.kill_formfeeds = setup.kill_formfeeds;
  options.quick_mode = setup.quick_mode;
  options.charset = setup.charset;
  options.wrap_lines = setup.wrap_lines;

  text_input in;
  in.open_memory(source);
  std::string written;
  text_output out;
  out.capture(&written);
  send_ps_body(in, out, options, frame_for(options), make_blank(options), setup.fonts);
  out.flush();
  return written;
}

// A prolog that defines the Latin body font and every drawn glyph.
char_fonts every_font() {
  char_fonts fonts;
  fonts.latin_body = true;
  fonts.drawn.set();
  return fonts;
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The output lines of a body, without their carriage return and line feed.
std::vector<std::string> lines_of(const std::string& written) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = written.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(written.substr(start, end - start));
  }
  return lines;
}

// How many lines each page holds, read from the output: a page begins with
// its page comment, its first line is placed by Pagesetup, every further one
// by a moveto.
std::vector<int> lines_per_page(const std::string& written) {
  std::vector<int> pages;
  for (const std::string& line : lines_of(written)) {
    if (line.starts_with("%%Page: ")) pages.push_back(1);
    if (line.ends_with(" moveto")) ++pages.back();
  }
  return pages;
}

// The parts one after another.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string all;
  for (std::string_view part : parts) all += part;
  return all;
}

// An output line that shows `text`.
std::string shown(const std::string& text) {
  std::string line = "(";
  line += text;
  line += ") show";
  return line;
}

TEST(SendPsBody, WorkedExample) {
  // Escaped bytes take one column each, so the tab after a(b) writes four blanks.
  EXPECT_EQ(body("a(b)\tc\n\fx"),
            opening + "a\\(b\\)    c) show\r\n"
                      "78 746.50 moveto\r\n"
                      "() show\r\n"
                      "showpage\r\n"
                      "%%Page: 2 2\r\n"
                      "1 /cpage exch def Pagesetup\r\n"
                      "(x) show showpage\r\n"
                      "%%Trailer\r\n"
                      "%%EOF\r\n"
                      "\x04");
}

TEST(SendPsBody, WritesStringsLinesAndTheEndOfJobByte) {
  struct Case {
    const char* name;
    std::string source;
    std::string expected;
    body_setup setup = {};
  };
  const Case cases[] = {
      {"empty source", "", opening + closing},
      {"final line end leaves an empty last string", "abc\n",
       opening + "abc) show\r\n78 746.50 moveto\r\n(" + closing},
      {"no final line end", "abc\ndef",
       opening + "abc) show\r\n78 746.50 moveto\r\n(def" + closing},
      {"dos line ends read as one", "abc\r\ndef\r\n",
       opening + "abc) show\r\n78 746.50 moveto\r\n(def) show\r\n78 736.00 moveto\r\n(" + closing},
      {"bare carriage return ends a line", "a\rb",
       opening + "a) show\r\n78 746.50 moveto\r\n(b" + closing},
      {"carriage return, carriage return, line feed: two line ends", "a\r\r\nb",
       opening + "a) show\r\n78 746.50 moveto\r\n() show\r\n78 736.00 moveto\r\n(b" + closing},
      {"carriage return as the last byte", "a\r",
       opening + "a) show\r\n78 746.50 moveto\r\n(" + closing},
      {"ctrl-z ends the text", std::string("a\x1a") + "b\n",
       opening + "a" + closing},
      {"ctrl-z as the first byte", std::string("\x1a") + "abc", opening + closing},
      {"0xff is printed and the text goes on", "a\xff" "b\nc",
       opening + "a\xff" "b) show\r\n78 746.50 moveto\r\n(c" + closing},
      {"control bytes are written in octal, high bytes as they are",
       std::string("\x00\x01\x04\x07\x0b\x1b\x1f\x7f\x80\xa0\xfe", 11),
       opening + "\\000\\001\\004\\007\\013\\033\\037\\177\x80\xa0\xfe" + closing},
      {"quick mode: the trailer names the pages printed", "a",
       opening + "a) show showpage\r\n%%Trailer\r\n%%Pages: 1\r\n%%EOF\r\n\x04",
       {.quick_mode = true}},
      {"parentheses and backslashes are escaped", "(\\)",
       opening + "\\(\\\\\\)" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source, c.setup), c.expected) << c.name;
  }
}

TEST(SendPsBody, LandscapeLinesStartAtItsMargin) {
  EXPECT_EQ(body("a\nb", {.portrait = false}),
            opening + "a) show\r\n42 519.50 moveto\r\n(b" + closing);
}

TEST(SendPsBody, PagesHoldTheLinesThatStayAboveTheTitleBlock) {
  struct Case {
    const char* name;
    body_setup setup;
    int lines_per_page;
    const char* second_line;  // moveto of a page's second line
    const char* last_line;    // moveto of a page's last line
  };
  const Case cases[] = {
      {"portrait 10 pt", {.portrait = true, .fontsize = 10}, 64, "78 746.50 moveto", "78 95.50 moveto"},
      {"landscape 10 pt", {.portrait = false, .fontsize = 10}, 44, "42 519.50 moveto", "42 78.50 moveto"},
      // The 128th step lands exactly on the bottom, which is not above it.
      {"portrait 5 pt", {.portrait = true, .fontsize = 5}, 128, "78 756.75 moveto", "78 95.25 moveto"},
      {"portrait 15 pt", {.portrait = true, .fontsize = 15}, 43, "78 736.25 moveto", "78 90.50 moveto"},
  };
  for (const Case& c : cases) {
    const int n = c.lines_per_page;
    std::string written = body(repeat("x\n", 2 * n) + "x", c.setup);
    EXPECT_EQ(lines_per_page(written), (std::vector<int>{n, n, 1})) << c.name;

    std::vector<std::string> lines = lines_of(written);
    // The page comment and Pagesetup, then per line "(x) show" and a moveto,
    // or at the foot "showpage" and the next page's comment and Pagesetup.
    ASSERT_GE(lines.size(), static_cast<size_t>(2 * n + 6)) << c.name;
    EXPECT_EQ(lines[3], c.second_line) << c.name;
    EXPECT_EQ(lines[2 * n - 1], c.last_line) << c.name;
    EXPECT_EQ(lines[2 * n], "(x) show") << c.name;
    EXPECT_EQ(lines[2 * n + 1], "showpage") << c.name;
    EXPECT_EQ(lines[2 * n + 2], "%%Page: 2 2") << c.name;
    EXPECT_EQ(lines[2 * n + 3], "1 /cpage exch def Pagesetup") << c.name;
    EXPECT_EQ(lines[2 * n + 5], c.second_line) << c.name;  // the next page starts at the top

    // A text that ends at the foot of a page prints no empty page after it.
    written = body(repeat("x\n", 2 * n), c.setup);
    EXPECT_EQ(lines_per_page(written), (std::vector<int>{n, n})) << c.name;
    EXPECT_TRUE(written.ends_with("\r\n(x) show\r\nshowpage\r\n" + trailer)) << c.name;
  }
}

TEST(SendPsBody, FontTooLargeForTwoLinesGivesOneLinePerPage) {
  // 700 pt in portrait: the first baseline (67) is already below the bottom.
  EXPECT_EQ(body("a\nb\nc", {.fontsize = 700}),
            opening + "a" + page_break(2) + "b" + page_break(3) + "c" + closing);
}

TEST(SendPsBody, BaselinesAreSteppedInSinglePrecision) {
  // At 1 pt the 410th step gives 335.5050048828125 in single precision, which
  // prints as 335.51; exact arithmetic would give 335.50.
  std::vector<std::string> lines = lines_of(body(repeat("\n", 410), {.fontsize = 1}));
  ASSERT_GE(lines.size(), 822u);
  EXPECT_EQ(lines[2 * 410 + 1], "78 335.51 moveto");
  EXPECT_EQ(lines[3], "78 764.95 moveto");
}

TEST(SendPsBody, FormFeeds) {
  const std::string full_page = repeat("x\n", 64);  // its last line end ends page 1
  struct Case { const char* name; std::string source; body_setup setup; std::string expected_tail; };
  const Case cases[] = {
      {"after a page-completing line end it is absorbed", full_page + "\fy", {},
       cat({"x", page_break(2), "y", closing})},
      {"a second one then breaks the page", full_page + "\f\fy", {},
       cat({"x", page_break(2), page_break(3), "y", closing})},
      {"after a page-completing bare carriage return it is absorbed",
       repeat("x\n", 63) + "x\r\fy", {}, cat({"x", page_break(2), "y", closing})},
      {"after text on the new page it breaks", full_page + "y\fz", {},
       cat({"x", page_break(2), "y", page_break(3), "z", closing})},
      // A page is begun only by a later byte that is printed or acted on.
      {"a full page alone prints no empty page", full_page, {}, cat({"x", page_end, trailer})},
      {"an absorbed one at the end begins no page", full_page + "\f", {},
       cat({"x", page_end, trailer})},
      {"a second one at the end gives one empty page", full_page + "\f\f", {},
       cat({"x", page_break(2), page_end, trailer})},
      {"with -K one at the end begins no page", full_page + "\f", {.kill_formfeeds = true},
       cat({"x", page_end, trailer})},
  };
  for (const Case& c : cases) {
    std::string written = body(c.source, c.setup);
    ASSERT_GE(written.size(), c.expected_tail.size()) << c.name;
    EXPECT_EQ(written.substr(written.size() - c.expected_tail.size()), c.expected_tail) << c.name;
    EXPECT_EQ(lines_per_page(written).front(), 64) << c.name;
  }

  struct Whole { const char* name; std::string source; body_setup setup; std::string expected; };
  const std::string a150(150, 'a');
  const Whole wholes[] = {
      {"as the first byte it breaks at once", "\fa", {},
       opening + page_break(2) + "a" + closing},
      {"after a line end that stayed on the page it breaks", "a\n\fb", {},
       opening + "a) show\r\n78 746.50 moveto\r\n" "(" + page_break(2) + "b" + closing},
      {"two in a row give one empty page", "a\f\fb", {},
       opening + "a" + page_break(2) + page_break(3) + "b" + closing},
      {"inside a line the column carries over", "ab\fc\td", {},
       opening + "ab" + page_break(2) + "c     d" + closing},
      {"the first string on the new page splits after 99 units",
       "\f" + a150, {},
       opening + page_break(2) + std::string(99, 'a') + ") show\r\n(" + std::string(51, 'a') + closing},
      {"as the last byte it ends the page and begins none", "a\f", {},
       opening + "a" + page_end + trailer},
      {"as the only byte it ends the one page", "\f", {}, opening + page_end + trailer},
      {"quick mode counts the pages begun", "a\fb\f", {.quick_mode = true},
       opening + "a" + page_break(2) + "b" + page_end +
           "%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n\x04"},
      {"-K drops them", "a\fb", {.kill_formfeeds = true}, opening + "ab" + closing},
      {"-K drops one after a line end too", "a\n\f\fb", {.kill_formfeeds = true},
       opening + "a) show\r\n78 746.50 moveto\r\n(b" + closing},
      {"-K keeps the column", "a\f\tb", {.kill_formfeeds = true},
       opening + "a       b" + closing},
      {"-K keeps the split count", std::string(98, 'a') + "\fbc", {.kill_formfeeds = true},
       opening + std::string(98, 'a') + "b) show\r\n(c" + closing},
  };
  for (const Whole& c : wholes) {
    EXPECT_EQ(body(c.source, c.setup), c.expected) << c.name;
  }
}

TEST(SendPsBody, FormFeedAfterPageBreakIsAbsorbedInLandscape) {
  std::string written = body(repeat("x\n", 44) + "\fy", {.portrait = false});
  EXPECT_EQ(lines_per_page(written), (std::vector<int>{44, 1}));
}

TEST(SendPsBody, LongLinesAreSplitIntoStrings) {
  const std::string a99(99, 'a');
  const std::string a100(100, 'a');
  const std::string split = ") show\r\n(";
  struct Case { const char* name; std::string source; std::string expected; };
  const Case cases[] = {
      {"99 bytes fill the first string", a99, opening + a99 + split + closing},
      {"150 bytes: 99 and 51", std::string(150, 'a'),
       opening + a99 + split + std::string(51, 'a') + closing},
      {"250 bytes: 99, 100 and 51", std::string(250, 'a'),
       opening + a99 + split + a100 + split + std::string(51, 'a') + closing},
      {"98 bytes and an escaped byte: 100 bytes", std::string(98, 'a') + "(b",
       opening + std::string(98, 'a') + "\\(" + split + "b" + closing},
      {"97 bytes and an escaped byte: 99 bytes", std::string(97, 'a') + ")b",
       opening + std::string(97, 'a') + "\\)" + split + "b" + closing},
      {"95 bytes and a control byte: 100 units", std::string(95, 'a') + "\x01" "b",
       opening + std::string(95, 'a') + "\\001" + split + "b" + closing},
      {"94 bytes and a control byte: 99 units", std::string(94, 'a') + "\x7f" "bc",
       opening + std::string(94, 'a') + "\\177b" + split + "c" + closing},
      {"a later string of a line holds 100 units", a99 + std::string(99, 'a') + "\\b",
       opening + a99 + split + std::string(99, 'a') + "\\\\" + split + "b" + closing},
      {"a split right before a line end leaves an empty string", a99 + "\nb",
       opening + a99 + split + ") show\r\n78 746.50 moveto\r\n(b" + closing},
      {"a line end starts the count again", "x\n" + std::string(150, 'a'),
       opening + "x) show\r\n78 746.50 moveto\r\n(" + a99 + split + std::string(51, 'a') + closing},
      {"tab blanks count nothing", std::string(98, 'a') + "\tab",
       opening + std::string(98, 'a') + "      a" + split + "b" + closing},
      {"twenty tabs make one string", repeat("\t", 20) + "x",
       opening + std::string(160, ' ') + "x" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source), c.expected) << c.name;
  }
}

TEST(SendPsBody, TabsReachTheNextStopOfThePrintedColumn) {
  const std::string split = ") show\r\n(";
  struct Case { const char* name; std::string source; uint16_t width; std::string expected; };
  const Case cases[] = {
      {"at the start of a line a full width", "\tx", 8, opening + "        x" + closing},
      {"after three bytes", "abc\tx", 8, opening + "abc     x" + closing},
      {"at a stop a full width", "abcdefgh\tx", 8, opening + "abcdefgh        x" + closing},
      {"each escaped byte takes one column", "(\\)\tx", 8, opening + "\\(\\\\\\)     x" + closing},
      {"each control byte takes one column", "\x01\x7f\tx", 8,
       opening + "\\001\\177      x" + closing},
      {"the column starts again after a line end", "abc\n\tx", 8,
       opening + "abc) show\r\n78 746.50 moveto\r\n(        x" + closing},
      {"width 5", "ab\tc\td", 5, opening + "ab   c    d" + closing},
      {"width 1", "a\t\tb", 1, opening + "a  b" + closing},
      {"width 39", "\tb", 39, opening + std::string(39, ' ') + "b" + closing},
      // Past column 255 the stops go on: 256 mod 5 is 1, 257 mod 5 is 2.
      {"width 5 after 256 bytes", std::string(256, 'a') + "\tb", 5,
       opening + std::string(99, 'a') + split + std::string(100, 'a') + split +
           std::string(57, 'a') + "    b" + closing},
      {"width 5 after 257 bytes", std::string(257, 'a') + "\tb", 5,
       opening + std::string(99, 'a') + split + std::string(100, 'a') + split +
           std::string(58, 'a') + "   b" + closing},
      {"width 8 after 300 bytes", std::string(300, 'a') + "\tb", 8,
       opening + std::string(99, 'a') + split + std::string(100, 'a') + split +
           std::string(100, 'a') + split + std::string(1, 'a') + "    b" + closing},
      {"width 8 after 253 bytes and three escaped ones", std::string(253, 'a') + "()\\\tb", 8,
       opening + std::string(99, 'a') + split + std::string(100, 'a') + split +
           std::string(54, 'a') + "\\(\\)\\\\" + "        b" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source, {.tab_width = c.width}), c.expected) << c.name;
  }
}

TEST(SendPsBody, StateCarriesAcrossReadBlocks) {
  const size_t block = text_input::block_size;  // a multiple of 8

  // One line running across the block boundary: strings of 99, then 100
  // each; the tab after block + 3 bytes is at column 3 of 8.
  std::vector<std::string> lines = lines_of(body(std::string(block + 3, 'a') + "\tb"));
  const size_t full_strings = (block + 3 - 99) / 100;
  const size_t left = (block + 3 - 99) % 100;
  // Page comment, Pagesetup, the strings, the trailer's two lines.
  ASSERT_EQ(lines.size(), 2 + 1 + full_strings + 1 + 2);
  EXPECT_EQ(lines[2], shown(std::string(99, 'a')));
  for (size_t i = 3; i < 3 + full_strings; ++i) {
    ASSERT_EQ(lines[i], shown(std::string(100, 'a'))) << i;
  }
  EXPECT_EQ(lines[3 + full_strings], shown(std::string(left, 'a') + "     b") + " showpage");
  EXPECT_EQ(lines[4 + full_strings], "%%Trailer");
  EXPECT_EQ(lines[5 + full_strings], "%%EOF");

  // The line end that completes a page is the last byte of a block and the
  // form feed the first of the next: still absorbed.
  std::string source = repeat("x\n", 63);
  source += std::string(block - 1 - source.size(), 'a') + "\n";
  ASSERT_EQ(source.size(), block);
  EXPECT_EQ(lines_per_page(body(source + "\fy")), (std::vector<int>{64, 1}));
  // The same with a bare carriage return that ends the block.
  source.back() = '\r';
  EXPECT_EQ(lines_per_page(body(source + "\fy")), (std::vector<int>{64, 1}));
}

TEST(SendPsBody, NothingCarriesOverToTheNextJob) {
  // A job that ends mid-line, after a split and low on its page, leaves the
  // next job starting at the top with fresh counts.
  body(repeat("x\n", 50) + std::string(150, 'a') + "\t");
  EXPECT_EQ(body("ab\tc\nd"), opening + "ab      c) show\r\n78 746.50 moveto\r\n(d" + closing);

  // A job whose last line end started a page: a form feed first in the next
  // job has no line end before it, so it breaks the page.
  body(repeat("x\n", 64));
  EXPECT_EQ(body("\fa"), opening + page_break(2) + "a" + closing);
}

TEST(SendPsBody, NoSourceTabFormFeedOrCtrlZReachesTheOutput) {
  std::string source;
  for (int b = 0; b < 256; ++b) source += static_cast<char>(b);
  source += source;
  std::string written = body(source);
  EXPECT_EQ(written.find('\t'), std::string::npos);
  EXPECT_EQ(written.find('\f'), std::string::npos);
  // 0x1A ends the text: nothing after it is printed.
  EXPECT_EQ(written.find('\x1a'), std::string::npos);
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  // The control bytes before it are written in octal: no byte below 0x20
  // but the line ends and the end-of-job byte at the end.
  for (size_t i = 0; i + 1 < written.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(written[i]);
    if (b < 0x20) {
      ASSERT_TRUE(b == '\r' || b == '\n') << "byte " << int{b} << " at " << i;
    }
  }
  EXPECT_NE(written.find("(\\000\\001\\002\\003\\004\\005\\006\\007\\010       ) show\r\n"),
            std::string::npos);
  EXPECT_TRUE(written.ends_with(closing));
}

TEST(SendPsBody, CharactersBeyondAsciiInTheirPrintedForms) {
  // Latin-1 and Windows-1252 characters are bytes of the re-encoded body
  // font; the rest of the Latin set is shown by name between two strings;
  // box drawing, blocks and the replacement mark are strings of the drawn
  // font, shown by zvdraw.
  const std::string drawn_closing = ") zvdraw showpage\r\n" + trailer;
  struct Case {
    const char* name;
    std::string source;
    char_set set;
    std::string expected;
  };
  const Case cases[] = {
      {"Latin-1 letters", "Caf\xC3\xA9 \xC3\x85", char_set::utf8,
       opening + "Caf\xE9 \xC5" + closing},
      {"Windows-1252 characters", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC\xE2\x80\xA6\xC5\xBD",
       char_set::utf8, opening + "\x93q\x94 \x80\x85\x8E" + closing},
      {"no-break space and soft hyphen", "a\xC2\xA0\xC2\xAD", char_set::utf8,
       opening + "a\xA0\xAD" + closing},
      {"a glyph by name", "S\xC5\x82x", char_set::utf8,
       opening + "S) show /lslash glyphshow (x" + closing},
      {"a glyph by name first on its line", "\xE2\x88\x92", char_set::utf8,
       opening + ") show /minus glyphshow (" + closing},
      {"box drawing opens no empty string", "\xE2\x94\x8C\xE2\x94\x80", char_set::utf8,
       opening + "l`" + drawn_closing},
      {"text, box drawing, text", "a\xE2\x94\x82" "b", char_set::utf8,
       opening + "a) show (b) zvdraw (b" + closing},
      {"box drawing before a line end", "\xE2\x94\x82\n", char_set::utf8,
       opening + "b) zvdraw\r\n78 746.50 moveto\r\n(" + closing},
      {"blocks", "\xE2\x96\x88\xE2\x96\x91", char_set::utf8, opening + "\xE8\xF1" + drawn_closing},
      {"the drawn code 0x7F is written octal", "\xE2\x94\x9F", char_set::utf8,
       opening + "\\177" + drawn_closing},
      {"an emoji is one replacement mark", "\xF0\x9F\x98\x80", char_set::utf8,
       opening + "?" + drawn_closing},
      {"Cyrillic", "\xD0\x96\xD0\xB8", char_set::utf8, opening + "?" "?" + drawn_closing},
      {"a stray byte as Latin-1, then an escaped byte", "\xC3(", char_set::utf8,
       opening + "\xC3\\(" + closing},
      {"a sequence cut by the end of the text", "ab\xE2\x82", char_set::utf8,
       opening + "ab\xE2\x82" + closing},
      {"an overlong form", "\xC0\xAF", char_set::utf8, opening + "\xC0\xAF" + closing},
      {"a surrogate", "\xED\xA0\x80", char_set::utf8, opening + "\xED\xA0\x80" + closing},
      {"past U+10FFFF: the unassigned 0x90 is a replacement mark", "\xF4\x90\x80\x80", char_set::utf8,
       opening + "\xF4) show (?) zvdraw (\x80\x80" + closing},
      {"a C1 control", "\xC2\x85", char_set::utf8, opening + "?" + drawn_closing},
      {"control bytes stay octal", "\x01\xC3\xA9\x7F", char_set::utf8,
       opening + "\\001\xE9\\177" + closing},
      {"Latin-1 read as Windows-1252", "caf\xE9 \x80\x93\x9F", char_set::latin1,
       opening + "caf\xE9 \x80\x93\x9F" + closing},
      {"Latin-1 unassigned bytes", "a\x81\x8D\x8F\x90\x9D", char_set::latin1,
       opening + "a) show (?????" + drawn_closing},
      {"code page 437 box and letters", "\xDA\xC4\xBF\n\x82\x81", char_set::cp437,
       opening + "l`p) zvdraw\r\n78 746.50 moveto\r\n(\xE9\xFC" + closing},
      {"code page 437 by name and replaced", "\xF2\xE3", char_set::cp437,
       opening + ") show /greaterequal glyphshow (?" + drawn_closing},
      {"raw keeps the bytes", "caf\xC3\xA9\xE2\x94\x80", char_set::raw,
       opening + "caf\xC3\xA9\xE2\x94\x80" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source, {.charset = c.set, .fonts = every_font()}), c.expected) << c.name;
  }
}

TEST(SendPsBody, FormsThePrologLacksPrintAsQuestionMarks) {
  // Were the source to change after the prolog was written, a character
  // whose font the prolog did not define prints as "?", never as an error.
  EXPECT_EQ(body("caf\xC3\xA9\xE2\x94\x80\xC5\x82", {.charset = char_set::utf8}),
            opening + "caf?" "?) show /lslash glyphshow (" + closing);
}

TEST(SendPsBody, EveryCharacterIsOneColumn) {
  struct Case {
    const char* name;
    std::string source;
    char_set set;
    std::string expected;
  };
  const Case cases[] = {
      {"two-byte letters", "\xC3\xA9\xC3\xA8\tx", char_set::utf8,
       opening + "\xE9\xE8      x" + closing},
      {"a glyph by name", "\xC5\x82\tx", char_set::utf8,
       opening + ") show /lslash glyphshow (       x" + closing},
      {"box drawing", "\xE2\x94\x82\xE2\x94\x82\xE2\x94\x82\tx", char_set::utf8,
       opening + "bbb) zvdraw (     x" + closing},
      {"a replacement mark", "\xF0\x9F\x98\x80\tx", char_set::utf8,
       opening + "?) zvdraw (       x" + closing},
      {"bytes of a broken sequence, one each", "\xE2\x82\tx", char_set::utf8,
       opening + "\xE2\x82      x" + closing},
      {"box drawing written octal", "\xE2\x94\x9F\tx", char_set::utf8,
       opening + "\\177) zvdraw (       x" + closing},
      {"code page 437", "\xC9\xCD\tx", char_set::cp437, opening + "\xB4\xB0) zvdraw (      x" + closing},
      {"raw: every byte", "\xC3\xA9\tx", char_set::raw, opening + "\xC3\xA9      x" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source, {.charset = c.set, .fonts = every_font()}), c.expected) << c.name;
  }
}

TEST(SendPsBody, SplitsCountTheBytesWritten) {
  const std::string split = ") show\r\n(";
  const std::string e_acute_99 = repeat("\xE9", 99);
  // A two-byte letter written as one byte counts one unit.
  EXPECT_EQ(body(repeat("\xC3\xA9", 100), {.charset = char_set::utf8, .fonts = every_font()}),
            opening + e_acute_99 + split + "\xE9" + closing);
  // A glyph by name counts the bytes that show it: ") show /lslash
  // glyphshow" is 24, and " (" two more, so the fourth fills the line.
  const std::string by_name = ") show /lslash glyphshow (";
  EXPECT_EQ(body(repeat("\xC5\x82", 5), {.charset = char_set::utf8, .fonts = every_font()}),
            opening + by_name + by_name + by_name + ") show /lslash glyphshow\r\n(" + by_name +
                closing);
  // Drawn characters count one each, and a change of font its bytes.
  EXPECT_EQ(body(repeat("\xE2\x94\x80", 120), {.charset = char_set::utf8, .fonts = every_font()}),
            opening + std::string(99, '`') + ") zvdraw\r\n(" + std::string(21, '`') +
                ") zvdraw showpage\r\n" + trailer);
  EXPECT_EQ(body(std::string(88, 'a') + "\xE2\x94\x80" "b",
                 {.charset = char_set::utf8, .fonts = every_font()}),
            opening + std::string(88, 'a') + ") show (`) zvdraw\r\n(b" + closing);
  // The drawn code written octal counts four.
  EXPECT_EQ(body(repeat("\xE2\x94\x9F", 26), {.charset = char_set::utf8, .fonts = every_font()}),
            opening + repeat("\\177", 25) + ") zvdraw\r\n(\\177) zvdraw showpage\r\n" + trailer);
}

TEST(SendPsBody, CharactersCutByReadBlocks) {
  const size_t block = text_input::block_size;
  for (size_t before : {block - 1, block - 2, block - 3}) {
    // Text up to just before the boundary, then a character of 2 to 4 bytes
    // across it.
    for (const std::string character : {"\xC3\xA9", "\xE2\x94\x80", "\xF0\x9F\x98\x80"}) {
      std::string source(before, 'a');
      source += character + "z";
      const std::string written =
          body(source, {.charset = char_set::utf8, .fonts = every_font()});
      const std::string shown_as = character == "\xC3\xA9"       ? "a\xE9z) show showpage"
                                   : character == "\xE2\x94\x80" ? "a) show (`) zvdraw (z) show showpage"
                                                                  : "a) show (?) zvdraw (z) show showpage";
      EXPECT_TRUE(written.ends_with(shown_as + "\r\n" + trailer))
          << before << " " << testing::PrintToString(character);
      EXPECT_EQ(written.find('\xC3'), std::string::npos);
      EXPECT_EQ(written.find('\xE2'), std::string::npos);
      EXPECT_EQ(written.find('\xF0'), std::string::npos);
    }
  }
}

TEST(SendPsBody, WrapsLinesAtTheFrame) {
  const std::string x83(83, 'x');
  struct Case {
    const char* name;
    std::string source;
    body_setup setup;
    std::string expected;
  };
  const Case cases[] = {
      {"83 columns fit a portrait line", x83 + "\n", {.wrap_lines = true},
       opening + x83 + ") show\r\n78 746.50 moveto\r\n(" + closing},
      {"the 84th begins the next line", x83 + "yz", {.wrap_lines = true},
       opening + x83 + ") show\r\n78 746.50 moveto\r\n(yz" + closing},
      {"without -W the line runs on", x83 + "y", {},
       opening + x83 + "y" + closing},
      {"a landscape line holds 119, split after 99", std::string(120, 'x'),
       {.portrait = false, .wrap_lines = true},
       opening + std::string(99, 'x') + ") show\r\n(" + std::string(20, 'x') +
           ") show\r\n42 519.50 moveto\r\n(x" + closing},
      {"8 points: 103 columns", std::string(104, 'x'), {.fontsize = 8, .wrap_lines = true},
       opening + std::string(99, 'x') + ") show\r\n(xxxx) show\r\n78 750.60 moveto\r\n(x" +
           closing},
      {"a tab stops at the edge, the next character wraps",
       repeat("\t", 11) + "ab", {.wrap_lines = true},
       opening + std::string(83, ' ') + ") show\r\n78 746.50 moveto\r\n(ab" + closing},
      {"a tab on a full line wraps first", x83 + "\tb", {.wrap_lines = true},
       opening + x83 + ") show\r\n78 746.50 moveto\r\n(        b" + closing},
      {"a character beyond ASCII wraps like any other", x83 + "\xC3\xA9",
       {.charset = char_set::utf8, .wrap_lines = true, .fonts = every_font()},
       opening + x83 + ") show\r\n78 746.50 moveto\r\n(\xE9" + closing},
      {"drawn characters wrap", std::string(82, 'x') + repeat("\xE2\x94\x80", 2),
       {.charset = char_set::utf8, .wrap_lines = true, .fonts = every_font()},
       opening + std::string(82, 'x') + ") show (`) zvdraw\r\n78 746.50 moveto\r\n(`" +
           ") zvdraw showpage\r\n" + trailer},
      {"a wrap that fills the page begins the next one", "abcde",
       {.fontsize = 300, .wrap_lines = true},
       opening + "ab) show\r\n78 152.00 moveto\r\n(cd" + page_break(2) + "e" + closing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(body(c.source, c.setup), c.expected) << c.name;
  }
}

TEST(SendPsBody, ReadFailureClosesTheJob) {
  const print_options options;
  const std::string source = "ab\ncd";
  text_input in;
  in.open_memory(source, 4);
  std::string written;
  text_output out;
  out.capture(&written);
  send_ps_body(in, out, options, frame_for(options), make_blank(options), char_fonts{});
  out.flush();
  EXPECT_TRUE(written.starts_with(opening + "ab) show\r\n78 746.50 moveto\r\n("));
  EXPECT_TRUE(written.ends_with(closing));
  EXPECT_TRUE(in.failed());
}

}  // namespace
