// Jobs on an output: a regular file takes each job under an exclusive lock
// and is cut back to its length before a job that is not completed; an output
// that cannot be cut back gets such a job closed with a line feed and the
// end-of-job byte; a text output hands its job boundaries to its destination.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/output_sink.h"
#include "platform/text_stream.h"
#include "support/temp_tree.h"

namespace {

const std::string before = "OLD JOB\r\n\x04";

// True when another open file description can take the file's lock now.
bool lock_is_free(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST(OutputFile, JobIsWrittenUnderAnExclusiveLock) {
  temp_tree tree;
  const std::string path = tree.write("out.ps", before);
  text_output out;
  ASSERT_TRUE(out.open_append(path, true));
  EXPECT_TRUE(lock_is_free(path)) << "no lock between jobs";
  ASSERT_TRUE(out.begin_job("job"));
  EXPECT_FALSE(lock_is_free(path)) << "held from the job's first byte";
  out.write("%!PS\n");
  EXPECT_TRUE(out.flush());
  EXPECT_FALSE(lock_is_free(path));
  EXPECT_TRUE(out.end_job());
  EXPECT_TRUE(lock_is_free(path)) << "released after its last";
  EXPECT_EQ(read_file(path), before + "%!PS\r\n");
}

TEST(OutputFile, JobNotCompletedIsCutBackToTheLengthBeforeIt) {
  const size_t size = text_output::buffer_size;
  struct Case {
    const char* name;
    std::string written;  // what the job wrote before it was given up
  };
  const Case cases[] = {
      {"nothing", ""},
      {"still buffered", "%!PS\n"},
      {"three buffers written", std::string(3 * size, 'x')},
  };
  temp_tree tree;
  for (const Case& c : cases) {
    const std::string path = tree.write("out.ps", before);
    text_output out;
    ASSERT_TRUE(out.open_append(path, true));
    ASSERT_TRUE(out.begin_job("job"));
    out.write("first\n");
    ASSERT_TRUE(out.end_job());
    const std::string kept = before + "first\r\n";

    {
      output_job job(out);
      ASSERT_TRUE(job.begin("job"));
      out.write(c.written);
      // Given up without finish(), as when the run unwinds past it.
    }
    EXPECT_TRUE(read_file(path) == kept) << c.name << ", given up";
    EXPECT_TRUE(lock_is_free(path)) << c.name;

    ASSERT_TRUE(out.begin_job("job"));
    out.write(c.written);
    out.abort_job();
    EXPECT_TRUE(read_file(path) == kept) << c.name << ", aborted";

    ASSERT_TRUE(out.begin_job("job"));
    out.write("next\n");
    EXPECT_TRUE(out.end_job());
    EXPECT_TRUE(out.close());
    EXPECT_TRUE(read_file(path) == kept + "next\r\n") << c.name << ": later jobs are whole";
  }
}

TEST(OutputFile, FailedWriteTakesTheJobBack) {
  // A file-size limit makes the writes fail part-way through the job; the
  // limit and SIGXFSZ are the child's alone.
  temp_tree tree;
  const std::string path = tree.write("out.ps", before);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {before.size() + 1000, before.size() + 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    text_output out;
    if (!out.open_append(path, true) || !out.begin_job("job")) _exit(10);
    out.write(std::string(3 * text_output::buffer_size, 'x'));
    if (out.end_job()) _exit(11);  // the failure must be reported
    _exit(out.failed() ? 0 : 12);
  }
  int wstatus = 0;
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_EQ(read_file(path), before);
}

TEST(OutputFile, JobEndedPartWayOnAPipeIsClosedWithTheEndOfJobByte) {
  struct Case {
    const char* name;
    std::string written;
    bool completed;
    std::string arrives;
  };
  const Case cases[] = {
      {"aborted", "(half a str", false, "(half a str\r\n\x04"},
      {"aborted before any byte left", "", false, ""},
      {"completed", "whole\n\x04", true, "whole\r\n\x04"},
  };
  for (const Case& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
      output_file device(ends[1]);
      text_output out;
      out.send_to(&device);
      ASSERT_TRUE(out.begin_job("job"));
      out.write(c.written);
      if (!c.written.empty()) {
        ASSERT_TRUE(out.flush());
      }
      if (c.completed) {
        EXPECT_TRUE(out.end_job());
      } else {
        out.abort_job();
      }
    }
    close(ends[1]);
    std::string arrived;
    char piece[256];
    for (ssize_t got; (got = read(ends[0], piece, sizeof piece)) > 0;) arrived.append(piece, got);
    close(ends[0]);
    EXPECT_EQ(arrived, c.arrives) << c.name;
  }
}

// A destination that records what it is told.
class recording_sink : public output_sink {
 public:
  bool begin_job(const std::string&) override {
    log += "begin;";
    return begin_ok;
  }
  bool write(const char* data, size_t size) override {
    log += "write " + std::string(data, size) + ";";
    return write_ok;
  }
  bool end_job() override {
    log += "end;";
    return true;
  }
  void abort_job() override { log += "abort;"; }

  std::string log;
  bool begin_ok = true;
  bool write_ok = true;
};

TEST(TextOutput, JobBoundariesReachTheDestination) {
  struct Case {
    const char* name;
    bool begin_ok;
    bool write_ok;
    std::function<void(text_output&)> job;
    std::string log;
  };
  const Case cases[] = {
      {"whole job", true, true,
       [](text_output& o) {
         EXPECT_TRUE(o.begin_job("job"));
         o.write("a\n");
         EXPECT_TRUE(o.end_job());
       },
       "begin;write a\r\n;end;"},
      {"failed write", true, false,
       [](text_output& o) {
         EXPECT_TRUE(o.begin_job("job"));
         o.write("a\n");
         EXPECT_FALSE(o.end_job());
         EXPECT_TRUE(o.failed());
       },
       "begin;write a\r\n;abort;"},
      {"no job can begin", false, true, [](text_output& o) { EXPECT_FALSE(o.begin_job("job")); },
       "begin;"},
      {"given up", true, true,
       [](text_output& o) {
         output_job job(o);
         EXPECT_TRUE(job.begin("job"));
         o.write("never sent");
       },
       "begin;abort;"},
      {"unbuffered after buffered", true, true,
       [](text_output& o) {
         o.write("a");
         EXPECT_TRUE(o.write_direct("b\r\n"));
       },
       "write a;write b\r\n;"},
  };
  for (const Case& c : cases) {
    recording_sink sink;
    sink.begin_ok = c.begin_ok;
    sink.write_ok = c.write_ok;
    text_output out;
    out.send_to(&sink);
    c.job(out);
    EXPECT_EQ(sink.log, c.log) << c.name;
  }
}

}  // namespace
