// Text streams: the four reading rules over memory and over real files, also
// where a block of the file ends in the middle of a line end; rewinding; line
// reads; read failures; and the writing rule with its number formats and write
// failures.
#include "platform/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace {

// The inputs below are built around multiples of the block size, so that line ends and 0x1A fall
// exactly on block edges.
constexpr size_t block = text_input::block_size;

// Takes bytes one at a time until get returns a negative value, which is how both the end and a
// failure show.
std::string by_get(text_input& in) {
  std::string text;
  for (int c; (c = in.get()) >= 0;) text += static_cast<char>(c);
  return text;
}

// A read returning 0 ends the loop. With n = 1, every byte costs one call, which exercises the
// boundaries between calls as much as possible.
std::string by_read(text_input& in, size_t n) {
  std::string text;
  std::vector<char> buf(n);
  while (size_t got = in.read(buf.data(), n)) text.append(buf.data(), got);
  return text;
}

// An empty piece is taken as the end, so next_block must never hand out an empty piece while text
// remains.
std::string by_blocks(text_input& in) {
  std::string text;
  for (std::string_view piece; !(piece = in.next_block()).empty();) text += piece;
  return text;
}

// read_line returns the byte count without the NUL it stores at buf[got]. With n = 2, each call
// gives at most one byte, because n - 1 bytes is its limit.
std::string by_lines(text_input& in, size_t n) {
  std::string text;
  std::vector<char> buf(n);
  while (size_t got = in.read_line(buf.data(), n)) {
    EXPECT_EQ(buf[got], '\0');
    text.append(buf.data(), got);
  }
  return text;
}

// Every way of reading a stream, each from a fresh open.
const std::vector<std::pair<const char*, std::function<std::string(text_input&)>>> readers = {
    {"get", by_get},
    {"read 1", [](text_input& in) { return by_read(in, 1); }},
    {"read 7", [](text_input& in) { return by_read(in, 7); }},
    {"read 2048", [](text_input& in) { return by_read(in, 2048); }},
    {"read 1M", [](text_input& in) { return by_read(in, 1 << 20); }},
    {"next_block", by_blocks},
    {"read_line 150", [](text_input& in) { return by_lines(in, 150); }},
    {"read_line 2", [](text_input& in) { return by_lines(in, 2); }},
};

// raw is what lies in memory or on disk. delivered is what every reader must get back after CR LF
// folding and the 0x1A cut.
struct reading_case {
  std::string name;
  std::string raw;
  std::string delivered;
};

// Checks each case through every reader, from memory and from a real file.
void expect_delivers(const std::vector<reading_case>& cases) {
  // Each reader gets a fresh memory stream and a fresh file stream, because a reader consumes what
  // it reads. Afterwards the stream must not be failed, and get must keep returning -1.
  temp_tree tree;
  for (const reading_case& c : cases) {
    // Every case rewrites the same file name, and the path returned is the one opened below.
    const std::string path = tree.write("case", c.raw);
    for (const auto& [reader_name, reader] : readers) {
      text_input memory;
      memory.open_memory(c.raw);
      EXPECT_TRUE(reader(memory) == c.delivered) << c.name << ", memory, " << reader_name;
      EXPECT_FALSE(memory.failed()) << c.name;
      EXPECT_EQ(memory.get(), -1) << c.name << ": the end stays the end";

      text_input file;
      ASSERT_TRUE(file.open(path));
      EXPECT_TRUE(reader(file) == c.delivered) << c.name << ", file, " << reader_name;
      EXPECT_FALSE(file.failed()) << c.name;
      EXPECT_EQ(file.get(), -1) << c.name << ": the end stays the end";
    }
  }
}

// Reserves the full length first, because cases reach several hundred kilobytes.
std::string repeat(std::string_view piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Only a CR directly followed by LF folds to LF. Any other CR stays, 0x1A ends the text, and every
// other byte passes unchanged. For example, in "a\r\r\nb" the first CR is followed by a CR and
// stays, and the second pair folds, giving "a\r\nb".
TEST(TextInput, ReadingRules) {
  using namespace std::string_literals;
  expect_delivers({
      {"empty", "", ""},
      {"plain", "abc", "abc"},
      {"bare line feeds", "a\nb\n", "a\nb\n"},
      {"carriage return line feed", "a\r\nb\r\n", "a\nb\n"},
      {"pair alone", "\r\n", "\n"},
      {"two pairs", "\r\n\r\n", "\n\n"},
      {"line feed then pair", "\n\r\n", "\n\n"},
      {"line feed then carriage return", "\n\r", "\n\r"},
      {"CR CR LF", "a\r\r\nb", "a\r\nb"},
      {"lone carriage return", "a\rb", "a\rb"},
      {"carriage return ends the file", "a\r", "a\r"},
      {"only a carriage return", "\r", "\r"},
      {"two carriage returns at the end", "a\r\r", "a\r\r"},
      {"Ctrl-Z ends the text", "a\x1A" "b", "a"},
      {"Ctrl-Z first", "\x1A" "abc", ""},
      {"Ctrl-Z after a line end", "a\r\n\x1A\r\nb", "a\n"},
      {"carriage return before Ctrl-Z", "a\r\x1A\nb", "a\r"},
      {"only the first Ctrl-Z counts", "a\x1A" "b\x1A" "c", "a"},
      {"NUL and high bytes", "\0\x80\xff\x7f\x04\x1b"s, "\0\x80\xff\x7f\x04\x1b"s},
      {"line feed carriage return line feed", "x\n\r\ny", "x\n\ny"},
  });
}

TEST(TextInput, CarriageReturnLineFeedReadsLikeLineFeed) {
  // 17 bytes a line pair, so later block ends fall at varying places in it;
  // the padding puts a carriage return last in the first block.
  const std::string pad(block - 14, 'x');
  // "one two\tthree\r\n\r\n" is 17 bytes. This many pairs makes the text span about three more
  // blocks, with block ends at shifting offsets inside the pairs.
  const size_t pairs = 3 * block / 17;
  const std::string lf = pad + repeat("one two\tthree\n\n", pairs);
  const std::string crlf = pad + repeat("one two\tthree\r\n\r\n", pairs);
  // The pad has block - 14 bytes and "one two\tthree" has 13. So the first CR sits at index block
  // - 1, the last byte of the first block, and its LF opens the second block.
  ASSERT_EQ(crlf.substr(block - 1, 2), "\r\n");
  expect_delivers({{"many lines", crlf, lf}});
}

// a has block - 1 bytes, so a CR right after it is the first block's last byte. b has block - 2
// bytes, so after a + "\r\n" + b the next byte is the second block's last.
TEST(TextInput, LineEndSplitByABlockEnd) {
  const std::string a(block - 1, 'a');  // the next byte is the block's last
  const std::string b(block - 2, 'b');
  const std::string full(block, 'f');
  // In "CR LF and CR at the end", b + "\r\r\n" puts a CR at index block - 2, which stays because a
  // CR follows it. The CR at block - 1 then pairs with the LF that opens the next block.
  expect_delivers({
      {"CR last, LF first", a + "\r\n" + "z", a + "\n" + "z"},
      {"CR last, then another byte", a + "\r" + "z", a + "\r" + "z"},
      {"CR last, then CR LF", a + "\r\r\n", a + "\r\n"},
      {"CR last of the file, which is one block", a + "\r", a + "\r"},
      {"CR last, then Ctrl-Z", a + "\r\x1A" + "tail", a + "\r"},
      {"CR LF and CR at the end", b + "\r\r\n", b + "\r\n"},
      {"CR last of two blocks", a + "\r\n" + b + "\r\n" + "c", a + "\n" + b + "\n" + "c"},
      {"CR last of two blocks, file ends", a + "\r\n" + b + "\r", a + "\n" + b + "\r"},
      {"Ctrl-Z last of a block", a + "\x1A" + "b", a},
      {"Ctrl-Z first of a block", full + "\x1A" + "b", full},
      {"LF first of a block", full + "\n\r\n", full + "\n\n"},
  });
}

// Once 0x1A has been met, get keeps returning -1. rewind starts the text over from its first byte.
TEST(TextInput, RewindMakesTheTextReadableAgain) {
  text_input in;
  in.open_memory("a\x1A" "b");
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), -1);
  EXPECT_EQ(in.get(), -1);
  in.rewind();
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), -1);

  // The bytes after 0x1A stay unread, however many blocks they fill.
  const std::string junk = "a\x1A" + std::string(2 * block, 'j');
  text_input long_junk;
  long_junk.open_memory(junk);
  // Three passes: each must stop at the 0x1A and never read the junk behind it.
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(by_get(long_junk), "a") << pass;
    long_junk.rewind();
  }

  temp_tree tree;
  // 100000 lines of six bytes: 600000 bytes before the 0x1A, folded to 500000 delivered.
  const std::string text = repeat("line\r\n", 100000) + "\x1A" + "junk";
  const std::string expected = repeat("line\n", 100000);
  text_input file;
  ASSERT_TRUE(file.open(tree.write("t", text)));
  // Three passes see the same text, whether a pass stops early or runs out.
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_TRUE(by_blocks(file) == expected) << pass;
    file.rewind();
    char head[2048];
    // This pass stops after 2048 bytes, far short of the end, before the next rewind.
    EXPECT_EQ(file.read(head, sizeof head), sizeof head);
    file.rewind();
  }
  EXPECT_FALSE(file.failed());
}

// After block - 1 bytes have been read, the CR at the block's last byte cannot be delivered until
// the next byte is known. Rewinding at that point must neither deliver that CR twice nor lose it.
TEST(TextInput, RewindWhileACarriageReturnIsHeldBack) {
  const std::string a(block - 1, 'a');
  struct Case {
    std::string raw;
    std::string delivered;
  };
  const Case cases[] = {
      {a + "\r\n" + "z", a + "\n" + "z"},
      {a + "\r" + "z", a + "\r" + "z"},
  };
  temp_tree tree;
  for (const Case& c : cases) {
    const std::string path = tree.write("t", c.raw);
    text_input memory;
    memory.open_memory(c.raw);
    text_input file;
    ASSERT_TRUE(file.open(path));
    // The same steps run on a memory stream and on a file stream, since each reads its blocks by
    // its own means.
    for (text_input* in : {&memory, &file}) {
      std::vector<char> buf(block);
      // The whole first block but its last byte, a carriage return.
      ASSERT_EQ(in->read(buf.data(), block - 1), block - 1);
      in->rewind();
      EXPECT_TRUE(by_get(*in) == c.delivered);
      in->rewind();
      EXPECT_TRUE(by_read(*in, 4096) == c.delivered);
      in->rewind();
      EXPECT_TRUE(by_get(*in) == c.delivered);
    }
  }
}

// read_line stores at most n - 1 bytes. With n = 3, "abc\ndef" comes out as "ab", "c\n", "de",
// "f".
TEST(TextInput, ReadLineStopsAfterLineFeedOrAtNMinusOneBytes) {
  struct Case {
    std::string raw;
    size_t n;
    std::vector<std::string> lines;
  };
  // In the 149 x + "\r\ny" case, the first call fills all 149 bytes. The next call still gets the
  // folded "\n", so the pair is not split by the limit.
  const Case cases[] = {
      {"abc\ndef", 3, {"ab", "c\n", "de", "f"}},
      {"abc\ndef", 150, {"abc\n", "def"}},
      {"one\r\ntwo\r\n", 150, {"one\n", "two\n"}},
      {"\n\n", 150, {"\n", "\n"}},
      {"a\rb\r\n", 150, {"a\rb\n"}},
      {std::string(200, 'x') + "\n", 150, {std::string(149, 'x'), std::string(51, 'x') + "\n"}},
      {std::string(149, 'x') + "\r\ny", 150, {std::string(149, 'x'), "\n", "y"}},
      {std::string("a\0b\n", 4), 150, {std::string("a\0b\n", 4)}},
      {"", 150, {}},
      {"\x1A" "abc\n", 150, {}},
      {"ab\x1A" "cd\n", 150, {"ab"}},
  };
  for (const Case& c : cases) {
    text_input in;
    in.open_memory(c.raw);
    // The buffer starts filled with '#', so a missing NUL terminator shows in the checks.
    std::vector<char> buf(c.n, '#');
    for (const std::string& line : c.lines) {
      ASSERT_EQ(in.read_line(buf.data(), c.n), line.size()) << c.raw;
      EXPECT_EQ(std::string(buf.data(), line.size()), line) << c.raw;
      EXPECT_EQ(buf[line.size()], '\0') << c.raw;
    }
    // After the last line, read_line returns 0 and still stores a NUL at buf[0].
    EXPECT_EQ(in.read_line(buf.data(), c.n), 0u) << c.raw;
    EXPECT_EQ(buf[0], '\0') << c.raw;
  }
}

// The CR LF straddles the first block's end. Once folded, the first line is block bytes long:
// block - 1 'a's and one LF.
TEST(TextInput, ReadLineAcrossABlockEnd) {
  const std::string a(block - 1, 'a');
  const std::string raw = a + "\r\n" + "next\r\n";
  text_input in;
  in.open_memory(raw);
  std::vector<char> buf(2 * block);
  ASSERT_EQ(in.read_line(buf.data(), buf.size()), block);
  EXPECT_TRUE(std::string(buf.data(), block) == a + "\n");
  ASSERT_EQ(in.read_line(buf.data(), buf.size()), 5u);
  EXPECT_EQ(std::string(buf.data()), "next\n");
  EXPECT_EQ(in.read_line(buf.data(), buf.size()), 0u);
}

// The second argument of open_memory makes reading fail after that many bytes: three gets succeed,
// and the fourth ends the text with failed() set.
TEST(TextInput, ReadFailureEndsTheTextAndIsReported) {
  text_input in;
  in.open_memory("abcdef", 3);
  EXPECT_EQ(in.get(), 'a');
  EXPECT_EQ(in.get(), 'b');
  EXPECT_EQ(in.get(), 'c');
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.get(), -1);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.get(), -1);

  // The failure comes in the middle of the second block.
  const std::string big(block + 100, 'x');
  text_input large;
  // The failure comes at block + 10 bytes. Exactly that many bytes are delivered before the end,
  // and failed() is set.
  large.open_memory(big, block + 10);
  EXPECT_EQ(by_read(large, 4096).size(), block + 10);
  EXPECT_TRUE(large.failed());

  text_input line;
  // Failing after 8 bytes: "first\n" takes 6. The next line stops after "se", the remaining 2, and
  // only the call after that returns 0.
  line.open_memory("first\nsecond\n", 8);
  char buf[150];
  EXPECT_EQ(line.read_line(buf, sizeof buf), 6u);
  EXPECT_EQ(line.read_line(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf), "se");
  EXPECT_EQ(line.read_line(buf, sizeof buf), 0u);
  EXPECT_TRUE(line.failed());
}

// A failure point at or past the end of the text is never reached. Here it equals the 3-byte
// length, and in the second case the 0x1A at index 2 ends the text first.
TEST(TextInput, ReadingToTheTrueEndIsNoFailure) {
  text_input in;
  in.open_memory("abc", 3);
  EXPECT_EQ(by_get(in), "abc");
  EXPECT_FALSE(in.failed());

  text_input ended;
  ended.open_memory("ab\x1A" "cdef", 3);  // the failure lies past the end of the text
  EXPECT_EQ(by_get(ended), "ab");
  EXPECT_FALSE(ended.failed());
}

TEST(TextInput, ReadFailureOnARealFile) {
  // A directory opens for reading, but every read of it fails.
  temp_tree tree;
  text_input in;
  ASSERT_TRUE(in.open(tree.path()));
  EXPECT_EQ(in.get(), -1);
  EXPECT_TRUE(in.failed());
}

TEST(TextInput, OnlyARegularFileIsRead) {
  // Each opens at once, without waiting for a writer or a device, and
  // reads as a failure from its first byte.
  temp_tree tree;
  ASSERT_EQ(mkfifo(tree.at("fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"FIFO with no writer", tree.at("fifo")},
      {"endless device", "/dev/zero"},
      {"empty device", "/dev/null"},
      {"directory", tree.path()},
  };
  for (const Case& c : cases) {
    text_input in;
    // Opening succeeds, but failed() is set before any read, and rewind does not clear it.
    ASSERT_TRUE(in.open(c.path)) << c.name;
    EXPECT_TRUE(in.failed()) << c.name;
    EXPECT_EQ(in.get(), -1) << c.name;
    in.rewind();
    EXPECT_EQ(in.get(), -1) << c.name;
    EXPECT_TRUE(in.failed()) << c.name;
  }
}

// The text is as long as the file was at open. Bytes added later are never read, on any pass.
TEST(TextInput, ReadsAFileAsFarAsItReachedWhenOpened) {
  temp_tree tree;
  const std::string path = tree.write("growing", "one\r\ntwo\r");
  text_input in;
  ASSERT_TRUE(in.open(path));
  write_file(path, "one\r\ntwo\r\nthree\n");
  // At open, the CR was the file's last byte, so it is delivered as CR even though an LF now
  // follows it on disk.
  EXPECT_EQ(by_get(in), "one\ntwo\r") << "the carriage return that ended it stays itself";
  in.rewind();
  write_file(path, "one\r\ntwo\r\nthree\nfour\n");
  EXPECT_EQ(by_read(in, 7), "one\ntwo\r") << "every pass";
  EXPECT_FALSE(in.failed());

  // Past the first block too.
  const std::string long_start(block + 5, 'x');
  const std::string long_path = tree.write("long", long_start);
  text_input long_in;
  ASSERT_TRUE(long_in.open(long_path));
  // The growth past the first block is ignored in the same way.
  write_file(long_path, long_start + "more");
  EXPECT_TRUE(by_read(long_in, 4096) == long_start);
  long_in.rewind();
  EXPECT_TRUE(by_blocks(long_in) == long_start);
  EXPECT_FALSE(long_in.failed());
}

TEST(TextInput, FileCutWhileReadFailsWhereItEnds) {
  temp_tree tree;
  const std::string path = tree.write("cut", "abcdef");
  text_input in;
  ASSERT_TRUE(in.open(path));
  // The file is cut below its length at open, so reading ends where the file now ends, with
  // failed() set.
  ASSERT_EQ(truncate(path.c_str(), 3), 0);
  EXPECT_EQ(by_get(in), "abc");
  EXPECT_TRUE(in.failed());

  // Cut after its first block was read: the text stops there.
  const std::string long_path = tree.write("long", std::string(3 * block, 'y'));
  text_input long_in;
  ASSERT_TRUE(long_in.open(long_path));
  EXPECT_EQ(long_in.get(), 'y');
  // One byte was already taken by get. The remaining block + 6 bytes bring the total to the block
  // + 7 left on disk.
  ASSERT_EQ(truncate(long_path.c_str(), block + 7), 0);
  EXPECT_EQ(by_read(long_in, 4096).size(), block + 6);
  EXPECT_TRUE(long_in.failed());
}

TEST(TextInput, OpenFailsOnAMissingFile) {
  temp_tree tree;
  text_input in;
  EXPECT_FALSE(in.open(tree.at("missing.txt")));
  // A failed open leaves a stream on which get returns -1.
  EXPECT_FALSE(in.open(""));
  EXPECT_EQ(in.get(), -1);
}

TEST(TextInput, EmptyFileDeliversTheEndAtOnce) {
  temp_tree tree;
  text_input in;
  ASSERT_TRUE(in.open(tree.write("empty", "")));
  // read_line must overwrite "junk" with a NUL even when it returns 0.
  char buf[150] = "junk";
  EXPECT_EQ(in.read_line(buf, sizeof buf), 0u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(in.get(), -1);
  EXPECT_FALSE(in.failed());
}

// ---------------------------------------------------------------- output

std::string written(const std::function<void(text_output&)>& write) {
  // capture sends the output into sink. Output is buffered, so sink is complete only after the
  // flush.
  std::string sink;
  text_output out;
  out.capture(&sink);
  write(out);
  EXPECT_TRUE(out.flush());
  return sink;
}

// Every LF becomes CR LF, even one after a CR ("a\r\nb" gives "a\r\r\nb"). A lone CR and other
// bytes pass unchanged, write_uint prints plain decimal, and write_uint2 pads to two digits
// without cutting longer values.
TEST(TextOutput, EveryLineFeedLeavesAsCarriageReturnLineFeed) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::function<void(text_output&)> write;
    std::string bytes;
  };
  const Case cases[] = {
      {"show line", [](text_output& o) { o.write(") show\n"); }, ") show\r\n"},
      {"end of job", [](text_output& o) { o.put('\x04'); }, "\x04"},
      {"carriage return", [](text_output& o) { o.put('\r'); }, "\r"},
      {"CR LF", [](text_output& o) { o.write("a\r\nb"); }, "a\r\r\nb"},
      {"two line feeds", [](text_output& o) { o.write("\n\n"); }, "\r\n\r\n"},
      {"put line feed", [](text_output& o) { o.put('\n'); }, "\r\n"},
      {"line end", [](text_output& o) { o.write_line_end(); }, "\r\n"},
      {"NUL", [](text_output& o) { o.write("a\0b"s); }, "a\0b"s},
      {"high bytes", [](text_output& o) { o.write("\xff\x80\x1A"); }, "\xff\x80\x1A"},
      {"plain", [](text_output& o) { o.write_plain("(x) show"); }, "(x) show"},
      {"%u", [](text_output& o) { o.write_uint(0); o.put(' '); o.write_uint(65535); },
       "0 65535"},
      {"%lu", [](text_output& o) { o.write_uint(4294967296u); o.put(' ');
                                   // The largest 64-bit value checks that no digit is lost to a
                                   // narrower type.
                                   o.write_uint(std::numeric_limits<uint64_t>::max()); },
       "4294967296 18446744073709551615"},
      {"%02u", [](text_output& o) {
         for (unsigned v : {0u, 7u, 9u, 10u, 59u, 100u, 2107u}) { o.write_uint2(v); o.put(' '); }
       },
       "00 07 09 10 59 100 2107 "},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.write), c.bytes) << c.name;
}

// format_fixed2 must match snprintf "%4.2f" byte for byte, including -0.0, infinities, NaN, ties
// such as 0.125, and values far too wide for four columns.
TEST(FormatFixed2, MatchesPrintf) {
  std::vector<double> values = {
      0.0, -0.0, 0.001, 0.004999, 0.005, 0.015, 0.025, 0.125, 0.375, 1.005, 2.675, 9.995,
      9.999, 10.0, 10.5, 72.0, 99.995, 100.0, 767.0, 1e20, 1e300, DBL_MAX, -DBL_MAX, DBL_MIN,
      DBL_TRUE_MIN, -0.001, -1.5, -12.345, 1.0 / 3.0, 12345.678,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN()};
  // Multiples of 0.05, 1.05 and 1/8 are computed in float and then widened. That adds 60003 values
  // near the two-decimal rounding edges.
  for (int i = 0; i <= 20000; ++i) {
    values.push_back(static_cast<float>(i) * 0.05f);
    values.push_back(static_cast<float>(i) * 1.05f);
    values.push_back(static_cast<float>(i) / 8.0f);
  }
  // A fixed seed gives the same 50000 bit patterns on every run.
  std::mt19937 random(2024);
  for (int i = 0; i < 50000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    float f;
    // Each random bit pattern is reinterpreted as a float. Infinities and NaNs are dropped,
    // because they were already listed once.
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  int mismatches = 0;
  for (double v : values) {
    // 512 bytes is ample: -DBL_MAX prints as a sign, 309 integer digits and ".00", which is 313
    // characters.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%4.2f", v);
    const std::string formatted = format_fixed2(v);
    // Every mismatch is counted, but only the first ten are reported, to keep the log short.
    if (formatted != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "value " << v << ": wrote [" << formatted << "], printf gives [" << expected
                    << "]";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(TextOutput, AppendsToAnExistingFileAndCreatesAMissingOne) {
  temp_tree tree;
  const std::string existing = tree.write("old.ps", "OLD\r\n");
  text_output out;
  // With an existing file, open_append keeps its bytes and writes after them.
  ASSERT_TRUE(out.open_append(existing, true));
  out.write("new\n");
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file(existing), "OLD\r\nnew\r\n");

  text_output device;
  // With false as the second argument, a missing file makes open_append fail instead of creating
  // it.
  EXPECT_FALSE(device.open_append(tree.at("absent"), false));
  EXPECT_NE(access(tree.at("absent").c_str(), F_OK), 0) << "a device name is never created";

  // A created file's mode passes through the umask. With 027 set, it must come out as 0640.
  const mode_t old_mask = umask(027);
  text_output created;
  const bool opened = created.open_append(tree.at("made.ps"), true);
  // The mask is restored right after the open, so later tests run with the process's usual mask.
  umask(old_mask);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(created.close());
  struct stat st;
  ASSERT_EQ(stat(tree.at("made.ps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 0);

  text_output directory;
  EXPECT_FALSE(directory.open_append(tree.path(), true));
  text_output nameless;
  EXPECT_FALSE(nameless.open_append("", true));
}

// Each case puts a line feed at or next to the last byte of the output buffer. The CR LF must
// reach the file whole and in order.
TEST(TextOutput, LineEndAtTheEndOfTheBufferIsWrittenWhole) {
  const size_t size = text_output::buffer_size;
  temp_tree tree;
  struct Case {
    const char* name;
    std::function<void(text_output&)> write;
    std::string bytes;
  };
  const Case cases[] = {
      {"write, one byte of room", [&](text_output& o) { o.write(std::string(size - 1, 'a') + "\nb"); },
       std::string(size - 1, 'a') + "\r\nb"},
      {"write, no room", [&](text_output& o) { o.write(std::string(size, 'a') + "\nb"); },
       std::string(size, 'a') + "\r\nb"},
      {"put, one byte of room",
       [&](text_output& o) {
         for (size_t i = 0; i + 1 < size; ++i) o.put('p');
         o.put('\n');
         o.put('q');
       },
       std::string(size - 1, 'p') + "\r\nq"},
      {"many lines", [&](text_output& o) { o.write(repeat("abc\n", 700000)); },
       repeat("abc\r\n", 700000)},
  };
  for (const Case& c : cases) {
    // The file name is taken from the case index (out-0, out-1, ...), so every case writes a fresh
    // file.
    const std::string path = tree.at(std::string("out-") + std::to_string(&c - cases));
    text_output out;
    ASSERT_TRUE(out.open_append(path, true));
    c.write(out);
    EXPECT_TRUE(out.close()) << c.name;
    EXPECT_TRUE(read_file(path) == c.bytes) << c.name;
  }
}

// Every write to /dev/full fails on Linux, so buffered bytes fail only when flushed. The failure
// then sticks for later flushes and close.
TEST(TextOutput, WriteFailureIsReportedByFlushAndClose) {
  text_output out;
  ASSERT_TRUE(out.open_append("/dev/full", false));
  out.write("%!PS\n");
  EXPECT_FALSE(out.failed());  // still in the buffer
  EXPECT_FALSE(out.flush());
  EXPECT_TRUE(out.failed());
  out.write("more\n");
  EXPECT_FALSE(out.flush()) << "a failure is not forgotten";
  EXPECT_FALSE(out.close());

  // More than a buffer's worth: the failure comes while writing.
  text_output large;
  ASSERT_TRUE(large.open_append("/dev/full", false));
  // Three buffers' worth forces writes during write() itself, before the flush is asked.
  large.write(std::string(3 * text_output::buffer_size, 'x'));
  EXPECT_FALSE(large.flush());
}

// No bytes were written, so /dev/full is never written to, and flush and close both succeed.
TEST(TextOutput, NothingWrittenIsNoFailure) {
  text_output out;
  ASSERT_TRUE(out.open_append("/dev/full", false));
  EXPECT_TRUE(out.flush());
  EXPECT_TRUE(out.close());
}

}  // namespace
