// Printing one file, as the built program does it: a source that opens but
// cannot be read still gets its job closed, then the run ends with its message
// on the stream that avoids the jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// Reading /proc/self/mem from its start fails (address 0 is never mapped):
// a regular file that opens but cannot be read, like a failing disk.
bool have_unreadable_file() {
  std::error_code ignored;
  return std::filesystem::is_regular_file("/proc/self/mem", ignored);
}

// The body of a job with no text: one empty page, then the trailer.
const std::string empty_body =
    "%%EndProlog\r\n"
    "%%Page: 1 1\r\n"
    "0 /cpage exch def Pagesetup\r\n"
    "() show showpage\r\n"
    "%%Trailer\r\n"
    "%%EOF\r\n"
    "\x04";

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(),
                                                    tail) == 0;
}

TEST(PrintFile, UnreadableSourceGetsItsJobClosedThenEndsTheRun) {
  if (!have_unreadable_file()) GTEST_SKIP() << "no /proc/self/mem";
  temp_tree tree;
  tree.write("a.txt", "first\n");
  tree.write("z.txt", "never printed\n");
  program_result r =
      run_program({"-Dout.ps", "a.txt", "C:/proc/self/mem", "z.txt"}, {.cwd = tree.path()});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "\r\nCould not read source file C:\\PROC\\SELF\\MEM\r\n");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> jobs = whole_jobs(read_file(tree.at("out.ps")));
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("(first) show"), std::string::npos);
  EXPECT_NE(jobs[1].find("(FILE: C:\\\\PROC\\\\SELF\\\\MEM) show"), std::string::npos);
  EXPECT_TRUE(ends_with(jobs[1], empty_body));
}

TEST(PrintFile, UnreadableSourceMessageAvoidsTheJobsOnStandardOutput) {
  if (!have_unreadable_file()) GTEST_SKIP() << "no /proc/self/mem";
  temp_tree tree;
  program_result r = run_program({"-D", "C:/proc/self/mem", "-V"}, {.cwd = tree.path()});
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(ends_with(r.out, empty_body));
  EXPECT_EQ(r.err,
            "Preparing C:\\PROC\\SELF\\MEM\r\n"
            "---Words: 0   Lines 0   Pages 1  ...Printing\r\n"
            "\r\nCould not read source file C:\\PROC\\SELF\\MEM\r\n");
}

}  // namespace
