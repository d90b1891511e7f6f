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

// Where the program looks for a print spooler unless a test gives it one: a
// socket that does not exist, so no test ever reaches the machine's spooler.
constexpr const char* no_spooler_socket = "/nonexistent/zorvel-tests-have-no-spooler.sock";

struct program_setup {
  // Variables to set; ZVLCMD, ZVLTITLE and LOGNAME are unset unless given
  // here, and so are LPDEST and PRINTER and the locale variables (LC_ALL,
  // LC_CTYPE, LANG); CUPS_SERVER and CUPS_SERVERROOT point at no spooler
  // unless CUPS_SERVER is given. PAPERSIZE is "letter" (see test_paper_size
  // below) unless given here.
  std::vector<std::pair<std::string, std::string>> env = {};
  // Variables to unset.
  std::vector<std::string> unset = {};
  std::string cwd = {};  // working directory; the test's own when empty
  std::string stdin_path = {};  // what standard input reads; /dev/null when empty
};

// The tests run as on a host set up for Letter paper, whatever this machine's
// /etc/papersize says: the test process sets PAPERSIZE=letter and unsets
// PAPERCONF before any test, so the program and Ghostscript, which both ask
// libpaper, lay out and render Letter unless a test says otherwise.
constexpr const char* test_paper_size = "letter";

// Runs build/zorvel with `args` (the program name is added).
program_result run_program(const std::vector<std::string>& args, const program_setup& setup = {});

// The path of the built program.
std::string program_path();
