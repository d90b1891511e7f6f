// The escaping of texts placed in string literals: every byte that needs it,
// wherever it stands, in texts of every length, and nothing else.
#include "postscript/ps_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_stream.h"

namespace {

std::string escaped(const std::string& text) {
  std::string written;
  text_output out;
  out.capture(&written);
  write_ps_string_text(out, text);
  out.flush();
  return written;
}

TEST(WritePsStringText, EscapesEachByteThatNeedsItWhereverItStands) {
  struct Case {
    char byte;
    std::string written;
  };
  const Case cases[] = {
      {'\0', "\\000"}, {'\x04', "\\004"}, {'\n', "\\012"}, {'\x1F', "\\037"},
      {'\x7F', "\\177"}, {'(', "\\("},    {')', "\\)"},    {'\\', "\\\\"},
      {' ', " "},        {'~', "~"},      {'\x80', "\x80"}, {'\xA0', "\xA0"},
      {'\xFF', "\xFF"},  {'\x9F', "\x9F"},
  };
  // Lengths around the eight bytes looked at together, the byte at every place.
  for (size_t size : {1, 7, 8, 9, 15, 16, 17, 25}) {
    for (size_t at = 0; at < size; ++at) {
      for (const Case& c : cases) {
        std::string text(size, 'a');
        text[at] = c.byte;
        const std::string expected =
            std::string(at, 'a') + c.written + std::string(size - at - 1, 'a');
        EXPECT_EQ(escaped(text), expected) << size << " " << at << " " << int(c.byte);
      }
    }
  }
  EXPECT_EQ(escaped(""), "");
  EXPECT_EQ(escaped("C:\\DOCS\\(a)\x04.TXT"), "C:\\\\DOCS\\\\\\(a\\)\\004.TXT");
}

}  // namespace
