// The host's paper size as libpaper gives it: PAPERSIZE first, then the file
// that PAPERCONF names (standing in for /etc/papersize, which the tests never
// read or change), names known in any letter case, unknown ones and none as
// an empty name.
#include "platform/paper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scoped_state.h"
#include "support/temp_tree.h"

namespace {

TEST(SystemPaperName, TakesPapersizeFirst) {
  temp_tree tree;
  const std::string conf = tree.write("papersize", "letter\n");
  scoped_env paperconf("PAPERCONF", conf);
  struct Case { const char* papersize; const char* expected; };
  const Case cases[] = {
      {"a4", "a4"},         {"A4", "a4"},   {"letter", "letter"}, {"Letter", "letter"},
      {"legal", "legal"},   {"a5", "a5"},
      // Names libpaper does not know, an empty one among them, name no size.
      {"b5x", ""},          {"", ""},       {" a4", ""},          {"a4 ", ""},
      {"595x842", ""},
  };
  for (const Case& c : cases) {
    scoped_env papersize("PAPERSIZE", c.papersize);
    EXPECT_EQ(system_paper_name(), c.expected) << '"' << c.papersize << '"';
  }
}

TEST(SystemPaperName, ReadsTheConfigurationFileWhenPapersizeIsNotSet) {
  temp_tree tree;
  scoped_env papersize("PAPERSIZE", std::nullopt);
  struct Case { const char* content; const char* expected; };
  const Case cases[] = {
      {"a4\n", "a4"},
      {"A4", "a4"},
      {"# the paper of this host\n  a4\n", "a4"},
      {"letter\n", "letter"},
      {"unheard-of\n", ""},
  };
  for (const Case& c : cases) {
    scoped_env paperconf("PAPERCONF", tree.write("papersize", c.content));
    EXPECT_EQ(system_paper_name(), c.expected) << c.content;
  }
  // No file: no size.
  scoped_env paperconf("PAPERCONF", tree.at("no-such-file"));
  EXPECT_EQ(system_paper_name(), "");
}

}  // namespace
