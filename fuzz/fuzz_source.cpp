// Fuzzes the two passes over a source before it is printed, and the text
// input they read through: the directive scan, the word and line counts of the
// statistics pass, and the stream's reading operations, with reads that fail
// part way as a failing disk would.
//
// Checks every result against the rules written out plainly: the bytes each
// read operation delivers, the values the directives set (cut to their texts'
// capacities), the words and lines counted, and that each pass leaves the
// stream at its first byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "settings/settings.h"
#include "platform/text_stream.h"
#include "source/directives.h"
#include "source/statistics.h"

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value a directive sets, or `before` when it sets none.
std::string directive_value(std::string_view region, std::string_view directive,
                            const std::string& before, size_t capacity) {
  size_t at = region.find(directive);
  if (at == std::string_view::npos) return before;
  size_t start = at + directive.size();
  size_t close = region.find('$', start);
  if (close == std::string_view::npos || close == start) return before;
  return std::string(region.substr(start, std::min(close - start, capacity)));
}

// Every byte the stream delivers through get().
std::string read_all(text_input& in) {
  std::string got;
  for (int c = in.get(); c != -1; c = in.get()) got += static_cast<char>(c);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool failing = provider.ConsumeBool();
  const size_t fail_after = provider.ConsumeIntegral<uint16_t>() +
                            (provider.ConsumeBool() ? text_input::block_size - 16 : 0);
  const size_t line_buffer = provider.ConsumeIntegralInRange<size_t>(2, 300);
  // Now and then the text is pushed behind a long run of plain bytes, so that
  // its first few bytes end one read block and the rest begin the next.
  const bool straddle = provider.ConsumeIntegral<uint8_t>() == 255;
  const size_t in_first_block = provider.ConsumeIntegralInRange<size_t>(0, 16);
  std::string source = provider.ConsumeRemainingBytesAsString();
  if (straddle) source.insert(0, text_input::block_size - in_first_block, 'x');
  const std::string_view raw_delivered =
      failing ? std::string_view(source).substr(0, std::min(fail_after, source.size()))
              : std::string_view(source);
  // A read that fails ends the text where it failed, as if the file ended there.
  const std::string text = text_mode_bytes(source);
  auto open = [&](text_input& in) {
    if (failing) {
      in.open_memory(source, fail_after);
    } else {
      in.open_memory(source);
    }
  };
  const bool fails = failing && fail_after < source.size() &&
                     source.find('\x1a') >= fail_after;

  // Reading byte by byte, in blocks and by lines gives the same bytes.
  {
    text_input in;
    open(in);
    std::string by_byte = read_all(in);
    FUZZ_CHECK(in.failed() == fails, "a failed read was not reported, or one was invented");
    FUZZ_CHECK(by_byte == (fails ? text_mode_bytes(raw_delivered) : text),
               "get() delivers other bytes than text mode");
    in.rewind();
    std::string by_block;
    for (std::string_view b = in.next_block(); !b.empty(); b = in.next_block()) by_block += b;
    FUZZ_CHECK(by_block == by_byte, "next_block() and get() disagree");
    in.rewind();
    std::string by_line;
    char buf[300];
    while (size_t n = in.read_line(buf, line_buffer)) {
      FUZZ_CHECK(n < line_buffer && buf[n] == '\0', "a line overran its buffer");
      std::string_view line(buf, n);
      FUZZ_CHECK(line.find('\n') == std::string_view::npos || line.find('\n') == n - 1,
                 "a line goes on past its line feed");
      by_line += line;
    }
    FUZZ_CHECK(by_line == by_byte, "read_line() and get() disagree");
    in.rewind();
    std::string by_read(by_byte.size() + 10, '\0');
    by_read.resize(in.read(by_read.data(), by_read.size()));
    FUZZ_CHECK(by_read == by_byte, "read() and get() disagree");
  }
  if (fails) return 0;

  // The directive scan.
  {
    text_input in;
    open(in);
    std::string title_before = "old title", msg_before = "old message", doc_before = "old";
    std::string title = title_before, msg = msg_before, doc = doc_before;
    search_for_tokens(in, title, msg, doc);
    std::string_view region = std::string_view(text).substr(0, 2048);
    region = region.substr(0, region.find('\0'));
    FUZZ_CHECK(title == directive_value(region, "$TITLE:", title_before, 39), "wrong $TITLE:");
    FUZZ_CHECK(doc == directive_value(region, "$DOCNUM:", doc_before, 39), "wrong $DOCNUM:");
    FUZZ_CHECK(msg == directive_value(region, "$MSG:", msg_before, 253), "wrong $MSG:");
    FUZZ_CHECK(read_all(in) == text, "the directive scan did not rewind its stream");
  }

  // The statistics pass: words and lines (its page total is checked against
  // the printed pages by the body's harness).
  {
    uint32_t words = 0, lines = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || text[i] == '\r') ++lines;
      if (!is_white(text[i]) && (i == 0 || is_white(text[i - 1]))) ++words;
    }
    for (bool portrait : {true, false}) {
      text_input in;
      open(in);
      print_options opt;
      opt.portrait = portrait;
      const text_counts counts = count_words_lines(in, opt);
      FUZZ_CHECK(counts.word_count == words, "wrong word count");
      FUZZ_CHECK(counts.line_count == lines, "wrong line count");
      FUZZ_CHECK(counts.page_count >= 1, "no page counted");
      FUZZ_CHECK(read_all(in) == text, "the statistics pass did not rewind its stream");
    }
  }
  return 0;
}
