// Absolute host paths on the command line, through the built program: an
// argument that begins with "/" is a file when the text before its last "/"
// is an existing directory, and a switch otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

class AbsolutePath : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("notes/a.txt", "alpha\n");
    tree.write("notes/b.txt", "beta\n");
    tree.write("notes/c.log", "gamma\n");
    tree.make_dir("notes/sub");
    work = tree.make_dir("work");
  }

  program_result run(const std::vector<std::string>& args) {
    return run_program(args, {.cwd = work});
  }

  temp_tree tree;
  std::string work;
};

TEST_F(AbsolutePath, NamesAFileOrAWildcard) {
  program_result one = run({"-D-", tree.at("notes/a.txt")});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err, "");
  std::vector<std::string> jobs = whole_jobs(one.out);
  ASSERT_EQ(jobs.size(), 1u);
  std::string shown;  // backslashes doubled inside the PostScript string
  for (char c : shown_path_of(tree.at("notes/a.txt"))) shown += c == '\\' ? "\\\\" : std::string(1, c);
  EXPECT_NE(jobs[0].find("(FILE: " + shown + ") show"), std::string::npos) << shown;
  EXPECT_NE(jobs[0].find("moveto (a.txt) center show"), std::string::npos);

  program_result all = run({"-D-", tree.at("notes/*.txt")});
  ASSERT_EQ(all.status, 0) << all.err;
  jobs = whole_jobs(all.out);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_NE(jobs[0].find("(alpha) show"), std::string::npos);
  EXPECT_NE(jobs[1].find("(beta) show"), std::string::npos);

  // Among switches, with -V: the Found line shows the DOS form.
  program_result verbose = run({"-V", "-D-", "-Q", tree.at("notes/c.log"), "-L"});
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_EQ(verbose.err.substr(0, verbose.err.find("\r\n")),
            "Found " + upper_ascii(dos_of(tree.at("notes"))) + "\\c.log");
  EXPECT_NE(verbose.out.find("(gamma) show"), std::string::npos);
  EXPECT_NE(verbose.out.find("90 rotate"), std::string::npos) << "-L after the path still holds";
}

TEST_F(AbsolutePath, SwitchesStaySwitches) {
  // /L and /S12 hold no second slash; /Tq3/q4 has no directory /Tq3.
  program_result r = run({"-D-", "/L", "/S12", "/Tq3/q4", tree.at("notes/a.txt")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("90 rotate"), std::string::npos);
  EXPECT_NE(r.out.find("moveto (q3/q4) center show"), std::string::npos);
  EXPECT_NE(r.out.find("/Courier findfont 12 scalefont"), std::string::npos);

  // Letter case counts in the directory test: the upper-cased directory does
  // not exist, so the argument is the switch -T with the rest as its value.
  const std::string upper = upper_ascii(tree.path()) + "/notes/a.txt";
  if (upper.substr(0, 2) != "/T") GTEST_SKIP() << "the temporary directory is not under /t...";
  program_result cased = run({"-D-", "-V", upper, tree.at("notes/b.txt")});
  EXPECT_EQ(cased.status, 0) << cased.err;
  EXPECT_EQ(count_of(cased.out, "\x04"), 1u);
  EXPECT_NE(cased.out.find("moveto (" + upper.substr(2, 39) + ") center show"), std::string::npos);
}

TEST_F(AbsolutePath, MissingFileOrDirectoryEndsTheRun) {
  for (const std::string& name : {std::string("notes/missing.txt"), std::string("notes/sub"),
                                  std::string("notes/*.none")}) {
    std::string shown = tree.at(name);
    for (char& c : shown) c = c == '/' ? '\\' : c;
    const std::string message = "\r\nNo files found in path " + shown + "\r\n";

    program_result to_file = run({"-Dout.ps", tree.at(name)});
    EXPECT_EQ(to_file.status, 255) << name;
    EXPECT_EQ(to_file.out, message) << name;
    EXPECT_EQ(to_file.err, "") << name;

    program_result piped = run({"-D-", tree.at(name)});
    EXPECT_EQ(piped.status, 255) << name;
    EXPECT_EQ(piped.out, "") << name;
    EXPECT_EQ(piped.err, message) << name;
  }
}

TEST_F(AbsolutePath, OnlyOnTheCommandLine) {
  // In ZVLCMD every part is a switch: here -T with the rest of the path.
  const std::string path = tree.at("notes/a.txt");
  if (path.substr(0, 2) != "/t") GTEST_SKIP() << "the temporary directory is not under /t...";
  program_result r = run_program({"-D-", "-Q", tree.at("notes/b.txt")},
                                 {.env = {{"ZVLCMD", path}}, .cwd = work});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.out, "\x04"), 1u);
  EXPECT_NE(r.out.find("(beta) show"), std::string::npos);
  EXPECT_NE(r.out.find("moveto (" + path.substr(2, 39) + ") center show"), std::string::npos);
}

}  // namespace
