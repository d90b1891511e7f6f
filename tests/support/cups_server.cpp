// A private CUPS daemon for tests.
#include "support/cups_server.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The daemon binary that start checks for execute permission and that the forked child of launch
// runs.
constexpr const char* cupsd_path = "/usr/sbin/cupsd";
// How long launch keeps polling the socket before reporting that cupsd did not answer.
constexpr auto start_timeout = std::chrono::seconds(15);
// After this long, finished_jobs returns its latest listing even if some jobs are still pending or
// processing.
constexpr auto finish_timeout = std::chrono::seconds(10);
// Sleep between polls in launch, finished_jobs and the destructor.
constexpr auto poll_interval = std::chrono::milliseconds(20);
// Leaves room under the 108-byte sun_path, which must also hold the terminating NUL.
constexpr size_t max_socket_path = 100;  // sun_path holds 108 bytes

// A connection to the server's socket; null when it does not answer.
http_t* connect_to(const std::string& socket) {
  // Local-domain connection with the socket path as host and port 0, blocking, with a 5000 ms
  // timeout.
  return httpConnect2(socket.c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 5000,
                      nullptr);
}

}  // namespace

// Both checks run before any server object exists; on failure the result is null and why holds the
// reason.
std::unique_ptr<cups_server> cups_server::start(std::string& why) {
  if (access(cupsd_path, X_OK) != 0) {
    why = "cupsd is not installed (Debian: cups-daemon)";
    return nullptr;
  }
  if (geteuid() != 0) {
    why = "a private cupsd needs root here (it runs its jobs as the user lp)";
    return nullptr;
  }
  std::unique_ptr<cups_server> server(new cups_server());
  // A failed launch drops the server here, and its destructor stops a child that is still running.
  if (!server->launch(why)) return nullptr;
  // This process's own calls into the CUPS library (the job listings, a test
  // of the spooler output) read the private client configuration, never the
  // machine's.
  setenv("CUPS_SERVERROOT", server->tree_.at("client").c_str(), 1);
  // Set only after a successful launch, so a failed start leaves the environment as it was.
  return server;
}

// Builds a private configuration tree under tree_, forks cupsd in the foreground and polls its
// socket until it answers, it exits or start_timeout passes.
bool cups_server::launch(std::string& why) {
  const std::string root = tree_.path();
  socket_ = root + "/cups.sock";
  // Checked before any directory or file is written.
  if (socket_.size() > max_socket_path) {
    why = "the temporary directory's path is too long for a socket: " + socket_;
    return false;
  }
  for (const char* dir : {"spool/tmp", "cache", "state", "log", "ppd", "home/.cups", "client",
                          "out"}) {
    tree_.make_dir(dir);
  }
  // cupsd runs its jobs as lp, which must reach the spool.
  chmod(root.c_str(), 0755);
  chmod(tree_.at("out").c_str(), 01777);
  chmod(tree_.at("spool/tmp").c_str(), 01777);
  // The client configuration directory that CUPS_SERVERROOT and client_env point at.
  tree_.write("client/client.conf", "");
  tree_.write("cups-files.conf",
              "ServerRoot " + root + "\n"
              "ServerBin /usr/lib/cups\n"
              "DataDir /usr/share/cups\n"
              "DocumentRoot /usr/share/cups/doc-root\n"
              "RequestRoot " + root + "/spool\n"
              "TempDir " + root + "/spool/tmp\n"
              "CacheDir " + root + "/cache\n"
              "StateDir " + root + "/state\n"
              "AccessLog " + root + "/log/access_log\n"
              "ErrorLog " + root + "/log/error_log\n"
              "PageLog " + root + "/log/page_log\n"
              "Printcap " + root + "/printcap\n"
              "FileDevice Yes\n"
              "User lp\n"
              "Group lp\n"
              "SystemGroup root\n"
              "FatalErrors config\n");
  // A document larger than MaxRequestSize fails while it is sent: the tests
  // use it to break a transfer.
  tree_.write("cupsd.conf",
              "LogLevel info\n"
              "MaxLogSize 0\n"
              "Listen " + socket_ + "\n"
              "ServerName localhost\n"
              "Browsing No\n"
              "BrowseLocalProtocols none\n"
              "DefaultShared No\n"
              "WebInterface No\n"
              "DefaultEncryption Never\n"
              "DefaultAuthType None\n"
              "PreserveJobHistory Yes\n"
              "PreserveJobFiles Yes\n"
              "MaxJobs 0\n"
              "JobRetryLimit 0\n"
              "MaxRequestSize 4m\n"
              "Timeout 30\n"
              "<Location />\n  Order allow,deny\n  Allow from @LOCAL\n</Location>\n"
              "<Policy default>\n"
              "  JobPrivateAccess all\n  JobPrivateValues none\n"
              "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
              "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
              "</Policy>\n");

  // Paths are built before fork, so the child only passes existing strings to execl.
  const std::string conf = tree_.at("cupsd.conf");
  const std::string files = tree_.at("cups-files.conf");
  const std::string log = tree_.at("log/cupsd.out");
  // Recorded before fork: if the parent died before prctl took effect, no death signal would ever
  // arrive, so the child checks getppid and exits with 125.
  const pid_t test_process = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    // A test process that dies without stopping its server (killed, say)
    // takes the server with it.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != test_process) _exit(125);
    // Output is appended to log/cupsd.out, which launch reads back if cupsd ends at start-up.
    FILE* out = std::freopen(log.c_str(), "a", stdout);
    FILE* err = std::freopen(log.c_str(), "a", stderr);
    FILE* in = std::freopen("/dev/null", "r", stdin);
    if (!out || !err || !in) _exit(126);
    // -f keeps cupsd in the foreground, so pid_ is the daemon itself, which the destructor signals
    // and waits for.
    execl(cupsd_path, "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    why = "fork failed";
    return false;
  }
  // Each turn first reaps a child that has exited, then tries the socket; the first successful
  // connection means the server is ready.
  const auto deadline = std::chrono::steady_clock::now() + start_timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so pid_ is cleared and the destructor sends no signal.
      pid_ = -1;
      why = "cupsd ended at start-up: " + read_file(log) + read_file(tree_.at("log/error_log"));
      return false;
    }
    if (http_t* http = connect_to(socket_)) {
      httpClose(http);
      return true;
    }
    std::this_thread::sleep_for(poll_interval);
  }
  // pid_ still names the running child here, so the discarded server's destructor stops it.
  why = "cupsd did not answer on " + socket_;
  return false;
}

// Sends SIGTERM, polls for exit for up to 5 seconds, then sends SIGKILL and waits without a
// timeout.
cups_server::~cups_server() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status;
  // waitpid gives 0 while the child runs; its pid once it has exited, or -1 on error, ends the
  // loop.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(poll_interval);
  }
}

// HOME points into the tree so the client reads home/.cups/lpoptions, the file set_lpoptions
// writes.
std::vector<std::pair<std::string, std::string>> cups_server::client_env() const {
  return {{"CUPS_SERVER", socket_},
          {"CUPS_SERVERROOT", tree_.at("client")},
          {"HOME", tree_.at("home")}};
}

shell_result cups_server::run(const std::string& command) const {
  // Unsetting LPDEST and PRINTER keeps the caller's default destination out of these commands.
  std::string env = "env -u LPDEST -u PRINTER";
  for (const auto& [key, value] : client_env()) env += " " + key + "=" + quoted(value);
  return run_shell(env + " sh -c " + quoted(command));
}

bool cups_server::add_queue(const std::string& name) {
  shell_result r = run("lpadmin -p " + quoted(name) + " -E -v " +
                       quoted("file://" + tree_.at("out/" + name)));
  return r.status == 0;
}

void cups_server::set_lpoptions(const std::string& content) {
  write_file(tree_.at("home/.cups/lpoptions"), content);
}

// Lists every job on the queue, completed ones included, through an IPP Get-Jobs request; returns
// an empty list when the socket does not answer.
std::vector<cups_server::job> cups_server::jobs(const std::string& queue) const {
  std::vector<job> found;
  http_t* http = connect_to(socket_);
  if (!http) return found;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  static const char* const wanted[] = {"job-id", "job-name", "job-state", "document-format",
                                       "job-priority"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(sizeof wanted / sizeof wanted[0]), nullptr, wanted);
  ipp_t* response = cupsDoRequest(http, request, "/");
  // Each job is a group of its own; a separator (no name) ends a group.
  job* current = nullptr;
  for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
    const char* name = ippGetName(a);
    // Operation attributes and group separators reset current, so the next job attribute starts a
    // new entry: two job groups separated once give two jobs.
    if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
      current = nullptr;
      continue;
    }
    if (!current) current = &found.emplace_back();
    const std::string attribute = name;
    if (attribute == "job-id") {
      current->id = ippGetInteger(a, 0);
    } else if (attribute == "job-name") {
      current->name = ippGetString(a, 0, nullptr);
    } else if (attribute == "job-state") {
      current->state = ippGetInteger(a, 0);
    } else if (attribute == "document-format") {
      current->format = ippGetString(a, 0, nullptr);
    } else if (attribute == "job-priority") {
      current->priority = ippGetInteger(a, 0);
    }
  }
  ippDelete(response);
  httpClose(http);
  // Sorted by id, so the order does not depend on the order in which the server lists jobs.
  std::sort(found.begin(), found.end(), [](const job& a, const job& b) { return a.id < b.id; });
  return found;
}

std::vector<cups_server::job> cups_server::finished_jobs(const std::string& queue) const {
  const auto deadline = std::chrono::steady_clock::now() + finish_timeout;
  for (;;) {
    std::vector<job> found = jobs(queue);
    bool busy = false;
    // Pending, held, processing and stopped all come before canceled; canceled, aborted and
    // completed count as done.
    for (const job& j : found) busy = busy || j.state < IPP_JSTATE_CANCELED;
    if (!busy || std::chrono::steady_clock::now() > deadline) return found;
    std::this_thread::sleep_for(poll_interval);
  }
}

// Reads the spooled document, which PreserveJobFiles keeps after the job ends: job 42 gives
// spool/d00042-001.
std::string cups_server::received(int job_id) const {
  char name[32];
  std::snprintf(name, sizeof name, "spool/d%05d-001", job_id);
  return read_file(tree_.at(name));
}
