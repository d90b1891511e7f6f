// The manual page renders cleanly, and the switches the program accepts are
// the switches its manual page, its usage screen and the README describe.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "support/shell.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

std::string source_file(const std::string& relative) {
  return std::string(ZORVEL_SOURCE_DIR) + "/" + relative;
}

std::string letters(const std::set<char>& set) { return std::string(set.begin(), set.end()); }

// The letters A to Z that the built program takes as switches: every letter
// it does not reject as "not recognized".
std::set<char> accepted_switch_letters() {
  temp_tree work;
  std::set<char> accepted;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    program_result r = run_program({std::string("-") + letter}, {.cwd = work.path()});
    if (r.out.find("not recognized") == std::string::npos) accepted.insert(letter);
  }
  return accepted;
}

// The switch letters an OPTIONS section in roff describes: its lines such as
// ".B \-K", ".BI \-S n" or ".BR \-D\- ...".
std::set<char> man_page_switch_letters(const std::string& page) {
  size_t begin = page.find("\n.SH OPTIONS\n");
  if (begin == std::string::npos) return {};
  size_t end = page.find("\n.SH ", begin + 1);
  std::istringstream section(page.substr(begin, end - begin));
  std::set<char> described;
  for (std::string line; std::getline(section, line);) {
    for (const char* macro : {".B \\-", ".BI \\-", ".BR \\-"}) {
      std::string head = macro;
      if (line.compare(0, head.size(), head) != 0 || line.size() <= head.size()) continue;
      char letter = line[head.size()];
      char after = line.size() > head.size() + 1 ? line[head.size() + 1] : ' ';
      bool alone = !((after >= 'A' && after <= 'Z') || (after >= 'a' && after <= 'z'));
      if (letter >= 'A' && letter <= 'Z' && alone) described.insert(letter);
    }
  }
  return described;
}

// The switch letters of the usage screen's help lines ("       -K      ..."),
// not the long switches ("       --help  ...") nor "-" for standard input.
std::set<char> usage_switch_letters(const std::string& screen) {
  std::istringstream lines(screen);
  std::set<char> listed;
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 8, "       -") == 0 && line.size() > 8 && line[8] >= 'A' &&
        line[8] <= 'Z') {
      listed.insert(line[8]);
    }
  }
  return listed;
}

TEST(ManPage, RendersWithoutWarnings) {
  if (!have_command("groff")) GTEST_SKIP() << "groff is not installed";
  const std::string page = quoted(source_file("docs/zorvel.1"));
  shell_result groff = run_shell("groff -ww -z -man " + page);
  EXPECT_EQ(groff.status, 0);
  EXPECT_EQ(groff.err, "");

  if (!have_command("man")) return;
  shell_result man = run_shell("MANWIDTH=80 man --warnings=w -l " + page);
  EXPECT_EQ(man.status, 0);
  EXPECT_EQ(man.err, "");
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "DIRECTIVES",
                              "ENVIRONMENT", "FILES", "EXIT STATUS", "HOST NOTES", "EXAMPLES"}) {
    EXPECT_NE(man.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
}

TEST(SwitchDocumentation, EveryAcceptedSwitchIsDescribed) {
  const std::set<char> accepted = accepted_switch_letters();
  EXPECT_EQ(letters(man_page_switch_letters(read_file(source_file("docs/zorvel.1")))),
            letters(accepted));

  program_result usage = run_program({"--help"});
  ASSERT_EQ(usage.status, 0);
  EXPECT_EQ(letters(usage_switch_letters(usage.out)), letters(accepted));

  const std::string readme = read_file(source_file("README.md"));
  for (char letter : accepted) {
    EXPECT_NE(readme.find(std::string("`-") + letter), std::string::npos)
        << "README does not describe -" << letter;
  }
}

}  // namespace
