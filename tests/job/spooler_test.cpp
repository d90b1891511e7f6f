// Printing through CUPS, driven through the built program against a private
// cupsd (started for this suite, stopped with it; never the machine's own):
// one spooler job per file, named by its title, with the bytes a file would
// get; the destinations LPTn, -Pname and -P; lpoptions; and every way the
// spooler can fail, each with its message and status and nothing half sent.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/cups_server.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

using arguments = std::vector<std::string>;
using environment = std::vector<std::pair<std::string, std::string>>;

class Spooler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = cups_server::start(why_not_).release(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << why_not_;
    tree.write("a.txt", "alpha one\n");
    tree.write("b.txt", "beta\ttwo\n\fthree\n");
    server_->set_lpoptions("");
  }

  cups_server& server() { return *server_; }

  // Runs the program in the tree as a client of the private server.
  program_result run(const arguments& args, const environment& extra = {}) {
    environment env = extra;
    for (const auto& [key, value] : server_->client_env()) {
      bool given = false;
      for (const auto& e : extra) given = given || e.first == key;
      if (!given) env.emplace_back(key, value);
    }
    return run_program(args, {.env = env, .cwd = tree.path()});
  }

  // The jobs of `args` (without an output switch) as a run writes them to a file.
  std::vector<std::string> jobs_in_a_file(const arguments& args) {
    arguments to_file = {"-Djobs.ps"};
    to_file.insert(to_file.end(), args.begin(), args.end());
    program_result r = run_program(to_file, {.cwd = tree.path()});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> jobs = whole_jobs(read_file(tree.at("jobs.ps")));
    std::remove(tree.at("jobs.ps").c_str());
    return jobs;
  }

  void add_queue(const std::string& name) { ASSERT_TRUE(server_->add_queue(name)) << name; }

  temp_tree tree;

 private:
  static cups_server* server_;
  static std::string why_not_;
};

cups_server* Spooler::server_ = nullptr;
std::string Spooler::why_not_;

TEST_F(Spooler, EachFileIsACompletedJobNamedByItsTitleWithTheBytesOfAFile) {
  add_queue("q");
  program_result r = run({"-Pq", "a.txt", "b.txt"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> expected = jobs_in_a_file({"a.txt", "b.txt"});
  ASSERT_EQ(expected.size(), 2u);
  const std::vector<cups_server::job> jobs = server().finished_jobs("q");
  ASSERT_EQ(jobs.size(), 2u);
  const char* names[] = {"a.txt", "b.txt"};
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].name, names[i]);
    EXPECT_EQ(jobs[i].state, cups_server::job_completed) << names[i];
    EXPECT_EQ(jobs[i].format, "application/postscript") << names[i];
    EXPECT_TRUE(server().received(jobs[i].id) == expected[i]) << names[i];
  }

  // lpstat lists the jobs under their titles too.
  shell_result lpstat = server().run("lpstat -W completed -l -o q");
  EXPECT_EQ(lpstat.status, 0);
  EXPECT_NE(lpstat.out.find("q-" + std::to_string(jobs[0].id)), std::string::npos) << lpstat.out;
}

TEST_F(Spooler, JobNamesComeFromTheTitle) {
  add_queue("titles");
  tree.write("report.txt", "$TITLE:Quarterly report$\nfigures\n");
  tree.write("caf\xE9.txt", "menu\n");
  tree.write("input.txt", "piped text\n");
  ASSERT_EQ(run({"-Ptitles", "report.txt"}).status, 0);
  ASSERT_EQ(run({"-Ptitles", "-TCaf\xC3\xA9 r\xC3\xA9sum\xC3\xA9", "a.txt"}).status, 0);
  ASSERT_EQ(run({"-Ptitles", "caf\xE9.txt"}).status, 0);  // a Latin-1 file name
  program_result piped = run_program(
      {"-Ptitles", "-"},
      {.env = server().client_env(), .cwd = tree.path(), .stdin_path = tree.at("input.txt")});
  ASSERT_EQ(piped.status, 0) << piped.out;
  const std::vector<cups_server::job> jobs = server().finished_jobs("titles");
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[0].name, "Quarterly report");
  EXPECT_EQ(jobs[1].name, "Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(jobs[2].name, "caf\xC3\xA9.txt");
  EXPECT_EQ(jobs[3].name, "stdin");
  for (const cups_server::job& job : jobs) EXPECT_EQ(job.state, cups_server::job_completed);
}

TEST_F(Spooler, Lpt1IsTheDefaultDestinationChosenAsLpChoosesIt) {
  for (const char* name : {"byoptions", "byenv", "byserver"}) add_queue(name);
  // lpoptions' default, and -P alone, which always means the default.
  server().set_lpoptions("Default byoptions\n");
  EXPECT_EQ(run({"a.txt"}).status, 0);
  EXPECT_EQ(run({"-D1", "a.txt"}).status, 0);
  EXPECT_EQ(run({"-P", "a.txt"}).status, 0);
  // LPDEST comes before lpoptions.
  EXPECT_EQ(run({"-DLpT1", "b.txt"}, {{"LPDEST", "byenv"}}).status, 0);
  // The server's default when nothing else names one.
  server().set_lpoptions("");
  ASSERT_EQ(server().run("lpadmin -d byserver").status, 0);
  EXPECT_EQ(run({"a.txt"}).status, 0);
  EXPECT_EQ(server().finished_jobs("byoptions").size(), 3u);
  EXPECT_EQ(server().finished_jobs("byenv").size(), 1u);
  EXPECT_EQ(server().finished_jobs("byserver").size(), 1u);
  // Removing the server's default destination leaves none for the next test.
  ASSERT_EQ(server().run("lpadmin -x byserver").status, 0);
}

TEST_F(Spooler, LptNIsTheDestinationOfThatName) {
  add_queue("LPT2");
  add_queue("lpt1");
  add_queue("other");
  server().set_lpoptions("Default other\n");
  EXPECT_EQ(run({"-D2", "a.txt"}).status, 0);
  EXPECT_EQ(run({"-Dlpt2", "b.txt"}).status, 0);
  // A destination named LPT1 (any letter case) comes before the default.
  EXPECT_EQ(run({"a.txt"}).status, 0);
  EXPECT_EQ(server().finished_jobs("LPT2").size(), 2u);
  EXPECT_EQ(server().finished_jobs("lpt1").size(), 1u);
  EXPECT_EQ(server().finished_jobs("other").size(), 0u);
  // No destination LPT3, and no default for it to fall back on.
  program_result r = run({"-D3", "a.txt"});
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't open output device LPT3\r\n");
  ASSERT_EQ(server().run("lpadmin -x lpt1").status, 0);
}

TEST_F(Spooler, TheDestinationsOwnOptionsApply) {
  add_queue("prio");
  server().set_lpoptions("Dest prio job-priority=77\nDest prio/urgent job-priority=90\n");
  EXPECT_EQ(run({"-Pprio", "a.txt"}).status, 0);
  EXPECT_EQ(run({"-Pprio/urgent", "a.txt"}).status, 0);
  const std::vector<cups_server::job> jobs = server().finished_jobs("prio");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].priority, 77);
  EXPECT_EQ(jobs[1].priority, 90);
}

TEST_F(Spooler, NoDestinationIsReportedAtTheFirstFile) {
  add_queue("present");
  struct Case {
    arguments args;
    environment env;
    std::string message;
  };
  const Case cases[] = {
      {{"a.txt"}, {}, "Can't open output device LPT1\r\n"},  // no default anywhere
      {{"-P", "a.txt"}, {}, "Can't open output device (default destination)\r\n"},
      {{"-Pnosuch", "a.txt"}, {}, "Can't open output device nosuch\r\n"},
      {{"-D0", "a.txt"}, {}, "Can't open output device LPT0\r\n"},
      {{"a.txt"}, {{"LPDEST", "nosuch"}}, "Can't open output device LPT1\r\n"},
      // No spooler at all.
      {{"-Ppresent", "a.txt"}, {{"CUPS_SERVER", no_spooler_socket}},
       "Can't open output device present\r\n"},
  };
  for (const Case& c : cases) {
    const std::string label = ::testing::PrintToString(c.args);
    program_result r = run(c.args, c.env);
    EXPECT_EQ(r.status, 254) << label;
    EXPECT_EQ(r.out, c.message) << label;
    EXPECT_EQ(r.err, "") << label;
    // Switches only: nothing to print, nothing reported.
    arguments switches_only = {"-L"};
    if (c.args[0] != "a.txt") switches_only.push_back(c.args[0]);
    program_result switches = run(switches_only, c.env);
    EXPECT_EQ(switches.status, 0) << label;
    EXPECT_EQ(switches.out, "") << label;
  }
  EXPECT_EQ(server().jobs("present").size(), 0u);
}

TEST(SpoolerThatNeverAnswers, IsNoSpooler) {
  // A socket that takes connections and never answers them.
  temp_tree tree;
  tree.write("a.txt", "alpha\n");
  const std::string path = tree.at("mute.sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  program_result r = run_program({"-Pq", "a.txt"}, {.env = {{"CUPS_SERVER", path}}, .cwd = tree.path()});
  close(listener);
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't open output device q\r\n");
}

TEST_F(Spooler, ADestinationThatRefusesJobsEndsTheRun) {
  add_queue("refusing");
  ASSERT_EQ(server().run("cupsreject refusing").status, 0);
  program_result r = run({"-V", "-Prefusing", "a.txt", "b.txt"});
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't write output device refusing\r\n");
  EXPECT_EQ(r.err.find("Printing complete"), std::string::npos) << r.err;
  EXPECT_EQ(server().jobs("refusing").size(), 0u);
}

TEST_F(Spooler, ADestinationThatStopsAcceptingMidRunKeepsTheJobsBefore) {
  // A quota of one kilobyte: the first job is taken, the second refused.
  add_queue("quota");
  ASSERT_EQ(server().run("lpadmin -p quota -o job-quota-period=604800 -o job-k-limit=1").status,
            0);
  program_result r = run({"-Pquota", "a.txt", "b.txt"});
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't write output device quota\r\n");
  const std::vector<cups_server::job> jobs = server().finished_jobs("quota");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].name, "a.txt");
  EXPECT_EQ(jobs[0].state, cups_server::job_completed);
}

TEST_F(Spooler, AJobThatFailsInTransferIsCancelled) {
  // The private server takes no document over 4 MB.
  add_queue("small");
  std::string big;
  while (big.size() < 5 * 1024 * 1024) big += "a line of text that goes on and on\n";
  tree.write("big.txt", big);
  program_result r = run({"-Psmall", "a.txt", "big.txt", "b.txt"});
  EXPECT_EQ(r.status, 254);
  EXPECT_EQ(r.out, "Can't write output device small\r\n");
  const std::vector<cups_server::job> jobs = server().finished_jobs("small");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].name, "a.txt");
  EXPECT_EQ(jobs[0].state, cups_server::job_completed);
  EXPECT_EQ(jobs[1].name, "big.txt");
  EXPECT_TRUE(jobs[1].state == cups_server::job_canceled ||
              jobs[1].state == cups_server::job_aborted)
      << jobs[1].state;
}

TEST_F(Spooler, ADisabledDestinationKeepsTheJobsQueued) {
  add_queue("paused");
  ASSERT_EQ(server().run("cupsdisable paused").status, 0);
  program_result r = run({"-Ppaused", "a.txt", "b.txt"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  std::vector<cups_server::job> jobs = server().jobs("paused");
  ASSERT_EQ(jobs.size(), 2u);
  for (const cups_server::job& job : jobs) EXPECT_EQ(job.state, cups_server::job_pending);
  // Once enabled, the destination prints them as they were sent.
  ASSERT_EQ(server().run("cupsenable paused").status, 0);
  jobs = server().finished_jobs("paused");
  ASSERT_EQ(jobs.size(), 2u);
  for (const cups_server::job& job : jobs) EXPECT_EQ(job.state, cups_server::job_completed);
  const std::vector<std::string> expected = jobs_in_a_file({"a.txt", "b.txt"});
  ASSERT_EQ(expected.size(), 2u);
  EXPECT_TRUE(server().received(jobs[0].id) == expected[0]);
  EXPECT_TRUE(server().received(jobs[1].id) == expected[1]);
}

}  // namespace
