// Spooler job names: UTF-8 titles as they stand, other bytes read as Latin-1,
// control characters replaced.
#include "source/job_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JobNameOf, GivesUtf8) {
  struct Case {
    std::string title;
    std::string name;
  };
  const Case cases[] = {
      {"notes.txt", "notes.txt"},
      {"", ""},
      {"Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9", "Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9"},  // UTF-8 stays
      {"\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},                                   // euro sign
      {"\xF0\x9F\x96\xA8", "\xF0\x9F\x96\xA8"},                               // four bytes
      {"Caf\xE9", "Caf\xC3\xA9"},                                           // Latin-1 e acute
      {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},
      // One byte that is not UTF-8 makes the whole title Latin-1.
      {"\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
      {"\xC3", "\xC3\x83"},                      // a sequence cut short
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},          // an overlong form
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // past U+10FFFF
      // Control characters are refused in names: each becomes U+FFFD.
      {"a\tb\nc\x04\x7F", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("x\0y", 3), "x\xEF\xBF\xBDy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(job_name_of(c.title), c.name) << c.title;
  }
}

}  // namespace
