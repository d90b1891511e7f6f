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
    EXPECT_EQ(job_name_of(c.title, char_set::raw), c.name) << c.title;
  }
}

TEST(JobNameOf, ReadsTheTitleInTheCharacterSet) {
  struct Case {
    std::string title;
    char_set set;
    std::string name;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9", char_set::utf8, "Caf\xC3\xA9"},
      // A byte that starts no sequence is its Latin-1 (Windows-1252) character.
      {"Caf\xE9 \x80", char_set::utf8, "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"\x81\xC2\x85", char_set::utf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // unassigned, C1 control
      {"a\tb", char_set::utf8, "a\xEF\xBF\xBD" "b"},
      {"Caf\xE9", char_set::latin1, "Caf\xC3\xA9"},
      {"\x93x\x94", char_set::latin1, "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"\xC3\xA9", char_set::latin1, "\xC3\x83\xC2\xA9"},
      {"\x82t\x82", char_set::cp437, "\xC3\xA9t\xC3\xA9"},
      {"\xC9\xCD", char_set::cp437, "\xE2\x95\x94\xE2\x95\x90"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(job_name_of(c.title, c.set), c.name) << testing::PrintToString(c.title);
  }
}

}  // namespace
