// The whole run, driven through the built program: exit statuses with their
// messages, where the argument scan stops, when the output is opened and what
// reaches it, where messages go, and the progress lines of verbose mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

using arguments = std::vector<std::string>;

// Arguments and the one message the run must end with.
struct failing_run {
  // Passed to expect_early_failure, which puts -Dout.ps in front of these, so a case never has to
  // name the output itself.
  arguments args;
  // Compared whole with standard output, the CR LF ending included; messages with an embedded NUL
  // are built with an explicit length so that the NUL is not lost.
  std::string message;
};

// Uses lstat, so a dangling symbolic link still counts as present; the tests use this to prove
// that an output file was never created.
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A working directory with two small sources.
class Main : public ::testing::Test {
 protected:
  // a.txt holds 2 words on 1 line and b.txt 3 words on 3 lines, the counts the verbose progress
  // lines show; sub is a directory, which a file argument must not match.
  void SetUp() override {
    tree.write("a.txt", "hello world\n");
    tree.write("b.txt", "one\ntwo\nthree\n");
    tree.make_dir("sub");
  }

  program_result run(const arguments& args, program_setup setup = {}) {
    // Relative names in the arguments then resolve inside the tree, unless a case gives its own
    // directory.
    if (setup.cwd.empty()) setup.cwd = tree.path();
    return run_program(args, setup);
  }

  // The tree as a DOS directory, as the first entry of an argument shows it.
  std::string dos_dir() const {
    // With the tree at /tmp/t, "C:/tmp/t/" becomes "C:\tmp\t\" and then goes through upper_ascii;
    // Found lines add the argument as typed, Preparing lines the upper-cased name.
    std::string dir = "C:" + tree.path() + "/";
    std::replace(dir.begin(), dir.end(), '/', '\\');
    return upper_ascii(dir);
  }

  std::string output(const std::string& name = "out.ps") const {
    // Tests that need to know whether the file exists at all use exists, because this only returns
    // contents.
    return read_file(tree.at(name));
  }

  // One job for a.txt alone, as a run writes it into a fresh file.
  std::string job_for_a() {
    // A name of its own, so that out.ps, which the tests check, is left untouched.
    const std::string name = "job-a.ps";
    program_result r = run({"-D" + name, "a.txt"});
    EXPECT_EQ(r.status, 0);
    std::string job = output(name);
    // Removed so that a second call starts from a fresh file rather than appending a second job to
    // this one.
    unlink(tree.at(name).c_str());
    return job;
  }

  // Runs with "-Dout.ps" first and expects the run to end with `message` and
  // status 255 before the output is opened.
  void expect_early_failure(const arguments& args, const std::string& message,
                            program_setup setup = {}) {
    arguments all = {"-Dout.ps"};
    all.insert(all.end(), args.begin(), args.end());
    // The printed argument list labels every failure, because many cases share one assertion.
    const std::string label = ::testing::PrintToString(all);
    program_result r = run(all, setup);
    EXPECT_EQ(r.status, 255) << label;
    // The output is a file here, so the message goes to standard output; the -D- cases elsewhere
    // expect it on standard error.
    EXPECT_EQ(r.out, message) << label;
    EXPECT_EQ(r.err, "") << label;
    // The output is opened only after the scan and the range checks, so an early failure must
    // leave no out.ps behind.
    EXPECT_FALSE(exists(tree.at("out.ps"))) << label;
  }

  temp_tree tree;
};

// A source that the file search lists but that cannot be opened for reading:
// the argument that names it and the path the messages show.
struct unreadable_source {
  std::string argument;
  std::string shown;
};

// Returns nullopt when neither method works on this machine, and the calling test then skips.
std::optional<unreadable_source> make_unreadable_source(temp_tree& tree,
                                                        const std::string& dos_dir) {
  // For an ordinary user a mode of 0 is enough; access confirms that reading is really denied
  // before the file is relied on.
  if (geteuid() != 0) {
    const std::string path = tree.write("locked.txt", "secret\n");
    chmod(path.c_str(), 0);
    // The message shows the tree's DOS directory followed by the upper-cased name.
    if (access(path.c_str(), R_OK) != 0) return unreadable_source{"locked.txt", dos_dir + "LOCKED.TXT"};
    return std::nullopt;
  }
  // Permissions do not stop the superuser; a write-only kernel setting does.
  const char* setting = "/proc/sys/vm/compact_memory";
  struct stat st;
  // Only a regular file is usable, since the source must be one that the file search lists.
  if (stat(setting, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  int fd = open(setting, O_RDONLY);
  // If the superuser can open it for reading after all, it cannot serve as the unreadable source.
  if (fd >= 0) {
    close(fd);
    return std::nullopt;
  }
  // The C: prefix makes a DOS-style absolute path; the shown form has backslashes and is
  // upper-cased.
  return unreadable_source{"C:/proc/sys/vm/compact_memory", "C:\\PROC\\SYS\\VM\\COMPACT_MEMORY"};
}

TEST_F(Main, BadSwitchOnTheCommandLineEndsTheRunBeforeTheOutputOpens) {
  // Each message shows '-' plus the character after the prefix, then the whole argument in
  // brackets: /readme.txt is switch r, a lone / gives a NUL (hence the length 30), and --Help is
  // not --help, so it becomes switch '-'. Only the first bad switch is reported, as the -Y, -Z
  // case shows.
  const failing_run cases[] = {
      {{"-X"}, "Switch -X not recognized [-X]\r\n"},
      {{"a.txt", "-x"}, "Switch -x not recognized [-x]\r\n"},
      {{"-L", "/readme.txt", "a.txt"}, "Switch -r not recognized [/readme.txt]\r\n"},
      {{"a.txt", "-Q", "-Y", "-Z"}, "Switch -Y not recognized [-Y]\r\n"},
      {{"/", "a.txt"}, std::string("Switch -\0 not recognized [/]\r\n", 30)},
      {{"---"}, "Switch -- not recognized [---]\r\n"},
      {{"--Help"}, "Switch -- not recognized [--Help]\r\n"},
  };
  for (const failing_run& c : cases) expect_early_failure(c.args, c.message);
}

TEST_F(Main, BadSwitchInZvlcmdEndsTheRun) {
  struct Case {
    std::string zvlcmd;
    std::string message;
  };
  // In ZVLCMD each word is scanned as a switch, so notes.txt is reported as switch o and x, which
  // has one character, as a NUL; the quoted "-MA message" stays one word, and --help and -- have
  // no special meaning there.
  const Case cases[] = {
      {"-L notes.txt", "Switch -o not recognized [notes.txt]\r\n"},
      {"\"-MA message\" -Z", "Switch -Z not recognized [-Z]\r\n"},
      {"--help", "Switch -- not recognized [--help]\r\n"},
      {"--version", "Switch -- not recognized [--version]\r\n"},
      {"-- -L", "Switch -- not recognized [--]\r\n"},
      {"-L x", std::string("Switch -\0 not recognized [x]\r\n", 30)},
  };
  for (const Case& c : cases) {
    // The command line's own bad switch is never reached.
    expect_early_failure({"a.txt", "-X"}, c.message, {.env = {{"ZVLCMD", c.zvlcmd}}});
  }
}

TEST_F(Main, ZvlcmdComesBeforeTheCommandLine) {
  // ZVLCMD's -E0 alone would fail the range check; the command line's -E4 is scanned later and
  // wins, so the run ends with 0 even though no file is named.
  program_result overridden = run({"-E4", "-Dout.ps"}, {.env = {{"ZVLCMD", "-E0"}}});
  EXPECT_EQ(overridden.status, 0);
  EXPECT_EQ(overridden.out, "");

  program_result last = run({"-E0", "-Dout.ps"}, {.env = {{"ZVLCMD", "-E4"}}});
  // Here the command line's -E0 comes last and wins, so the range check fails.
  EXPECT_EQ(last.status, 255);
  EXPECT_EQ(last.out, "Tab width 0 out of range (1-39)\r\n");
}

TEST_F(Main, FileArgumentThatMatchesNothingEndsTheRun) {
  // Any argument that matches nothing ends the run, even after a.txt has matched; forward slashes
  // are shown as backslashes, a directory is no match, and an empty argument yields an empty path
  // in the message.
  const failing_run cases[] = {
      {{"missing.txt"}, "\r\nNo files found in path missing.txt\r\n"},
      {{"a.txt", "*.none"}, "\r\nNo files found in path *.none\r\n"},
      {{"sub/missing.txt", "a.txt"}, "\r\nNo files found in path sub\\missing.txt\r\n"},
      {{"D:\\a.txt"}, "\r\nNo files found in path D:\\a.txt\r\n"},
      {{"sub"}, "\r\nNo files found in path sub\r\n"},
      {{""}, "\r\nNo files found in path \r\n"},
  };
  for (const failing_run& c : cases) expect_early_failure(c.args, c.message);
}

TEST_F(Main, ValuesOutOfRangeEndTheRunBeforeTheOutputOpens) {
  // The values wrap at 16 bits: 65536 is shown as 0 and -1 as 65535. -L lowers the font-size limit
  // to 539 whichever side of -S it stands, so the checks run only after the whole scan.
  const failing_run cases[] = {
      {{"-E0"}, "Tab width 0 out of range (1-39)\r\n"},
      {{"-E40"}, "Tab width 40 out of range (1-39)\r\n"},
      {{"-E65536"}, "Tab width 0 out of range (1-39)\r\n"},
      {{"-E-1"}, "Tab width 65535 out of range (1-39)\r\n"},
      {{"-S0"}, "Font size 0 out of range (1-766)\r\n"},
      {{"-S767"}, "Font size 767 out of range (1-766)\r\n"},
      {{"-S65535"}, "Font size 65535 out of range (1-766)\r\n"},
      {{"-L", "-S540"}, "Font size 540 out of range (1-539)\r\n"},
      {{"-S540", "-L"}, "Font size 540 out of range (1-539)\r\n"},
      // The tab width is checked first, whatever the order of the switches.
      {{"-E0", "-S0"}, "Tab width 0 out of range (1-39)\r\n"},
      {{"-S0", "-E99"}, "Tab width 99 out of range (1-39)\r\n"},
  };
  for (const failing_run& c : cases) {
    // Each case runs both with and without a file, so the check cannot depend on a file having
    // been found.
    for (bool with_file : {true, false}) {
      arguments args = {"-Dnew.ps"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (with_file) args.push_back("a.txt");
      program_result r = run(args);
      EXPECT_EQ(r.status, 255) << c.args[0];
      EXPECT_EQ(r.out, c.message) << c.args[0];
      EXPECT_EQ(r.err, "") << c.args[0];
      // new.ps is a fresh name, so its absence proves that the output was never opened.
      EXPECT_FALSE(exists(tree.at("new.ps"))) << c.args[0];
    }
  }
  // When the jobs would go to standard output, the message goes to standard error.
  program_result to_stdout = run({"-D-", "-E0", "a.txt"});
  EXPECT_EQ(to_stdout.status, 255);
  EXPECT_EQ(to_stdout.out, "");
  EXPECT_EQ(to_stdout.err, "Tab width 0 out of range (1-39)\r\n");
}

TEST_F(Main, ValuesAtTheEndsOfTheirRangesPrint) {
  const arguments cases[] = {
      {"-E1"}, {"-E39"}, {"-S1"}, {"-S766"}, {"-L", "-S539"}, {"-L", "-S1"},
  };
  for (const arguments& c : cases) {
    arguments args = {"-Dnew.ps"};
    args.insert(args.end(), c.begin(), c.end());
    args.push_back("a.txt");
    program_result r = run(args);
    EXPECT_EQ(r.status, 0) << c.back();
    EXPECT_EQ(r.out, "") << c.back();
    const std::string job = output("new.ps");
    // rfind from position 0 is a starts-with test; together with the count below it shows one
    // complete job per run.
    EXPECT_EQ(job.rfind("%!PS", 0), 0u) << c.back();
    EXPECT_EQ(count_of(job, "\x04"), 1u) << c.back();
    unlink(tree.at("new.ps").c_str());
  }
}

TEST_F(Main, OutputThatCannotBeOpenedIsReportedAtTheFirstFile) {
  // The cases need the printer names to fail to open; a machine with these ports could open them.
  if (exists("/dev/lp0") || exists("/dev/lp1")) GTEST_SKIP() << "this machine has printer ports";
  struct Case {
    arguments switches;
    std::string name;  // as the message shows it
  };
  const Case cases[] = {
      {{}, "LPT1"},  // the default output
      {{"-D1"}, "LPT1"},
      {{"-D0"}, "LPT0"},
      {{"-D2"}, "LPT2"},
      {{"-Dlpt2"}, "lpt2"},
      {{"-DLpT1"}, "LpT1"},
      {{"-Dsub"}, "sub"},
      {{"-DD:\\out.ps"}, "D:\\out.ps"},
      {{"-Dd:out.ps"}, "d:out.ps"},
      {{"-Dnodir/out.ps"}, "nodir/out.ps"},
  };
  for (const Case& c : cases) {
    const std::string label = c.switches.empty() ? "default" : c.switches[0];
    arguments args = c.switches;
    args.push_back("a.txt");
    program_result r = run(args);
    // Status 254 marks an output failure, as opposed to 255 for the failures found during the
    // scan.
    EXPECT_EQ(r.status, 254) << label;
    EXPECT_EQ(r.out, "Can't open output device " + c.name + "\r\n") << label;
    EXPECT_EQ(r.err, "") << label;

    // The file-list lines come first; no file is prepared.
    args.insert(args.begin(), "-V");
    program_result verbose = run(args);
    EXPECT_EQ(verbose.status, 254) << label;
    EXPECT_EQ(verbose.out, "Can't open output device " + c.name + "\r\n") << label;
    // The file list is built first, so its Found line comes before the open fails; no Preparing
    // line follows.
    EXPECT_EQ(verbose.err, "Found " + dos_dir() + "a.txt\r\n") << label;

    // With no file to print the failure is never reported.
    arguments switches = c.switches;
    switches.push_back("-L");
    // With no file to print the output is never opened, so even an unopenable port still ends the
    // run with status 0.
    program_result switches_only = run(switches);
    EXPECT_EQ(switches_only.status, 0) << label;
    EXPECT_EQ(switches_only.out, "") << label;
    EXPECT_EQ(switches_only.err, "") << label;
  }
  // Printer ports are never created, neither as devices nor as files.
  EXPECT_FALSE(exists("/dev/lp0"));
  EXPECT_FALSE(exists("/dev/lp1"));
  // None of the names from the cases may appear as a plain file in the working directory.
  for (const char* name : {"LPT0", "LPT1", "LPT2", "lpt2", "LpT1", "out.ps"}) {
    EXPECT_FALSE(exists(tree.at(name))) << name;
  }
}

TEST_F(Main, SwitchesOnlyCreateAnEmptyOutput) {
  // A name that can be opened is created even when there is nothing to print, and stays empty.
  program_result r = run({"-Dnew.ps", "-L"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(exists(tree.at("new.ps")));
  EXPECT_EQ(output("new.ps"), "");

  program_result verbose = run({"-V", "-Dother.ps"});
  EXPECT_EQ(verbose.status, 0);
  EXPECT_EQ(verbose.out, "");
  // Verbose mode reports completion even when no file was printed.
  EXPECT_EQ(verbose.err, "Printing complete\r\n");
  EXPECT_TRUE(exists(tree.at("other.ps")));

  program_result to_stdout = run({"-D-", "-V"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.out, "");
  EXPECT_EQ(to_stdout.err, "Printing complete\r\n");
}

TEST_F(Main, ScanStopsAtPipeOrRedirection) {
  struct Case {
    arguments rest;
    size_t jobs;
  };
  // An argument that starts with |, < or > ends the scan, so whatever follows it, missing files
  // and bad switches included, is ignored; the jobs are counted by their end-of-job bytes, and a
  // leading ">" leaves zero jobs.
  const Case cases[] = {
      {{"a.txt", "|", "missing.txt", "-X"}, 1},
      {{"a.txt", "|more"}, 1},
      {{"a.txt", "<in.txt", "b.txt"}, 1},
      {{"a.txt", ">x", "b.txt"}, 1},
      {{">", "a.txt", "--help"}, 0},
      {{"a.txt", "b.txt", ">>log"}, 2},
  };
  for (const Case& c : cases) {
    arguments args = {"-Dout.ps"};
    args.insert(args.end(), c.rest.begin(), c.rest.end());
    program_result r = run(args);
    EXPECT_EQ(r.status, 0) << c.rest[1];
    EXPECT_EQ(r.out, "") << c.rest[1];
    EXPECT_EQ(count_of(output(), "\x04"), c.jobs) << c.rest[1];
    unlink(tree.at("out.ps").c_str());
  }
  // The program performs no redirection itself; neither x nor >x is created.
  EXPECT_FALSE(exists(tree.at("x")));
  EXPECT_FALSE(exists(tree.at(">x")));
}

TEST_F(Main, DoubleDashMakesEveryLaterArgumentAFile) {
  tree.write("-x", "dash\n");
  tree.write("|y", "bar\n");
  tree.write("--help", "help\n");
  // Only the first -- ends the switches; the trailing -- is taken as a file name and matches
  // nothing.
  program_result r = run({"-Dout.ps", "--", "-x", "|y", "--help", "--"}, {});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "\r\nNo files found in path --\r\n");

  program_result ok = run({"-Dout.ps", "--", "-x", "|y", "--help", "a.txt"});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, "");
  const std::string jobs = output();
  EXPECT_EQ(count_of(jobs, "\x04"), 4u);
  // The C++ literal gives two backslashes, which is an escaped backslash in a PostScript string,
  // ahead of the upper-cased name, so each find lands on that file's path in its job.
  const size_t dash = jobs.find("\\\\-X");
  const size_t bar = jobs.find("\\\\|Y");
  const size_t help = jobs.find("\\\\--HELP");
  const size_t a = jobs.find("\\\\A.TXT");
  EXPECT_TRUE(dash < bar && bar < help && help < a) << "jobs in argument order";
  unlink(tree.at("out.ps").c_str());

  // After -- the argument -V is a file name, not verbose mode, so no progress line reaches
  // standard error.
  program_result switch_after = run({"-Dout.ps", "--", "-V"});
  EXPECT_EQ(switch_after.status, 255);
  EXPECT_EQ(switch_after.out, "\r\nNo files found in path -V\r\n");
  EXPECT_EQ(switch_after.err, "");
  EXPECT_FALSE(exists(tree.at("out.ps")));
}

TEST_F(Main, HelpAndVersionActWhereTheScanMeetsThem) {
  // The usage screen comes from a run with no arguments at all.
  const std::string usage = run_program({}).out;
  ASSERT_EQ(usage.rfind("ZORVEL version 2.2 \r\n", 0), 0u);
  // --help adds this host's switches to the usage screen.
  const std::string full_help = run_program({"--help"}).out;
  ASSERT_EQ(full_help.rfind(usage, 0), 0u);
  ASSERT_GT(full_help.size(), usage.size());
  const std::string version = "ZORVEL version 2.2\r\n";
  struct Case {
    arguments args;
    int status;
    std::string out;
  };
  // Help and version act at the point where the scan meets them: a missing file or a bad switch
  // before them still fails, arguments after them are never checked, range checks never run, and
  // after a pipe argument --help is not seen at all.
  const Case cases[] = {
      {{"--help", "-X"}, 0, full_help},
      {{"-X", "--help"}, 255, "Switch -X not recognized [-X]\r\n"},
      {{"missing.txt", "--version"}, 255, "\r\nNo files found in path missing.txt\r\n"},
      {{"a.txt", "--version", "missing.txt"}, 0, version},
      {{"-E0", "--version"}, 0, version},  // before the ranges are checked
      {{"--version", "--help"}, 0, version},
      {{"a.txt", "--help"}, 0, full_help},
      {{"|", "--help"}, 0, ""},
  };
  for (const Case& c : cases) {
    arguments args = {"-Dout.ps"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    program_result r = run(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, "") << c.args[0] << " " << c.args[1];
    // The output is opened only by a run that gets past the scan.
    EXPECT_EQ(exists(tree.at("out.ps")), c.args[0] == "|") << c.args[0] << " " << c.args[1];
    unlink(tree.at("out.ps").c_str());
  }
  // On the default output, with no port to open, help still ends well.
  program_result help = run({"a.txt", "--help"});
  // Help ends the run before the default printer port would be opened.
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, full_help);
}

TEST_F(Main, JobsAreAppendedToAnExistingOutput) {
  const std::string job = job_for_a();
  ASSERT_EQ(job.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
  ASSERT_EQ(job.back(), '\x04');
  tree.write("out.ps", "OLD\r\n");
  program_result first = run({"-Dout.ps", "a.txt"});
  program_result second = run({"-Dout.ps", "a.txt"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(second.status, 0);
  // The existing contents are kept, and each run appends one whole job.
  EXPECT_TRUE(output() == "OLD\r\n" + job + job);

  // A DOS path names the same file.
  program_result dos = run({"-D" + dos_dir() + "OUT.PS", "a.txt"});
  EXPECT_EQ(dos.status, 0);
  // The upper-cased DOS path finds the existing out.ps, so no OUT.PS is created beside it.
  EXPECT_TRUE(output() == "OLD\r\n" + job + job + job);
  EXPECT_FALSE(exists(tree.at("OUT.PS")));
}

TEST_F(Main, StandardOutputTakesTheJobs) {
  const std::string job = job_for_a();
  // An empty value, a value starting with '-', and the lower-case /d switch all send the jobs to
  // standard output.
  for (const char* d : {"-D-", "-D", "-D-x", "/d-"}) {
    program_result r = run({d, "a.txt"});
    EXPECT_EQ(r.status, 0) << d;
    EXPECT_TRUE(r.out == job) << d;
    EXPECT_EQ(r.err, "") << d;
  }
}

TEST_F(Main, SecondSourceThatCannotBeOpenedEndsTheRunAfterTheFirstJob) {
  std::optional<unreadable_source> locked = make_unreadable_source(tree, dos_dir());
  if (!locked) GTEST_SKIP() << "no unreadable regular file can be made here";
  const std::string job = job_for_a();

  program_result r = run({"-Dout.ps", "a.txt", locked->argument, "b.txt"});
  EXPECT_EQ(r.status, 255);
  // The message starts with CR LF, like the No files found message.
  EXPECT_EQ(r.out, "\r\nCould not open source file " + locked->shown + "\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(output() == job) << "the first job is complete, nothing of the second";

  // With the jobs on standard output, the message goes to standard error.
  program_result piped = run({"-D-", "a.txt", locked->argument});
  EXPECT_EQ(piped.status, 255);
  EXPECT_TRUE(piped.out == job);
  EXPECT_EQ(piped.err, "\r\nCould not open source file " + locked->shown + "\r\n");

  program_result first = run({"-Dfirst.ps", locked->argument, "a.txt"});
  EXPECT_EQ(first.status, 255);
  EXPECT_EQ(first.out, "\r\nCould not open source file " + locked->shown + "\r\n");
  // The unreadable first source ends the run after the output has been opened, so first.ps is left
  // empty.
  EXPECT_EQ(output("first.ps"), "");
}

TEST_F(Main, SourceThatFailsWhileReadGetsItsJobClosedAndEndsTheRun) {
  // Reading a process's memory file at offset 0 fails: nothing is mapped there.
  int probe = open("/proc/self/mem", O_RDONLY);
  // The probe reads this test process's own memory file; the program reading its own is expected
  // to fail the same way.
  char byte;
  const bool fails = probe >= 0 && read(probe, &byte, 1) < 0;
  if (probe >= 0) close(probe);
  if (!fails) GTEST_SKIP() << "no regular file here fails while it is read";
  const std::string job = job_for_a();
  const std::string message = "\r\nCould not read source file C:\\PROC\\SELF\\MEM\r\n";

  program_result r = run({"-Dout.ps", "a.txt", "C:/proc/self/mem", "b.txt"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, message);
  const std::string jobs = output();
  EXPECT_EQ(jobs.compare(0, job.size(), job), 0) << "the first job comes whole";
  // The failing source's job was begun, so it is closed with the end-of-job byte before the run
  // ends.
  EXPECT_EQ(count_of(jobs, "\x04"), 2u) << "the failing source's job is closed, b.txt never starts";
  EXPECT_EQ(jobs.back(), '\x04');

  program_result piped = run({"-D-", "a.txt", "C:/proc/self/mem"});
  EXPECT_EQ(piped.status, 255);
  EXPECT_EQ(piped.err, message);
  EXPECT_EQ(count_of(piped.out, "\x04"), 2u);
}

TEST_F(Main, TitleIsEachFilesNameUnlessASwitchGivesOne) {
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH.txt";
  tree.write(long_name, "long\n");
  program_result r = run({"-Dout.ps", "a.txt", long_name, "b.txt"});
  ASSERT_EQ(r.status, 0);
  const std::string names = output();
  const size_t a = names.find("(a.txt) center show");
  // The 48-character name is cut to its first 39 characters: 26 letters, 10 digits and "ABC".
  const size_t cut = names.find("(abcdefghijklmnopqrstuvwxyz0123456789ABC) center show");
  const size_t b = names.find("(b.txt) center show");
  EXPECT_TRUE(a != std::string::npos && cut != std::string::npos && b != std::string::npos);
  EXPECT_TRUE(a < cut && cut < b);
  unlink(tree.at("out.ps").c_str());

  program_result titled = run({"-Dout.ps", "-TQuarterly", "a.txt", "b.txt"});
  ASSERT_EQ(titled.status, 0);
  // -T gives one title to every job, replacing each file's name.
  EXPECT_EQ(count_of(output(), "(Quarterly) center show"), 2u);
  EXPECT_EQ(count_of(output(), "(a.txt) center show"), 0u);
}

TEST_F(Main, OutputThatCannotBeWrittenEndsTheRunWithStatus254) {
  // Every write to /dev/full fails, so the failure appears only once the first job is written.
  program_result r = run({"-D/dev/full", "a.txt", "b.txt"});
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't write output device /dev/full\r\n");
  EXPECT_EQ(r.err, "");

  // The run ends after the first job; it never reports completion.
  program_result verbose = run({"-V", "-DC:\\dev\\full", "a.txt", "b.txt"});
  EXPECT_EQ(verbose.status, 254);
  EXPECT_EQ(verbose.out, "Can't write output device C:\\dev\\full\r\n");
  EXPECT_EQ(verbose.err, "Found " + dos_dir() + "a.txt\r\n"
                         "Found " + dos_dir() + "b.txt\r\n"
                         "Preparing " + dos_dir() + "A.TXT\r\n"
                         "---Words: 2   Lines 1   Pages 1  ...Printing\r\n");

  // Nothing to write, nothing to fail.
  program_result switches_only = run({"-D/dev/full", "-L"});
  EXPECT_EQ(switches_only.status, 0);
  EXPECT_EQ(switches_only.out, "");
}

TEST_F(Main, StandardOutputThatCannotBeWrittenIsReportedOnStandardError) {
  // Goes through a shell so that standard output can be /dev/full; the three variables are unset
  // so that none of them reaches the run.
  const std::string command = "cd '" + tree.path() + "' && env -u ZVLCMD -u ZVLTITLE -u LOGNAME '" +
                              program_path() + "' -D- a.txt >/dev/full 2>err.txt";
  int wstatus = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 254);
  // The message names the output "stdout" and goes to standard error.
  EXPECT_EQ(output("err.txt"), "Can't write output device stdout\r\n");
}

TEST_F(Main, VerboseModeShowsProgressLines) {
  const std::string dir = dos_dir();
  struct Case {
    arguments args;
    std::string err;
  };
  const Case cases[] = {
      {{"-V", "a.txt", "b.txt"},
       "Found " + dir + "a.txt\r\n"
       "Found " + dir + "b.txt\r\n"
       "Preparing " + dir + "A.TXT\r\n"
       "---Words: 2   Lines 1   Pages 1  ...Printing\r\n"
       "Preparing " + dir + "B.TXT\r\n"
       "---Words: 3   Lines 3   Pages 1  ...Printing\r\n"
       "Printing complete\r\n"},
      // -V acts from where it stands: no file-list line for a.txt.
      {{"a.txt", "/v", "b.txt"},
       "Found " + dir + "b.txt\r\n"
       "Preparing " + dir + "A.TXT\r\n"
       "---Words: 2   Lines 1   Pages 1  ...Printing\r\n"
       "Preparing " + dir + "B.TXT\r\n"
       "---Words: 3   Lines 3   Pages 1  ...Printing\r\n"
       "Printing complete\r\n"},
      // Quick mode counts nothing and shows no counts.
      {{"a.txt", "-Q", "-V"},
       "Preparing " + dir + "A.TXT\r\n"
       "...Printing\r\n"
       "Printing complete\r\n"},
  };
  for (const Case& c : cases) {
    arguments args = {"-Dout.ps"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    program_result r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    unlink(tree.at("out.ps").c_str());
  }

  // With the jobs on standard output the progress lines stay on standard error.
  program_result piped = run({"-D-", "-V", "-Q", "a.txt"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "Found " + dir + "a.txt\r\n"
                       "Preparing " + dir + "A.TXT\r\n"
                       "...Printing\r\n"
                       "Printing complete\r\n");
  EXPECT_EQ(piped.out.rfind("%!PS", 0), 0u);
}

}  // namespace
