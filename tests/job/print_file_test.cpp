// Printing one file, as the built program does it: a source that cannot be
// read, because it was cut while it was printed or is no regular file when it
// is opened, still gets its job closed, then the run ends with its message on
// the stream that avoids the jobs; a source that grows while it is printed is
// printed as it stood when it was opened.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/running_program.h"
#include "support/temp_tree.h"

namespace {

// 16001 lines of 64 bytes: 1 MiB, well past what the run reads ahead of the
// jobs it has written. The statistics pass finds 13 words a line, 64 lines
// a page.
const std::string long_line = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmm\n";
constexpr int long_lines = 16001;
const std::string long_counts = "---Words: 208013   Lines 16001   Pages 251  ";

std::string long_text() {
  std::string text;
  for (int i = 0; i < long_lines; ++i) text += long_line;
  return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A tree with a short first source, the long one, and a last that is never
// printed; the dates are fixed so that every run shows the same.
class PrintFile : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("a.txt", "first\n");
    tree.write("long.txt", long_text());
    tree.write("z.txt", "never printed\n");
    for (const char* name : {"a.txt", "long.txt", "z.txt"}) tree.set_mtime(name, 1700000000);
  }

  std::string shown(const std::string& name) { return shown_path_of(tree.at(name)); }
  // The title block's FILE item of a source.
  std::string file_item(const std::string& name) {
    std::string item = "(FILE: ";
    for (char c : shown(name)) item += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return item + ") show";
  }

  // Cuts the long source to nothing.
  void cut_long_source() { ASSERT_EQ(truncate(tree.at("long.txt").c_str(), 0), 0); }

  temp_tree tree;
};

TEST_F(PrintFile, SourceCutWhilePrintedGetsItsJobClosedThenEndsTheRun) {
  // The jobs go through a FIFO, which holds the run while the test cuts the
  // source under the second job.
  paced_run r =
      run_paced({"-Dout.ps", "a.txt", "long.txt", "z.txt"}, {.cwd = tree.path()}, tree.at("out.ps"),
                next_job_has_begun, [&](running_program&) { cut_long_source(); });
  EXPECT_EQ(r.ending.status, 255);
  EXPECT_EQ(r.ending.out, "\r\nCould not read source file " + shown("long.txt") + "\r\n");
  EXPECT_EQ(r.ending.err, "");
  std::vector<std::string> jobs = whole_jobs(r.through_fifo);
  ASSERT_EQ(jobs.size(), 2u) << "the cut source's job is closed, z.txt never starts";
  EXPECT_NE(jobs[0].find("(first) show"), std::string::npos);
  EXPECT_EQ(count_of(jobs[1], file_item("long.txt")), 1u);
  EXPECT_LT(count_of(jobs[1], "(aaaa bbbb"), static_cast<size_t>(long_lines))
      << "the text stops where the source was cut";
}

TEST_F(PrintFile, SourceCutWhilePrintedMessageAvoidsTheJobsOnStandardOutput) {
  paced_run r = run_paced(
      {"-D", "long.txt", "z.txt", "-V"}, {.cwd = tree.path(), .stdout_path = tree.at("jobs")},
      tree.at("jobs"), [](const std::string& received) { return !received.empty(); },
      [&](running_program&) { cut_long_source(); });
  EXPECT_EQ(r.ending.status, 255);
  EXPECT_EQ(r.ending.err, "Preparing " + shown("long.txt") + "\r\n" + long_counts +
                              "...Printing\r\n"
                              "\r\nCould not read source file " +
                              shown("long.txt") + "\r\n");
  EXPECT_EQ(split_jobs(r.through_fifo).size(), 1u);
  EXPECT_TRUE(ends_with(r.through_fifo, "\x04"));
}

TEST_F(PrintFile, SourceThatGrowsWhilePrintedIsPrintedAsItStoodWhenOpened) {
  program_result alone = run_program({"-Dalone.ps", "a.txt", "long.txt"}, {.cwd = tree.path()});
  ASSERT_EQ(alone.status, 0);
  const std::string expected = read_file(tree.at("alone.ps"));

  paced_run r =
      run_paced({"-Dout.ps", "a.txt", "long.txt"}, {.cwd = tree.path()}, tree.at("out.ps"),
                next_job_has_begun, [&](running_program&) {
                  std::filesystem::resize_file(tree.at("long.txt"), 2 * long_text().size());
                });
  EXPECT_EQ(r.ending.status, 0);
  EXPECT_EQ(r.ending.out, "");
  EXPECT_TRUE(r.through_fifo == expected)
      << "the text, its counts and its page total as when the source was opened";
}

TEST_F(PrintFile, TitleBlockShowsTheSizeAndDateASourceHasWhenOpened) {
  // z.txt, listed by the wildcard with the others, changes before its job.
  paced_run r = run_paced({"-Dout.ps", "*.txt"}, {.env = {{"TZ", "UTC0"}}, .cwd = tree.path()},
                          tree.at("out.ps"), next_job_has_begun, [&](running_program&) {
                            tree.write("z.txt", "changed since it was listed\n");
                            tree.set_mtime("z.txt", 1710000000);  // 2024-03-09 16:00:00
                          });
  EXPECT_EQ(r.ending.status, 0);
  std::vector<std::string> jobs = whole_jobs(r.through_fifo);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_NE(jobs[0].find("(Date: 11/14/23 22:13:20) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(Date: 3/9/24 16:00:00) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(Chars: 28) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(Size: 28) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(changed since it was listed) show"), std::string::npos);
}

// A file the search listed that is something else by the time it is opened:
// the run neither waits on it nor reads it without end.
TEST_F(PrintFile, SourceThatIsNoRegularFileWhenOpenedCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> replace;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"link to /dev/zero",
       [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
      {"directory", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
  };
  for (const Case& c : cases) {
    tree.write("b.txt", "replaced before it is opened\n");
    paced_run r = run_paced(
        {"-Dout.ps", "long.txt", "b.txt", "z.txt"}, {.cwd = tree.path()}, tree.at("out.ps"),
        [](const std::string& received) { return !received.empty(); },
        [&](running_program&) {
          std::filesystem::remove(tree.at("b.txt"));
          c.replace(tree.at("b.txt"));
        });
    EXPECT_EQ(r.ending.status, 255) << c.name;
    EXPECT_EQ(r.ending.out, "\r\nCould not read source file " + shown("b.txt") + "\r\n") << c.name;
    std::vector<std::string> jobs = whole_jobs(r.through_fifo);
    ASSERT_EQ(jobs.size(), 2u) << c.name << ": b.txt's job is closed, z.txt never starts";
    EXPECT_EQ(count_of(jobs[0], "(aaaa bbbb"), static_cast<size_t>(long_lines)) << c.name;
    EXPECT_EQ(count_of(jobs[1], "replaced"), 0u) << c.name;
    EXPECT_EQ(count_of(jobs[1], file_item("b.txt")), 1u) << c.name;
    std::filesystem::remove_all(tree.at("b.txt"));
    std::filesystem::remove(tree.at("out.ps"));
  }
}

}  // namespace
