// Reading what the program wrote: counting texts and cutting an output into
// its jobs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

// How often `what` stands in `text` (overlaps included).
inline size_t count_of(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The jobs of an output, each up to and including its end-of-job byte; any
// bytes after the last such byte are left out.
inline std::vector<std::string> split_jobs(const std::string& output) {
  std::vector<std::string> jobs;
  size_t start = 0;
  for (size_t end = output.find('\x04'); end != std::string::npos;
       end = output.find('\x04', start)) {
    jobs.push_back(output.substr(start, end + 1 - start));
    start = end + 1;
  }
  return jobs;
}

// The text as a text stream writes it: every line feed as carriage return +
// line feed.
inline std::string crlf(std::string_view text) {
  std::string written;
  for (char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

// The jobs of an output, which must end with the last job's end-of-job byte.
inline std::vector<std::string> whole_jobs(const std::string& output) {
  std::vector<std::string> jobs = split_jobs(output);
  size_t total = 0;
  for (const std::string& job : jobs) total += job.size();
  EXPECT_EQ(total, output.size()) << "bytes after the last end-of-job byte";
  return jobs;
}
