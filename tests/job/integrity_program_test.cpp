// Output integrity, driven through the built program: runs that append to one
// file at the same time leave only whole jobs in it; a run interrupted by a
// signal, a file-size limit or a full disk leaves the file as it was, plus the
// jobs it completed; an interrupted job on a pipe is closed with the
// end-of-job byte; closed standard descriptors never let a message into the
// output; a run out of memory says so.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/dos_names.h"
#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/running_program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

// A source of `lines` lines of 999 printable bytes each, different for each
// `seed`. Long lines make many bytes on few pages, which Ghostscript renders
// quickly.
std::string long_lines(int lines, int seed) {
  std::string line;
  for (int i = 0; i < 999; ++i) line += static_cast<char>('A' + (i * 7 + seed) % 26);
  line += '\n';
  std::string text;
  text.reserve(static_cast<size_t>(lines) * line.size());
  for (int i = 0; i < lines; ++i) text += line;
  return text;
}

// The jobs a run writes into a fresh file.
std::string jobs_alone(temp_tree& tree, const std::vector<std::string>& sources) {
  std::vector<std::string> args = {"-Dalone.ps"};
  args.insert(args.end(), sources.begin(), sources.end());
  program_result r = run_program(args, {.cwd = tree.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string jobs = read_file(tree.at("alone.ps"));
  unlink(tree.at("alone.ps").c_str());
  return jobs;
}

off_t size_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

TEST(OutputIntegrity, RunsAppendingToOneFileAtOnceLeaveOnlyWholeJobs) {
  // Four processes, each printing its source three times into one file, all
  // at once; the jobs are 2 to 20 MB.
  temp_tree tree;
  const int lines[] = {1800, 7200, 12600, 18000};
  std::vector<std::string> alone;
  for (int p = 0; p < 4; ++p) {
    const std::string name = "source-" + std::to_string(p) + ".txt";
    tree.write(name, long_lines(lines[p], p));
    alone.push_back(jobs_alone(tree, {name}));
    ASSERT_EQ(count_of(alone.back(), "\x04"), 1u);
  }
  const shell_result runs =
      run_shell("cd " + quoted(tree.path()) + " && for p in 0 1 2 3; do (for i in 1 2 3; do " +
                "env -u ZVLCMD -u ZVLTITLE -u LOGNAME " + quoted(program_path()) +
                " -Dshared.ps source-$p.txt || echo \"run $p.$i: status $?\"; done) & done; wait");
  EXPECT_EQ(runs.out, "");
  EXPECT_EQ(runs.err, "");

  const std::string shared = read_file(tree.at("shared.ps"));
  int made[4] = {};
  size_t at = 0;
  int jobs = 0;
  while (at < shared.size()) {
    const size_t end = shared.find('\x04', at);
    ASSERT_NE(end, std::string::npos) << "bytes after the last job";
    const std::string_view job(shared.data() + at, end + 1 - at);
    int which = -1;
    for (int p = 0; p < 4; ++p) {
      if (job == alone[p]) which = p;
    }
    ASSERT_NE(which, -1) << "job " << jobs << " is no job made alone";
    ++made[which];
    ++jobs;
    at = end + 1;
  }
  for (int p = 0; p < 4; ++p) EXPECT_EQ(made[p], 3) << "source " << p;

  // Every job in the file is one of these, byte for byte.
  if (!ghostscript_available()) return;
  std::vector<std::string> paths;
  for (int p = 0; p < 4; ++p) {
    paths.push_back(tree.write("render-" + std::to_string(p) + ".ps", alone[p]));
  }
  const std::vector<int> pages = pages_per_job(tree.path(), paths);
  ASSERT_EQ(pages.size(), 4u);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(pages[p], static_cast<int>(count_of(alone[p], "showpage"))) << "source " << p;
  }
}

// Sources for interrupted runs: two large, one small.
class Interrupted : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("large-1.txt", long_lines(3000, 1));
    tree.write("large-2.txt", long_lines(3000, 2));
    tree.write("small.txt", "the job after\n");
    large_jobs = {jobs_alone(tree, {"large-1.txt"}), jobs_alone(tree, {"large-2.txt"})};
    small_job = jobs_alone(tree, {"small.txt"});
    // The file before the run: a job and a line that is no job at all.
    before = small_job + "%% kept as it was\r\n";
  }

  // Prints small.txt after the run: the file must be `expected` plus its job.
  void expect_next_job_follows(const std::string& expected, const std::string& label) {
    program_result next = run_program({"-Dout.ps", "small.txt"}, {.cwd = tree.path()});
    EXPECT_EQ(next.status, 0) << label;
    const std::string after = read_file(tree.at("out.ps"));
    EXPECT_TRUE(after == expected + small_job) << label;
    finals.insert(after);
  }

  // Renders each distinct file the cases left, one after another: the job
  // after an interrupted run prints.
  void expect_files_render() {
    if (!ghostscript_available()) return;
    std::vector<std::string> paths;
    for (const std::string& content : finals) {
      paths.push_back(tree.write("final-" + std::to_string(paths.size()) + ".ps", content));
    }
    const std::vector<int> pages = pages_per_job(tree.path(), paths);
    ASSERT_EQ(pages.size(), paths.size());
    size_t i = 0;
    for (const std::string& content : finals) {
      EXPECT_EQ(pages[i++], static_cast<int>(count_of(content, "showpage")));
    }
  }

  temp_tree tree;
  std::vector<std::string> large_jobs;
  std::string small_job;
  std::string before;
  std::set<std::string> finals;
};

TEST_F(Interrupted, BySignalLeavesTheFileAsBeforePlusTheJobsItCompleted) {
  // Where to stop the run: once this many bytes of its two jobs are written.
  const size_t first = large_jobs[0].size();
  const size_t both = first + large_jobs[1].size();
  struct Case {
    int signal;
    size_t written;
    const char* where;
  };
  const Case cases[] = {
      {SIGINT, 1, "first bytes"},
      {SIGTERM, 1, "first bytes"},
      {SIGHUP, 1, "first bytes"},
      {SIGINT, first / 2, "middle of the first job"},
      {SIGTERM, first / 2, "middle of the first job"},
      {SIGHUP, first / 2, "middle of the first job"},
      {SIGINT, first, "first job done"},
      {SIGTERM, first + (both - first) / 2, "second job"},
      {SIGHUP, first + (both - first) * 7 / 8, "late in the second job"},
  };
  int stopped_inside_a_job = 0;
  for (const Case& c : cases) {
    const std::string label = std::string(strsignal(c.signal)) + ", " + c.where;
    write_file(tree.at("out.ps"), before);
    running_program run({"-Dout.ps", "large-1.txt", "large-2.txt"}, {.cwd = tree.path()});
    // Stopped where the file has grown far enough; what stands there decides
    // what must be kept.
    while (size_of(tree.at("out.ps")) < static_cast<off_t>(before.size() + c.written) &&
           !run.has_ended()) {
      usleep(100);
    }
    const bool stopped = run.stop();
    const size_t written = static_cast<size_t>(size_of(tree.at("out.ps"))) - before.size();
    // The jobs written whole when the run stood still; a busy machine may let
    // the run end before the test can stop it.
    const size_t whole = !stopped || written >= both ? 2 : written >= first ? 1 : 0;
    std::string expected = before;
    for (size_t i = 0; i < whole; ++i) expected += large_jobs[i];
    // Stopped right after a job's last byte, the run may not have released
    // the job yet: the signal takes it back then.
    std::string released_not_yet = before;
    const bool at_a_job_end = stopped && (written == first || written == both);
    if (at_a_job_end) {
      for (size_t i = 0; i + 1 < whole; ++i) released_not_yet += large_jobs[i];
    }
    if (stopped && !at_a_job_end && written != 0) ++stopped_inside_a_job;
    run.send(c.signal);
    run.resume();
    program_ending end = run.finish();
    EXPECT_EQ(end.signal, stopped ? c.signal : 0) << label;
    EXPECT_EQ(end.out, "") << label;
    EXPECT_EQ(end.err, "") << label;
    const std::string after = read_file(tree.at("out.ps"));
    EXPECT_TRUE(after == expected || (at_a_job_end && after == released_not_yet))
        << label << ": " << written << " bytes written when stopped";
    if (after != expected) expected = released_not_yet;
    expect_next_job_follows(expected, label);
  }
  EXPECT_GT(stopped_inside_a_job, 0) << "no case stopped the run inside a job";
  expect_files_render();
}

TEST_F(Interrupted, ByAFileSizeLimitIsAWriteFailure) {
  write_file(tree.at("out.ps"), before);
  running_program run({"-Dout.ps", "small.txt", "large-1.txt", "small.txt"},
                      {.cwd = tree.path(), .file_size_limit = before.size() + 1000000});
  program_ending end = run.finish();
  EXPECT_EQ(end.status, 254);
  EXPECT_EQ(end.out, "Can't write output device out.ps\r\n");
  EXPECT_EQ(end.err, "");
  const std::string expected = before + small_job;
  EXPECT_TRUE(read_file(tree.at("out.ps")) == expected) << "the large job is taken back";
  expect_next_job_follows(expected, "file-size limit");
  expect_files_render();
}

TEST_F(Interrupted, ByAFullDiskIsAWriteFailure) {
  // A small file system of its own, in a mount namespace of its own, so that
  // the machine's mounts stay as they are.
  const std::string in_namespace = "unshare --mount --propagation private";
  if (run_shell(in_namespace + " true").status != 0) {
    GTEST_SKIP() << "no mount namespace can be made here";
  }
  write_file(tree.at("before.ps"), before);
  tree.make_dir("disk");
  const std::string zorvel = "env -u ZVLCMD -u ZVLTITLE -u LOGNAME " + quoted(program_path());
  const std::string script =
      "set -e; mount -t tmpfs -o size=1m zorvel-test disk; cp before.ps disk/out.ps; "
      "status=0; " +
      zorvel +
      " -Ddisk/out.ps small.txt large-1.txt >said 2>&1 || status=$?; "
      "echo $status >status; cp disk/out.ps after.ps; " +
      zorvel + " -Ddisk/out.ps small.txt; cp disk/out.ps next.ps";
  const shell_result r =
      run_shell("cd " + quoted(tree.path()) + " && " + in_namespace + " sh -c " + quoted(script));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_file(tree.at("status")), "254\n");
  EXPECT_EQ(read_file(tree.at("said")), "Can't write output device disk/out.ps\r\n");
  const std::string expected = before + small_job;
  EXPECT_TRUE(read_file(tree.at("after.ps")) == expected) << "the large job is taken back";
  EXPECT_TRUE(read_file(tree.at("next.ps")) == expected + small_job);
}

TEST_F(Interrupted, JobOnAPipeIsClosedWithTheEndOfJobByte) {
  struct Case {
    int signal;
    bool standard_output;
  };
  const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},
                        {SIGINT, true},  {SIGTERM, true},  {SIGHUP, true}};
  for (const Case& c : cases) {
    const std::string label =
        std::string(strsignal(c.signal)) + (c.standard_output ? ", standard output" : ", -D FIFO");
    const std::string fifo = tree.at("fifo");
    launch_setup setup = {.cwd = tree.path()};
    if (c.standard_output) setup.stdout_path = fifo;
    paced_run r =
        run_paced({c.standard_output ? "-D-" : "-Dfifo", "small.txt", "large-1.txt"}, setup, fifo,
                  next_job_has_begun, [&](running_program& program) { program.send(c.signal); });
    EXPECT_EQ(r.ending.signal, c.signal) << label;
    const std::string& received = r.through_fifo;
    ASSERT_TRUE(starts_with(received, small_job)) << label;
    const std::string rest = received.substr(small_job.size());
    EXPECT_LT(rest.size(), large_jobs[0].size()) << label;
    EXPECT_TRUE(starts_with(large_jobs[0], rest.substr(0, rest.size() - 3))) << label;
    EXPECT_EQ(rest.substr(rest.size() - 3), "\r\n\x04") << label;
    EXPECT_EQ(count_of(rest, "\x04"), 1u) << label;
    unlink(fifo.c_str());
  }
}

TEST_F(Interrupted, ClosedStandardDescriptorsNeverTakeTheOutputsPlace) {
  // With -V the progress lines go to standard error; the source cut under its
  // job (the jobs go through a FIFO, which holds the run meanwhile) ends the run
  // with a message on standard output, after the output has opened.
  const std::string preparing = "Preparing " + shown_path_of(tree.at("large-1.txt")) + "\r\n";
  const std::string message =
      "\r\nCould not read source file " + shown_path_of(tree.at("large-1.txt")) + "\r\n";
  struct Case {
    const char* name;
    launch_setup closed;
    std::string out;  // what reaches the descriptors still open
    bool err;
  };
  const Case cases[] = {
      {"standard input", {.close_stdin = true}, message, true},
      {"standard output", {.close_stdout = true}, "", true},
      {"standard error", {.close_stderr = true}, message, false},
      {"all three", {.close_stdin = true, .close_stdout = true, .close_stderr = true}, "", false},
  };
  for (const Case& c : cases) {
    write_file(tree.at("large-1.txt"), long_lines(3000, 1));
    launch_setup setup = c.closed;
    setup.cwd = tree.path();
    paced_run r = run_paced({"-Djobs", "small.txt", "large-1.txt", "small.txt", "-V"}, setup,
                            tree.at("jobs"), next_job_has_begun, [&](running_program&) {
                              ASSERT_EQ(truncate(tree.at("large-1.txt").c_str(), 0), 0);
                            });
    EXPECT_EQ(r.ending.status, 255) << c.name;
    EXPECT_EQ(r.ending.out, c.out) << c.name;
    EXPECT_EQ(r.ending.err.find(preparing) != std::string::npos, c.err) << c.name;
    const std::vector<std::string> jobs = whole_jobs(r.through_fifo);
    ASSERT_EQ(jobs.size(), 2u) << c.name << ": nothing but jobs";
    EXPECT_TRUE(jobs[0] == small_job) << c.name;
    EXPECT_TRUE(starts_with(large_jobs[0], jobs[1].substr(0, 1000))) << c.name;
    unlink(tree.at("jobs").c_str());
  }
}

TEST(OutputIntegrity, RunOutOfMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
#endif
  // The address-space limit rises from where the program cannot even load to
  // where it prints both files; in between, every run that starts must end
  // with the message, never an abort, and leave only whole jobs.
  temp_tree tree;
  tree.write("a.txt", "first\n");
  tree.write("b.txt", "second\n");
  const std::string a_job = jobs_alone(tree, {"a.txt"});
  const std::string both = jobs_alone(tree, {"a.txt", "b.txt"});
  constexpr rlim_t step = 32 * 1024;
  int out_of_memory = 0;
  rlim_t limit = 2 * 1024 * 1024;
  for (; limit <= 64 * 1024 * 1024; limit += step) {
    const std::string label = std::to_string(limit / 1024) + " KiB";
    unlink(tree.at("out.ps").c_str());
    running_program run({"-Dout.ps", "a.txt", "b.txt"},
                        {.cwd = tree.path(), .address_space_limit = limit});
    program_ending end = run.finish();
    ASSERT_EQ(end.signal, 0) << label << "\n" << end.err;
    if (end.status == 0) break;
    if (end.status == 127) continue;  // the dynamic loader could not map the libraries
    EXPECT_EQ(end.status, 255) << label;
    EXPECT_EQ(end.out, "Out of memory\r\n") << label;
    // The TLS library that the CUPS client library loads may say, before the
    // program starts, that it could not set itself up; that is its own word.
    std::string err = end.err;
    const std::string tls_setup = "Error in GnuTLS initialization";
    if (err.starts_with(tls_setup)) err.erase(0, err.find('\n') + 1);
    EXPECT_EQ(err, "") << label;
    const std::string written = read_file(tree.at("out.ps"));
    EXPECT_TRUE(written.empty() || written == a_job || written == both) << label;
    ++out_of_memory;
  }
  EXPECT_LE(limit, 64u * 1024 * 1024) << "the program never ran to its end";
  EXPECT_GT(out_of_memory, 0) << "no limit let the program start and then run out";
}

}  // namespace
