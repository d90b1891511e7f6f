// The outcome of a step that can fail: success, or the exit status and the
// message with which the driver ends the run. Lower layers return it; only the
// driver writes the message and ends the run.
#pragma once

#include <string>
#include <utility>

// Exit statuses as the caller sees them.
constexpr int status_ok = 0;
constexpr int status_failure = 255;         // -1: bad switch, no files, unreadable source
constexpr int status_output_failure = 254;  // -2: the output cannot be opened or written

class run_status {
 public:
  run_status() = default;
  static run_status failure(int exit_status, std::string message) {
    return run_status(exit_status, std::move(message));
  }

  bool ok() const { return exit_status_ == status_ok; }
  int exit_status() const { return exit_status_; }
  // The message, exactly as it is written (line feeds included).
  const std::string& message() const { return message_; }

 private:
  run_status(int exit_status, std::string message)
      : exit_status_(exit_status), message_(std::move(message)) {}

  int exit_status_ = status_ok;
  std::string message_;
};
