// Where a text output's bytes go, job by job. A destination sees every job as
// begin_job, the job's bytes through write, then end_job when all of them were
// written, or abort_job when the job will not be completed (a write failed,
// the run ran out of memory or was ended by a signal). What "whole or not at
// all" takes is the destination's business: a file is cut back to its length
// before the job, a device is told that the job ends, a spooler job is
// cancelled.
#pragma once

#include <cstddef>
#include <string>

class output_sink {
 public:
  virtual ~output_sink() = default;

  // Before a job's first byte, with the job's name (UTF-8; what a spooler
  // lists). False when no job can be begun; the run cannot write to this
  // destination.
  virtual bool begin_job(const std::string& name) = 0;
  // The next bytes, in order (within a job, or outside any, as messages are).
  // False when they did not all arrive.
  virtual bool write(const char* data, size_t size) = 0;
  // After the job's last byte was written: the job is complete. False when it
  // could not be completed; it is then undone as abort_job undoes it.
  virtual bool end_job() = 0;
  // The job begun last will not be completed: takes back what was written of
  // it, or ends it where it stands. Nothing when no job is in progress.
  virtual void abort_job() = 0;
};
