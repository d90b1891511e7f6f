// Runs the built program as a user would: arguments, environment, working
// directory; gives its exit status and everything it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct program_result {
  int status = -1;   // exit status, or -1 when it did not exit normally
  std::string out;   // standard output, byte for byte
  std::string err;   // standard error, byte for byte
  long peak_rss_kb = 0;  // the program's peak resident memory, in KiB
};

struct program_setup {
  // Variables to set; ZVLCMD, ZVLTITLE, LOGNAME and the locale variables
  // (LC_ALL, LC_CTYPE, LANG) are unset unless given here.
  std::vector<std::pair<std::string, std::string>> env = {};
  std::string cwd = {};  // working directory; the test's own when empty
};

// Runs build/zorvel with `args` (the program name is added).
program_result run_program(const std::vector<std::string>& args, const program_setup& setup = {});

// The path of the built program.
std::string program_path();
