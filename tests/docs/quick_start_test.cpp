// The README's quick start works on a fresh clone: its first command builds
// the program alone and prints the bundled example to sample.ps.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

// The first line of the first shell block under "## Quick start".
std::string first_quick_start_command(const std::string& readme) {
  const size_t section = readme.find("\n## Quick start\n");
  if (section == std::string::npos) return {};
  const size_t block = readme.find("```sh\n", section);
  if (block == std::string::npos) return {};
  const size_t start = block + 6;
  return readme.substr(start, readme.find('\n', start) - start);
}

TEST(QuickStart, FirstCommandBuildsAndPrintsTheSampleOnAFreshClone) {
  const std::string source = ZORVEL_SOURCE_DIR;
  if (!have_command("git")) GTEST_SKIP() << "git is not installed";
  if (run_shell("git -C " + quoted(source) + " rev-parse --is-inside-work-tree").status != 0) {
    GTEST_SKIP() << "the sources are not a git checkout, so there is nothing to clone";
  }
  const std::string command = first_quick_start_command(read_file(source + "/README.md"));
  ASSERT_NE(command, "") << "no quick start in the README";
  EXPECT_NE(command.find("sample.ps"), std::string::npos) << command;

  temp_tree work;
  const std::string clone = work.at("clone");
  shell_result cloned = run_shell("git clone -q " + quoted(source) + " " + quoted(clone));
  ASSERT_EQ(cloned.status, 0) << cloned.err;
  // The command as a user runs it, with no print spooler within reach.
  shell_result run = run_shell("cd " + quoted(clone) + " && CUPS_SERVER=" +
                               quoted(no_spooler_socket) + " bash -c " + quoted(command));
  ASSERT_EQ(run.status, 0) << command << "\n" << run.out << run.err;

  const std::string sample = read_file(clone + "/sample.ps");
  const std::vector<std::string> jobs = whole_jobs(sample);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].rfind("%!PS-Adobe-", 0), 0u);
  EXPECT_NE(sample.find("moveto (Sample listing) center show"), std::string::npos);
  EXPECT_NE(sample.find("(Doc #: ZV-0001) show"), std::string::npos);
  // Only the program was built: no test suite, no benchmarks.
  EXPECT_NE(access((clone + "/build/zorvel").c_str(), X_OK), -1);
  EXPECT_EQ(access((clone + "/build/tests/zorvel_tests").c_str(), F_OK), -1);

  if (ghostscript_available()) {
    rendering pages = render_text(clone + "/sample.ps");
    EXPECT_EQ(pages.status, 0) << pages.log;
    ASSERT_GE(pages.pages.size(), 1u);
    EXPECT_NE(pages.pages[0].find("ZORVEL prints plain text as PostScript."), std::string::npos)
        << pages.pages[0];
  }
}

}  // namespace
