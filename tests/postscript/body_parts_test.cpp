// Large texts on two threads against one: the statistics pass counting the
// two halves of a file side by side gives the counts of one pass, and the
// body written in parts, from the line boundaries of that pass, gives the
// bytes of the body written in one piece, for every kind of text, option set
// and spacing of the boundaries, also when the source changed or was cut
// between the passes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "settings/settings.h"
#include "source/statistics.h"
#include "support/temp_tree.h"

namespace {

char_fonts every_font() {
  char_fonts fonts;
  fonts.latin_body = true;
  fonts.drawn.set();
  return fonts;
}

// The body of the file at `path` in one piece.
std::string whole_body(const std::string& path, const print_options& options, bool* failed) {
  text_input in;
  EXPECT_TRUE(in.open(path));
  std::string written;
  text_output out;
  out.capture(&written);
  send_ps_body(in, out, options, frame_for(options), make_blank(options), every_font());
  out.flush();
  *failed = in.failed();
  return written;
}

struct parted {
  std::string written;
  parted_body outcome;
  size_t boundaries = 0;
};

// The body of the file at `path` in parts about `spacing` bytes apart; with
// `between`, run after the statistics pass and before the body.
template <class between_t>
parted body_in_parts(const std::string& path, const print_options& options, uint64_t spacing,
                     between_t between) {
  text_input in;
  EXPECT_TRUE(in.open(path));
  std::vector<line_boundary> boundaries;
  count_words_lines(in, options, &boundaries, spacing);
  between();
  parted result;
  result.boundaries = boundaries.size();
  text_output out;
  out.capture(&result.written);
  result.outcome = send_ps_body_in_parts(in, out, options, frame_for(options),
                                         make_blank(options), every_font(), boundaries);
  out.flush();
  return result;
}

parted body_in_parts(const std::string& path, const print_options& options, uint64_t spacing) {
  return body_in_parts(path, options, spacing, [] {});
}

// Text of `size` bytes drawn from `alphabet`, lines of random length.
std::string random_text(std::mt19937& random, size_t size, const std::vector<std::string>& alphabet) {
  std::string text;
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  while (text.size() < size) text += alphabet[pick(random)];
  return text;
}

const std::vector<std::string> ascii_listing = {
    "a", "word", " ", "  ", "\t", "\n", "\n", "\n", "(", ")", "\\", "x = f(y);", "\t\t}\n"};
const std::vector<std::string> with_line_ends = {
    "line", " ", "\n", "\r\n", "\r", "\r\r\n", "\f", "\n\f", "\f\n", "\x01", "\x7f", "\t"};
const std::vector<std::string> utf8_text = {
    "é", "ß", "€", "─", "│", "█", "a", " ", "\n", "\xC3", "\xE2\x94", "\xFF", "漢", "\t", "\f"};
const std::vector<std::string> single_bytes = {
    "\x80", "\xB3", "\xC4", "\xDB", "\xE9", "\xFF", "ab", " ", "\n", "\r\n", "\f", "\t"};

struct text_case {
  const char* name;
  const std::vector<std::string>* alphabet;
  char_set charset;
};

struct option_case {
  const char* name;
  bool portrait;
  uint16_t fontsize;
  uint16_t tab_width;
  bool wrap_lines;
  bool kill_formfeeds;
};

void expect_same_counts(const text_counts& got, const text_counts& expected) {
  EXPECT_EQ(got.word_count, expected.word_count);
  EXPECT_EQ(got.line_count, expected.line_count);
  EXPECT_EQ(got.page_count, expected.page_count);
  EXPECT_TRUE(got.characters == expected.characters);
}

text_counts counts_in_one_pass(const std::string& path, const print_options& options) {
  text_input in;
  EXPECT_TRUE(in.open(path));
  return count_words_lines(in, options);
}

text_counts counts_in_halves(const std::string& path, const print_options& options) {
  text_input in;
  EXPECT_TRUE(in.open(path));
  std::vector<line_boundary> boundaries;
  const text_counts counts = count_words_lines(in, options, &boundaries, 4096);
  // In order, one at a place: no part between two of them is empty.
  for (size_t i = 1; i < boundaries.size(); ++i) {
    EXPECT_GT(boundaries[i].raw_offset, boundaries[i - 1].raw_offset) << "boundary " << i;
  }
  return counts;
}

TEST(BodyInParts, SameBytesAsOnePieceForEveryTextOptionAndSpacing) {
  const text_case texts[] = {
      {"listing", &ascii_listing, char_set::raw},
      {"line ends and form feeds", &with_line_ends, char_set::raw},
      {"utf8", &utf8_text, char_set::utf8},
      {"latin1", &single_bytes, char_set::latin1},
      {"cp437", &single_bytes, char_set::cp437},
  };
  const option_case option_sets[] = {
      {"portrait", true, 10, 8, false, false},
      {"landscape small font", false, 6, 4, false, false},
      {"wrapped", true, 10, 8, true, false},
      {"wrapped landscape large font", false, 24, 3, true, false},
      {"form feeds dropped", true, 10, 8, false, true},
  };
  temp_tree tree;
  std::mt19937 random(17);
  for (const text_case& t : texts) {
    const std::string path = tree.write(std::string(t.name) + ".txt",
                                        random_text(random, 300000, *t.alphabet));
    for (const option_case& o : option_sets) {
      print_options options;
      options.portrait = o.portrait;
      options.fontsize = o.fontsize;
      options.tab_width = o.tab_width;
      options.wrap_lines = o.wrap_lines;
      options.kill_formfeeds = o.kill_formfeeds;
      options.charset = t.charset;
      bool failed = true;
      const std::string expected = whole_body(path, options, &failed);
      ASSERT_FALSE(failed);
      {
        SCOPED_TRACE(std::string(t.name) + ", " + o.name + ", counts");
        expect_same_counts(counts_in_halves(path, options), counts_in_one_pass(path, options));
      }
      // From a boundary at nearly every line to a few large parts.
      for (uint64_t spacing : {1, 977, 65536, 100000}) {
        const parted got = body_in_parts(path, options, spacing);
        SCOPED_TRACE(std::string(t.name) + ", " + o.name + ", spacing " + std::to_string(spacing));
        EXPECT_GT(got.boundaries, 1u);
        EXPECT_TRUE(got.outcome.in_parts);
        EXPECT_FALSE(got.outcome.went_on) << "a boundary did not match the body";
        EXPECT_FALSE(got.outcome.read_failed);
        EXPECT_TRUE(got.written == expected) << got.written.size() << " bytes, expected "
                                             << expected.size();
      }
    }
  }
}

// The later half's pages depend on the line the first half ended on: a page
// that the middle line end fills, a form feed right after the middle (absorbed
// or not), no form feed at all, a text that ends at a page's foot, a page
// that never fills.
TEST(BodyInParts, CountsInHalvesMatchOnePassWhereverTheMiddleFalls) {
  temp_tree tree;
  print_options options;  // 66 lines a page in portrait at 10 points
  print_options tall;
  tall.fontsize = 1;
  tall.portrait = false;
  for (int lines_before = 60; lines_before <= 70; ++lines_before) {
    for (const char* after_middle : {"", "\f", "\fx\n", "x\f\n", "\n\f", "\r\f"}) {
      // The halves meet right after line `lines_before`: the middle of the
      // file is its line feed.
      std::string head;
      for (int i = 0; i < lines_before; ++i) head += std::string(1000, 'a') + "\n";
      std::string tail = after_middle;
      for (int i = 0; i < lines_before + 3; ++i) tail += std::string(999, 'b') + "\n";
      tail.resize(head.size() - 2, 'c');
      for (const std::string& ending : {std::string(), std::string("\n"), std::string("\f")}) {
        const std::string path = tree.write("half.txt", head + tail + ending);
        for (const print_options* opt : {&options, &tall}) {
          SCOPED_TRACE(std::to_string(lines_before) + " lines, then " +
                       testing::PrintToString(std::string(after_middle)) + ", ending " +
                       testing::PrintToString(ending) + (opt == &tall ? ", 1 point" : ""));
          expect_same_counts(counts_in_halves(path, *opt), counts_in_one_pass(path, *opt));
          bool failed = true;
          const std::string expected = whole_body(path, *opt, &failed);
          const parted got = body_in_parts(path, *opt, 8192);
          EXPECT_FALSE(got.outcome.went_on);
          EXPECT_TRUE(got.written == expected);
        }
      }
    }
  }
}

// Line ends where blocks of reading end: a carriage return + line feed pair
// cut by the end of a read, a lone carriage return at a part's end, byte
// 0x1A ending the text in the middle of a part, no line end at the end.
TEST(BodyInParts, SameBytesWhereReadsAndPartsMeetLineEnds) {
  temp_tree tree;
  struct layout_case {
    const char* name;
    std::string text;
  } cases[] = {
      {"CR LF across every read", std::string(65535, 'x') + "\r\n" + std::string(262142, 'y') +
                                      "\r\n" + std::string(40000, 'z') + "\r\n"},
      {"lone CR at read ends", std::string(32767, 'a') + "\r" + std::string(32767, 'b') + "\r" +
                                   std::string(100000, 'c') + "\n" + std::string(300000, 'd') +
                                   "\n\r"},
      {"end of text mid part", std::string(200000, 'e') + "\n" + std::string(5000, 'f') + "\n" +
                                   "\x1A" + std::string(300000, 'g') + "\n"},
      {"no final line end", std::string(150000, 'h') + "\n" + std::string(150000, 'i')},
      {"one long line", std::string(500000, 'j')},
  };
  for (const layout_case& c : cases) {
    const std::string path = tree.write("case.txt", c.text);
    print_options options;
    bool failed = true;
    const std::string expected = whole_body(path, options, &failed);
    for (uint64_t spacing : {1, 4096, 70000}) {
      SCOPED_TRACE(std::string(c.name) + ", spacing " + std::to_string(spacing));
      const parted got = body_in_parts(path, options, spacing);
      EXPECT_FALSE(got.outcome.went_on);
      EXPECT_TRUE(got.written == expected);
    }
  }
}

// A source changed in place between the passes: the boundaries no longer fit
// the text, and the body is still the one-piece body of the text as it now
// stands.
TEST(BodyInParts, SourceChangedBetweenPassesGivesTheBodyOfTheNewText) {
  temp_tree tree;
  std::mt19937 random(5);
  const std::string before = random_text(random, 400000, ascii_listing);
  std::string after = before;
  // Line ends moved and a form feed added, the size unchanged.
  for (size_t at = 1000; at < after.size(); at += 37000) {
    after[at] = after[at] == '\n' ? 'n' : '\n';
    after[at + 1] = '\f';
  }
  const std::string path = tree.write("changing.txt", before);
  print_options options;
  const parted got = body_in_parts(path, options, 20000, [&] { write_file(path, after); });
  bool failed = true;
  const std::string expected = whole_body(path, options, &failed);
  EXPECT_TRUE(got.outcome.went_on);
  EXPECT_FALSE(got.outcome.read_failed);
  EXPECT_TRUE(got.written == expected);
}

// A source cut between the passes cannot be read to the size it had: the
// failure is reported, and the job still ends with its trailer.
TEST(BodyInParts, SourceCutBetweenPassesIsAReadFailure) {
  temp_tree tree;
  std::mt19937 random(9);
  const std::string text = random_text(random, 400000, ascii_listing);
  const std::string path = tree.write("cut.txt", text);
  print_options options;
  const parted got =
      body_in_parts(path, options, 20000, [&] { write_file(path, text.substr(0, 150000)); });
  EXPECT_TRUE(got.outcome.read_failed);
  EXPECT_TRUE(got.written.ends_with("%%Trailer\r\n%%EOF\r\n\x04")) << got.written.size();
}

}  // namespace
