// A private CUPS daemon for tests: its own ServerRoot, spool, state and logs
// in a temporary directory, listening on a unix socket there and nowhere
// else; started by a test suite and stopped with it, never the machine's own
// cupsd nor its configuration. Its queues are raw and have a file as their
// device; it keeps every job's document, so a test can compare the bytes the
// spooler received with the bytes a file would get.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/shell.h"
#include "support/temp_tree.h"

class cups_server {
 public:
  // One job as the server lists it.
  struct job {
    int id = 0;
    std::string name;       // job-name
    int state = 0;          // job-state: 3 pending, 4 held, 5 processing, 7 canceled, 9 completed
    std::string format;     // document-format
    int priority = 0;       // job-priority
  };
  static constexpr int job_pending = 3;
  static constexpr int job_canceled = 7;
  static constexpr int job_aborted = 8;
  static constexpr int job_completed = 9;

  // Starts a daemon; null, with `why` saying why, when cupsd is not installed,
  // cannot be run here (not root) or does not answer.
  static std::unique_ptr<cups_server> start(std::string& why);
  // Stops the daemon (SIGTERM, SIGKILL after 5 s) and removes its tree.
  ~cups_server();
  cups_server(const cups_server&) = delete;
  cups_server& operator=(const cups_server&) = delete;

  // The environment a client of this server needs: CUPS_SERVER (the socket),
  // CUPS_SERVERROOT (a client configuration of its own) and HOME (for
  // ~/.cups/lpoptions).
  std::vector<std::pair<std::string, std::string>> client_env() const;
  // The socket the server listens on.
  const std::string& socket() const { return socket_; }
  // Runs a shell command (lpadmin, cupsreject, lpstat, ...) as a client of
  // this server.
  shell_result run(const std::string& command) const;
  // Adds a raw queue that accepts jobs, its device a file; false on failure.
  bool add_queue(const std::string& name);
  // Sets the client's lpoptions file (~/.cups/lpoptions of the private HOME).
  void set_lpoptions(const std::string& content);

  // The jobs of a queue, every state included, in the order of their ids.
  std::vector<job> jobs(const std::string& queue) const;
  // The jobs of a queue once each has finished: completed, canceled or
  // aborted (waiting at most 10 s).
  std::vector<job> finished_jobs(const std::string& queue) const;
  // The document of a job, byte for byte as the spooler received it.
  std::string received(int job_id) const;

 private:
  cups_server() = default;
  bool launch(std::string& why);

  temp_tree tree_;
  std::string socket_;
  int pid_ = -1;
};
