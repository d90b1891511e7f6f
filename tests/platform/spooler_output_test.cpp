// The spooler output in this process, against a private cupsd: jobs begun,
// sent and ended through a text output, a job withdrawn half sent, and a
// destination that stops accepting jobs between two of them.
#include "platform/spooler_output.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text_stream.h"
#include "support/cups_server.h"

namespace {

// Shares one private cupsd across the whole suite. Each test adds a queue under its own name, so
// jobs from earlier tests never show up in another test's job list.
class SpoolerOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The server lives behind a raw pointer from suite start to suite end. why_not_ goes to start,
    // and SetUp shows it as the skip reason when no server came up.
    server_ = cups_server::start(why_not_).release();
    // Points this process's CUPS library at the private server, so spooler_output reaches it and
    // not the host's scheduler.
    if (server_) cupsSetServer(server_->socket().c_str());
  }
  static void TearDownTestSuite() {
    // Restores the default server before the private one is deleted, so no later CUPS call in the
    // process aims at its socket.
    cupsSetServer(nullptr);
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << why_not_;
  }
  cups_server& server() { return *server_; }

 private:
  static cups_server* server_;
  static std::string why_not_;
};

cups_server* SpoolerOutput::server_ = nullptr;
std::string SpoolerOutput::why_not_;

TEST_F(SpoolerOutput, FindsDestinationsByName) {
  ASSERT_TRUE(server().add_queue("Found"));
  spooler_output spooler;
  EXPECT_TRUE(spooler.open("Found"));
  EXPECT_EQ(spooler.name(), "Found");
  EXPECT_TRUE(spooler.open("found"));  // any letter case
  // A failed open leaves the spooler closed, even though the earlier open succeeded.
  EXPECT_FALSE(spooler.open("missing"));
  EXPECT_FALSE(spooler.is_open());
  EXPECT_FALSE(spooler.open("/instance"));
}

// Each begin_job/end_job pair becomes one spooler job, named by the begin_job argument. Line feeds
// arrive as CR LF, and the put 0x04 arrives as one byte.
TEST_F(SpoolerOutput, EachJobBetweenBeginAndEndIsASpoolerJob) {
  ASSERT_TRUE(server().add_queue("jobs"));
  spooler_output spooler;
  ASSERT_TRUE(spooler.open("jobs"));
  text_output out;
  out.send_jobs_to(spooler);
  ASSERT_TRUE(out.begin_job("first"));
  out.write("%!PS\n1\n");
  out.put('\x04');
  EXPECT_TRUE(out.end_job());
  ASSERT_TRUE(out.begin_job("second"));
  out.write("%!PS\n2\n");
  EXPECT_TRUE(out.end_job());

  // The indexes below rely on finished_jobs listing jobs in the order they were sent.
  const std::vector<cups_server::job> jobs = server().finished_jobs("jobs");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].name, "first");
  EXPECT_EQ(server().received(jobs[0].id), "%!PS\r\n1\r\n\x04");
  EXPECT_EQ(jobs[1].name, "second");
  EXPECT_EQ(server().received(jobs[1].id), "%!PS\r\n2\r\n");
}

TEST_F(SpoolerOutput, AJobCancelledHalfSentIsWithdrawn) {
  ASSERT_TRUE(server().add_queue("halfway"));
  spooler_output spooler;
  ASSERT_TRUE(spooler.open("halfway"));
  text_output out;
  out.send_jobs_to(spooler);
  ASSERT_TRUE(out.begin_job("interrupted"));
  out.write(std::string(300 * 1024, 'x'));  // more than the buffer: some is sent
  // Part of this job has already reached the server. It must end up cancelled, and the same output
  // must still carry a whole job after it.
  out.cancel_job();
  ASSERT_TRUE(out.begin_job("next"));
  out.write("after\n");
  EXPECT_TRUE(out.end_job());

  const std::vector<cups_server::job> jobs = server().finished_jobs("halfway");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].name, "interrupted");
  EXPECT_EQ(jobs[0].state, cups_server::job_canceled);
  EXPECT_EQ(jobs[1].name, "next");
  EXPECT_EQ(jobs[1].state, cups_server::job_completed);
  EXPECT_EQ(server().received(jobs[1].id), "after\r\n");
}

TEST_F(SpoolerOutput, ADestinationThatStopsAcceptingRefusesTheNextJob) {
  ASSERT_TRUE(server().add_queue("closing"));
  spooler_output spooler;
  ASSERT_TRUE(spooler.open("closing"));
  text_output out;
  out.send_jobs_to(spooler);
  ASSERT_TRUE(out.begin_job("taken"));
  out.write("one\n");
  ASSERT_TRUE(out.end_job());
  // Once the queue refuses jobs, begin_job, write, end_job and flush keep reporting failure, and
  // no second job reaches the queue.
  ASSERT_EQ(server().run("cupsreject closing").status, 0);
  EXPECT_FALSE(out.begin_job("refused"));
  out.write("two\n");
  EXPECT_FALSE(out.end_job());
  EXPECT_FALSE(out.flush());
  const std::vector<cups_server::job> jobs = server().finished_jobs("closing");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].name, "taken");
}

}  // namespace
