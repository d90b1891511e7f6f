// Ending the run with a message and a status.
#include "job/run_end.h"

#include "platform/text_stream.h"

namespace {
bool messages_to_standard_error = false;
}

text_output& message_stream() {
  return messages_to_standard_error ? standard_error() : standard_output();
}

void send_messages_to_standard_error(bool on) { messages_to_standard_error = on; }

void end_run(int status, std::string_view text) {
  text_output& out = message_stream();
  out.write(text);
  out.flush();
  throw run_ended{status};
}
