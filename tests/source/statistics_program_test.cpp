// The statistics pass as the built program shows it: the verbose counts line
// of each file, the counts and page total in its title block, and none of
// them in quick mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// How the program names files in this tree: "C:\TMP\...\" upper-cased.
std::string dos_directory(const temp_tree& tree) { return shown_path_of(tree.path()) + "\\"; }

TEST(CountWordsLinesProgram, VerboseShowsTheCountsOfEachFile) {
  temp_tree tree;
  std::string big;
  for (int i = 0; i < 70000; ++i) big += "w\n";
  tree.write("big.txt", big);
  tree.write("x.txt", "one two\r\nthree\r\n");
  // -V after the file argument: no file-list lines.
  program_result r = run_program({"-Dout.ps", "*.txt", "-V"}, {.cwd = tree.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string dir = dos_directory(tree);
  EXPECT_EQ(r.err, "Preparing " + dir + "BIG.TXT\r\n"
                   "---Words: 70000   Lines 70000   Pages 1094  ...Printing\r\n"
                   "Preparing " + dir + "X.TXT\r\n"
                   "---Words: 3   Lines 2   Pages 1  ...Printing\r\n"
                   "Printing complete\r\n");
  EXPECT_EQ(r.out, "");

  std::vector<std::string> jobs = whole_jobs(read_file(tree.at("out.ps")));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("cpage str cvs show( of 1094) show\r\n"), std::string::npos);
  EXPECT_NE(jobs[0].find("(Lines: 70000) show 224 63 moveto (Words: 70000) show "),
            std::string::npos);
  EXPECT_NE(jobs[1].find("cpage str cvs show( of 1) show\r\n"), std::string::npos);
  EXPECT_NE(jobs[1].find("(Lines: 2) show 224 63 moveto (Words: 3) show "), std::string::npos);
}

TEST(CountWordsLinesProgram, QuickModeShowsNoCounts) {
  temp_tree tree;
  tree.write("x.txt", "one two\nthree\n");
  program_result r = run_program({"-Dout.ps", "-Q", "x.txt", "-V"}, {.cwd = tree.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "Preparing " + dos_directory(tree) + "X.TXT\r\n...Printing\r\n"
                   "Printing complete\r\n");
  const std::string job = read_file(tree.at("out.ps"));
  EXPECT_NE(job.find("(Page ) show  cpage str cvs show\r\n"), std::string::npos);
  EXPECT_EQ(job.find(" of "), std::string::npos);
  EXPECT_EQ(job.find("Words:"), std::string::npos);
  EXPECT_EQ(job.find("Lines:"), std::string::npos);
}

}  // namespace
