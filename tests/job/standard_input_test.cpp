// Standard input as a file argument ("-"), through the built program: what its
// job shows, how much memory a long input takes, and the inputs that are
// refused before anything is printed.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/job_text.h"
#include "support/program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

using arguments = std::vector<std::string>;

// The date and time the title block shows for a moment, in UTC.
std::string shown_date(time_t moment) {
  struct tm t;
  gmtime_r(&moment, &t);
  char text[64];
  snprintf(text, sizeof text, "(Date: %d/%d/%d %02d:%02d:%02d)", t.tm_mon + 1, t.tm_mday,
           t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec / 2 * 2);
  return text;
}

// A job without its title block's path and date items.
std::string without_path_and_date(std::string job) {
  for (const char* item : {"(FILE: ", "(Date: "}) {
    const size_t start = job.find(item);
    const size_t end = job.find(") show", start);
    if (start != std::string::npos && end != std::string::npos) job.erase(start, end - start);
  }
  return job;
}

class StandardInput : public ::testing::Test {
 protected:
  // Runs the program in the tree with `input` as standard input, in UTC.
  program_result run(const arguments& args, const std::string& input) {
    const std::string in = tree.write("input.bin", input);
    return run_program(args, {.env = {{"TZ", "UTC0"}}, .cwd = tree.path(), .stdin_path = in});
  }

  temp_tree tree;
};

TEST_F(StandardInput, PrintsLikeAFileNamedStdin) {
  const std::string text = "one two\r\nthree\n\tfour (five)\n";
  const time_t before = time(nullptr);
  program_result r = run({"-D-", "-"}, text);
  const time_t after = time(nullptr);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> jobs = whole_jobs(r.out);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string& job = jobs[0];
  for (const char* item : {"(FILE: stdin) show", "( of 1) show", "(Lines: 3) show",
                           "(Words: 5) show", "(Chars: 28) show", "(Size: 28) show",
                           "moveto (stdin) center show", "(one two) show",
                           "(        four \\(five\\)) show"}) {
    EXPECT_NE(job.find(item), std::string::npos) << item;
  }
  // The date and time are the moment the input was read.
  bool dated = false;
  for (time_t t = before; t <= after + 1; ++t) dated = dated || job.find(shown_date(t)) != std::string::npos;
  EXPECT_TRUE(dated) << job.substr(job.find("(Date:"), 30);

  // Apart from its path, title and date, the job is the job of a file holding
  // the same bytes.
  tree.write("stdin", text);
  program_result file = run_program({"-D-", "-TSAME", "-Q", "stdin"}, {.cwd = tree.path()});
  program_result piped = run({"-D-", "-TSAME", "-Q", "-"}, text);
  ASSERT_EQ(file.status, 0);
  ASSERT_EQ(piped.status, 0);
  EXPECT_EQ(without_path_and_date(piped.out), without_path_and_date(file.out));
}

TEST_F(StandardInput, CountsPagesLikeAFile) {
  // 64 lines to a portrait page: 130 lines fill three; 44 to a landscape
  // page: 200 lines fill five.
  std::string lines;
  for (int i = 0; i < 130; ++i) lines += "line\n";
  std::string more = lines;
  for (int i = 130; i < 200; ++i) more += "line\n";
  struct Case {
    arguments args;
    const std::string* input;
    const char* total;
    const char* counts;
  };
  const Case cases[] = {
      {{"-D-", "-"}, &lines, "( of 3) show", "(Lines: 130) show"},
      {{"-D-", "-L", "-"}, &more, "( of 5) show", "(Lines: 200) show"},
  };
  for (const Case& c : cases) {
    program_result r = run(c.args, *c.input);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.total), std::string::npos) << c.total;
    EXPECT_NE(r.out.find(c.counts), std::string::npos) << c.counts;
  }
}

TEST_F(StandardInput, StandsAmongTheFilesWhereItIsNamed) {
  tree.write("a.txt", "alpha\n");
  tree.write("b.txt", "beta\n");
  program_result r = run({"-V", "-D-", "a.txt", "-", "b.txt"}, "from a pipe\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> jobs = whole_jobs(r.out);
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_NE(jobs[0].find("(alpha) show"), std::string::npos);
  EXPECT_NE(jobs[1].find("(from a pipe) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(beta) show"), std::string::npos);
  const std::string& err = r.err;
  EXPECT_NE(err.find("Found stdin\r\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Preparing stdin\r\n---Words: 3   Lines 1   Pages 1  ...Printing\r\n"),
            std::string::npos)
      << err;

  // After "--" a lone "-" is standard input still; -T gives the title.
  program_result titled = run({"-D-", "-TKernel log", "--", "-"}, "x\n");
  ASSERT_EQ(titled.status, 0) << titled.err;
  EXPECT_NE(titled.out.find("moveto (Kernel log) center show"), std::string::npos);
  EXPECT_NE(titled.out.find("(FILE: stdin) show"), std::string::npos);
}

TEST_F(StandardInput, ThroughAPipe) {
  shell_result job = run_shell("cd " + quoted(tree.path()) + " && printf 'line 1\\nline 2\\n' | " +
                               quoted(program_path()) + " -D- -");
  EXPECT_EQ(job.status, 0);
  EXPECT_EQ(job.err, "");
  EXPECT_NE(job.out.find("(line 1) show\r\n"), std::string::npos);
  EXPECT_NE(job.out.find("(line 2) show\r\n"), std::string::npos);
  EXPECT_NE(job.out.find("(Size: 14) show"), std::string::npos);
}

TEST_F(StandardInput, TwentyMegabytesInFlatMemory) {
  std::string line(99, 'x');
  line += '\n';
  std::string big;
  big.reserve(20 * 1024 * 1024);
  while (big.size() < 20 * 1024 * 1024) big += line;
  program_result small = run({"-D/dev/null", "-"}, line);
  program_result huge = run({"-D/dev/null", "-"}, big);
  ASSERT_EQ(small.status, 0) << small.out;
  ASSERT_EQ(huge.status, 0) << huge.out;
  EXPECT_EQ(huge.out, "");
  RecordProperty("peak_rss_kb_one_line", static_cast<int>(small.peak_rss_kb));
  RecordProperty("peak_rss_kb_20MB", static_cast<int>(huge.peak_rss_kb));
  EXPECT_LT(huge.peak_rss_kb - small.peak_rss_kb, 8 * 1024)
      << "one line: " << small.peak_rss_kb << " KiB, 20 MB: " << huge.peak_rss_kb << " KiB";
  // Nothing is left behind in the temporary directory.
  const std::string tmp = tree.make_dir("tmp");
  program_result kept = run_program({"-D/dev/null", "-"},
                                    {.env = {{"TMPDIR", tmp}}, .cwd = tree.path(),
                                     .stdin_path = tree.write("line.txt", line)});
  EXPECT_EQ(kept.status, 0);
  shell_result left = run_shell("ls -A " + quoted(tmp));
  EXPECT_EQ(left.out, "");
}

TEST_F(StandardInput, RefusedInputsEndTheRunBeforeAnythingIsPrinted) {
  struct Case {
    arguments args;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {{"-"}, "", "\r\nStandard input is empty: nothing to print\r\n"},
      {{"-", "-"}, "text\n", "\r\nStandard input (-) can be printed only once\r\n"},
      {{"-", "--", "-"}, "text\n", "\r\nStandard input (-) can be printed only once\r\n"},
      {{"-", "-", "-X"}, "text\n", "\r\nStandard input (-) can be printed only once\r\n"},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    // To a file: the message on standard output, and no file is made.
    arguments to_file = {"-Dout.ps"};
    to_file.insert(to_file.end(), c.args.begin(), c.args.end());
    program_result r = run(to_file, c.input);
    EXPECT_EQ(r.status, 255) << label;
    EXPECT_EQ(r.out, c.message) << label;
    EXPECT_EQ(r.err, "") << label;
    EXPECT_NE(access(tree.at("out.ps").c_str(), F_OK), 0) << label;
    // To standard output: the message on standard error, nothing else.
    arguments piped = {"-D-"};
    piped.insert(piped.end(), c.args.begin(), c.args.end());
    program_result p = run(piped, c.input);
    EXPECT_EQ(p.status, 255) << label;
    EXPECT_EQ(p.out, "") << label;
    EXPECT_EQ(p.err, c.message) << label;
  }
  // In ZVLCMD a lone "-" stays a switch with no letter.
  program_result env = run_program({"-D-"}, {.env = {{"ZVLCMD", "-"}}, .cwd = tree.path()});
  EXPECT_EQ(env.status, 255);
  EXPECT_EQ(env.err, std::string("Switch -\0 not recognized [-]\r\n", 30));
}

TEST_F(StandardInput, TerminalIsRefused) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal can be made here";
  }
  const char* slave = ptsname(master);
  ASSERT_NE(slave, nullptr);
  program_result r = run_program({"-D-", "-"}, {.cwd = tree.path(), .stdin_path = slave});
  close(master);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "\r\nStandard input is a terminal: pipe or redirect the text\r\n");
}

TEST_F(StandardInput, UnreadableInputAndTemporaryDirectory) {
  // A directory as standard input cannot be read.
  program_result dir = run_program({"-D-", "-"}, {.cwd = tree.path(), .stdin_path = tree.path()});
  EXPECT_EQ(dir.status, 255);
  EXPECT_EQ(dir.out, "");
  EXPECT_EQ(dir.err, "\r\nCould not read source file stdin\r\n");

  const std::string missing = tree.at("no-such-dir");
  program_result store = run_program(
      {"-D-", "-"}, {.env = {{"TMPDIR", missing}}, .cwd = tree.path(),
                     .stdin_path = tree.write("in.txt", "text\n")});
  EXPECT_EQ(store.status, 255);
  EXPECT_EQ(store.out, "");
  EXPECT_EQ(store.err, "\r\nCould not store standard input in " + missing + "\r\n");
}

}  // namespace
