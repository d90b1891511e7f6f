// Where messages go, through the built program: when the jobs go to standard
// output (the last -D or -P of ZVLCMD and the command line is -D- or -D),
// nothing but jobs may reach it; every message goes to standard error, those
// written before the argument scan ends included.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/job_text.h"
#include "support/program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

using arguments = std::vector<std::string>;

// Nothing but whole PostScript jobs (or nothing at all).
void expect_only_jobs(const std::string& out, const std::string& label) {
  for (const std::string& job : split_jobs(out)) {
    EXPECT_EQ(job.rfind("%!PS-Adobe-", 0), 0u) << label;
  }
  EXPECT_TRUE(out.empty() || out.back() == '\x04') << label;
}

class MessageStream : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("a.txt", "hello\n");
    tree.make_dir("sub");
  }
  program_result run(const arguments& args, program_setup setup = {}) {
    setup.cwd = tree.path();
    return run_program(args, setup);
  }
  temp_tree tree;
};

TEST_F(MessageStream, EveryFailureGoesToStandardErrorWhenJobsGoToStandardOutput) {
  struct Case {
    arguments args;
    std::string message;
    int status;
  };
  const Case cases[] = {
      {{"-D-", "-X", "a.txt"}, "Switch -X not recognized [-X]\r\n", 255},
      // The last -D counts, even when the scan ends before it.
      {{"-X", "-D-", "a.txt"}, "Switch -X not recognized [-X]\r\n", 255},
      {{"-Dout.ps", "-Y", "-D"}, "Switch -Y not recognized [-Y]\r\n", 255},
      {{"-D-", "missing.txt"}, "\r\nNo files found in path missing.txt\r\n", 255},
      {{"missing.txt", "-D-x"}, "\r\nNo files found in path missing.txt\r\n", 255},
      {{"-D-", "sub"}, "\r\nNo files found in path sub\r\n", 255},
      {{"-D-", "-E0", "a.txt"}, "Tab width 0 out of range (1-39)\r\n", 255},
      {{"-D-", "-S900", "a.txt"}, "Font size 900 out of range (1-766)\r\n", 255},
      {{"-D-", "-", "-"}, "\r\nStandard input (-) can be printed only once\r\n", 255},
      {{"-D-", "-"}, "\r\nStandard input is empty: nothing to print\r\n", 255},
      {{"-Pq", "-D-", "a.txt", "-Z"}, "Switch -Z not recognized [-Z]\r\n", 255},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    program_result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << label;
    EXPECT_EQ(r.out, "") << label;
    EXPECT_EQ(r.err, c.message) << label;
  }

  // From ZVLCMD too, when the command line does not override it.
  program_result env = run({"-Q", "-X", "a.txt"}, {.env = {{"ZVLCMD", "-D-"}}});
  EXPECT_EQ(env.status, 255);
  EXPECT_EQ(env.out, "");
  EXPECT_EQ(env.err, "Switch -X not recognized [-X]\r\n");
}

TEST_F(MessageStream, OtherOutputsKeepMessagesOnStandardOutput) {
  struct Case {
    arguments args;
    program_setup setup;
  };
  const Case cases[] = {
      {{"-D-", "-X", "-Dout.ps"}, {}},
      {{"-D-", "-X", "-Pq"}, {}},
      {{"-X"}, {.env = {{"ZVLCMD", "-D- -Dout.ps"}}}},
      {{"-X", "-Dout.ps"}, {.env = {{"ZVLCMD", "-D-"}}}},
      // After "--" nothing is a switch, so "-D-" there is a file name.
      {{"-X", "--", "-D-"}, {}},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    program_result r = run(c.args, c.setup);
    EXPECT_EQ(r.status, 255) << label;
    EXPECT_EQ(r.out, "Switch -X not recognized [-X]\r\n") << label;
    EXPECT_EQ(r.err, "") << label;
  }
}

TEST_F(MessageStream, JobsBeforeAFailureStayWholeAndAlone) {
  // A range check fails before any job; an output that fails fails after one.
  program_result r = run({"-D-", "a.txt", "a.txt", "-E99"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Tab width 99 out of range (1-39)\r\n");

  shell_result full = run_shell("cd " + quoted(tree.path()) + " && " + quoted(program_path()) +
                                " -D- a.txt a.txt >/dev/full");
  EXPECT_EQ(full.status, 254);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, "Can't write output device stdout\r\n");

  program_result ok = run({"-D-", "-V", "a.txt", "a.txt"});
  EXPECT_EQ(ok.status, 0);
  expect_only_jobs(ok.out, "two jobs");
  EXPECT_EQ(split_jobs(ok.out).size(), 2u);
}

TEST_F(MessageStream, HelpAndVersionStayOnStandardOutput) {
  for (const char* request : {"--help", "--version"}) {
    program_result r = run({"-D-", request});
    EXPECT_EQ(r.status, 0) << request;
    EXPECT_EQ(r.out.rfind("ZORVEL version 2.2", 0), 0u) << request;
    EXPECT_EQ(r.err, "") << request;
  }
}

}  // namespace
