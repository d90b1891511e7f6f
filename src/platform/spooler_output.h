// Print spooler output: each job goes to a CUPS destination as a spooler job
// of its own, through the CUPS client library, with the destination's own
// default options (lpoptions) applied and the bytes sent exactly as written.
// Which destination a printer name means is the driver's business; this file
// only finds a destination by name and hands it jobs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/output_sink.h"

struct cups_dest_s;
struct cups_library;
struct _cups_dinfo_s;

class spooler_output final : public output_sink {
 public:
  spooler_output();
  // Withdraws a job still open, then lets the destination go.
  ~spooler_output() override;
  spooler_output(const spooler_output&) = delete;
  spooler_output& operator=(const spooler_output&) = delete;

  // Finds the destination `name` ("printer" or "printer/instance", any letter
  // case), or the user's default destination when `name` is empty, chosen as
  // lp chooses it (LPDEST, PRINTER, lpoptions, the server's default). False
  // when there is no spooler or no such destination.
  bool open(std::string_view name);
  bool is_open() const { return dest_ != nullptr; }
  // The destination's name, once open.
  std::string name() const;

  // A job is a spooler job of its own, named `name`; it is cancelled when it
  // is aborted, also when SIGINT, SIGTERM or SIGHUP ends the run while it is
  // sent (the signal then takes effect once the job is withdrawn).
  bool begin_job(const std::string& name) override;
  bool write(const char* data, size_t size) override;
  bool end_job() override;
  void abort_job() override;

 private:
  void release();
  // Withdraws the job and ends the run by a signal that came while it was sent.
  void obey_deferred_signal();

  std::unique_ptr<cups_library> cups_;  // loaded by the first open
  cups_dest_s* dest_ = nullptr;
  _cups_dinfo_s* info_ = nullptr;
  int job_id_ = 0;  // the job begun and not yet ended; 0 when there is none
};
