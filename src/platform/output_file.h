// Output on a file descriptor, with jobs that reach it whole or not at all.
//
// A regular file opened by name takes one job at a time under an exclusive
// lock (flock), taken before the job's first byte and released after its last,
// so that runs appending to one file at the same time never interleave their
// jobs. A job that cannot be completed is taken back: the file is cut to the
// length it had before the job. Any other output (a device, a pipe, standard
// output) cannot be cut back; a job that is ended part-way there is closed
// with a line feed and the end-of-job byte, so that the device ends it too.
//
// The same undoing happens when the run is ended by SIGINT, SIGTERM or
// SIGHUP: prepare_process installs the handlers that undo the job in progress
// and then end the process by the signal that came.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>

#include "platform/output_sink.h"

class output_file final : public output_sink {
 public:
  output_file() = default;
  // A descriptor the process was given (standard output or error): never
  // closed here, never locked or cut back.
  explicit output_file(int fd) : fd_(fd) {}
  ~output_file() override;
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Opens a host path for appending; with create the file is made when absent
  // (permissions 0666 less the umask). False when it cannot be opened.
  bool open_append(const std::string& host_path, bool create);
  // Closes a file opened by name; false when closing reports a failure.
  bool close();
  bool is_open() const { return fd_ >= 0; }

  // The name is not kept: a file holds the job's bytes only.
  bool begin_job(const std::string& name) override;
  bool write(const char* data, size_t size) override;
  bool end_job() override;
  void abort_job() override;

  // Prepares the process for writing jobs, once, before it opens anything:
  // closed standard descriptors are opened on /dev/null, so that no file the
  // run opens takes their place; SIGXFSZ is ignored, so that a file-size limit
  // is a write failure like any other; SIGPIPE ends the run as it ends every
  // filter whose reader went away; and SIGINT, SIGTERM and SIGHUP (those not
  // ignored) undo the job in progress, then end the process by that signal.
  static void prepare_process();
  // Undoes the job in progress on any output, as a signal does: for a run
  // that must end at once, with no unwinding (std::terminate).
  static void undo_job_in_progress();

  // For a destination whose job a signal handler cannot undo (the spooler):
  // while deferred, a stop signal is only recorded, and the destination takes
  // it with deferred_stop_signal() (0 when none came), withdraws its job and
  // ends the run with end_run_by_signal. A second stop signal ends the run at
  // once.
  static void defer_stop_signals(bool on);
  static int deferred_stop_signal();
  // Ends deferring and gives the stop signal that came meanwhile (0: none);
  // a stop signal from now on is handled at once.
  static int end_stop_signal_deferral();
  // Undoes the job in progress, then ends the process by the signal.
  [[noreturn]] static void end_run_by_signal(int signal_number);

 private:
  static void on_stop_signal(int signal_number);
  // Takes back the job in progress, as abort_job says. Async-signal-safe: the
  // signal handler calls it.
  void undo_job() const;
  void finish_job();

  int fd_ = -1;
  bool owns_fd_ = false;
  bool regular_ = false;  // a regular file opened by name: locked, cut back
  bool in_job_ = false;
  bool locked_ = false;
  off_t job_start_ = -1;               // the file's length before the job; -1: cannot cut back
  std::atomic<bool> job_sent_{false};  // a byte of the job may have left
};
