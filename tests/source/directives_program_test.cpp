// Directives, counts and unreadable sources as the built program shows them:
// the title-block texts of each job, the verbose progress lines, the exit
// status and its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// The jobs of an output, which must end with the last job's end-of-job byte.
std::vector<std::string> whole_jobs(const std::string& output) {
  std::vector<std::string> jobs = split_jobs(output);
  size_t total = 0;
  for (const std::string& job : jobs) total += job.size();
  EXPECT_EQ(total, output.size()) << "bytes after the last end-of-job byte";
  return jobs;
}

// The text between the first `prefix` and the next `suffix` after it.
std::string between(const std::string& text, const std::string& prefix,
                    const std::string& suffix) {
  size_t at = text.find(prefix);
  if (at == std::string::npos) return "<no " + prefix + ">";
  at += prefix.size();
  size_t end = text.find(suffix, at);
  if (end == std::string::npos) return "<no " + suffix + ">";
  return text.substr(at, end - at);
}

// What the title block of one portrait job shows.
struct block_texts {
  std::string title;
  std::string docnum;
  std::string message;
};

bool operator==(const block_texts& a, const block_texts& b) {
  return a.title == b.title && a.docnum == b.docnum && a.message == b.message;
}

std::ostream& operator<<(std::ostream& os, const block_texts& t) {
  return os << "{title \"" << t.title << "\", docnum \"" << t.docnum << "\", message \""
            << t.message << "\"}";
}

block_texts texts_of(const std::string& job) {
  return {between(job, "381 51 moveto (", ") center show\r\n"),
          between(job, "(Doc #: ", ") show "), between(job, "\r\n80 20 moveto (", ") show\r\n")};
}

// How the program names files in this tree: "C:\TMP\...\" upper-cased.
std::string dos_directory(const temp_tree& tree) { return shown_path_of(tree.path()) + "\\"; }

class Persistence : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.write("a.txt", "$DOCNUM:D-1$ first file\n");
    tree_.write("b.txt", "second file $TITLE:Beta$ $MSG:second msg$\n");
    tree_.write("c.txt", "$DOCNUM:D-3$ third file\n");
  }

  std::vector<block_texts> run(std::vector<std::string> switches) {
    switches.push_back("-Dout.ps");
    switches.push_back("*.txt");
    program_result r = run_program(switches, {.cwd = tree_.path()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    std::vector<block_texts> seen;
    for (const std::string& job : whole_jobs(read_file(tree_.at("out.ps")))) {
      seen.push_back(texts_of(job));
    }
    return seen;
  }

  temp_tree tree_;
};

TEST_F(Persistence, DocumentNumberAndMessageCarryOverTitleDoesNot) {
  const std::vector<block_texts> expected = {
      {"a.txt", "D-1", "Printed with ZORVEL 2.2"},
      {"Beta", "D-1", "second msg"},
      {"c.txt", "D-3", "second msg"},
  };
  EXPECT_EQ(run({}), expected);
}

TEST_F(Persistence, WithTitleSwitchTheTitleCarriesOverToo) {
  const std::vector<block_texts> expected = {
      {"Fixed", "D-1", "From switch"},
      {"Beta", "D-1", "second msg"},
      {"Beta", "D-3", "second msg"},
  };
  EXPECT_EQ(run({"-TFixed", "-NNo 9", "-MFrom switch"}), expected);
}

TEST(SearchForTokensProgram, ValuesPrintAsTyped) {
  temp_tree tree;
  tree.write("s.txt", "$TITLE:a(b)\\c$DOCNUM:(1)$MSG:x\\y) show (z$\n");
  program_result r = run_program({"-Dout.ps", "s.txt"}, {.cwd = tree.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string job = read_file(tree.at("out.ps"));
  EXPECT_NE(job.find("381 51 moveto (a\\(b\\)\\\\c) center show\r\n"), std::string::npos);
  EXPECT_NE(job.find("(Doc #: \\(1\\)) show "), std::string::npos);
  EXPECT_NE(job.find("\r\n80 20 moveto (x\\\\y\\) show \\(z) show\r\n"), std::string::npos);
  // The directives stay in the printed text.
  EXPECT_NE(job.find("\r\n0 /cpage exch def /str 6 string def Pagesetup\r\n"
                     "($TITLE:a\\(b\\)\\\\c$DOCNUM:\\(1\\)$MSG:x\\\\y\\) show \\(z$) show\r\n"),
            std::string::npos);
}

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

// Reading /proc/self/mem from its start fails (address 0 is never mapped):
// a regular file that opens but cannot be read, like a failing disk.
bool have_unreadable_file() {
  std::error_code ignored;
  return std::filesystem::is_regular_file("/proc/self/mem", ignored);
}

const std::string empty_body =
    "0 /cpage exch def /str 6 string def Pagesetup\r\n() show showpage Pagesetup\r\n\x04";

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
