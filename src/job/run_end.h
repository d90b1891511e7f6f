// Ending the run: every failure the program knows ends here, with its message
// and exit status, so messages and statuses cannot drift apart.
#pragma once

#include <string_view>

class text_output;

// Exit statuses as the caller sees them.
constexpr int status_ok = 0;
constexpr int status_failure = 255;         // -1: bad switch, no files, unreadable source
constexpr int status_output_failure = 254;  // -2: the output cannot be opened or written

// Thrown by end_run and caught by main, which returns the status.
struct run_ended {
  int status;
};

// Where messages go: standard output, or standard error once the jobs are
// going to standard output, so that the PostScript stream stays clean.
text_output& message_stream();
void send_messages_to_standard_error(bool on = true);

// Writes `text` to the message stream and ends the run with `status`.
[[noreturn]] void end_run(int status, std::string_view text);
