// Runs the built program for whole-program tests.
#include "support/program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "support/temp_tree.h"

extern char** environ;

namespace {

// Set once, before main() runs any test; every child process inherits it.
const bool letter_paper_host = [] {
  setenv("PAPERSIZE", test_paper_size, 1);
  unsetenv("PAPERCONF");
  return true;
}();

}  // namespace

std::string program_path() { return ZORVEL_BINARY; }

program_result run_program(const std::vector<std::string>& args, const program_setup& setup) {
  temp_tree capture;
  const std::string out_path = capture.path() + "/stdout";
  const std::string err_path = capture.path() + "/stderr";

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    // The locale chooses the default character set: a test sets it when it
    // means to, so that every other test reads bytes as they stand.
    bool replaced = name == "ZVLCMD" || name == "ZVLTITLE" || name == "LOGNAME" ||
                    name == "CUPS_SERVER" || name == "CUPS_SERVERROOT" || name == "LPDEST" ||
                    name == "PRINTER" || name == "LC_ALL" || name == "LC_CTYPE" || name == "LANG";
    for (const auto& [key, value] : setup.env) replaced = replaced || key == name;
    for (const std::string& key : setup.unset) replaced = replaced || key == name;
    if (!replaced) env_strings.push_back(entry);
  }
  // No test reaches the machine's own print spooler: unless the test names a
  // server (its private one), the program looks for one where none is.
  bool names_server = false;
  for (const auto& [key, value] : setup.env) names_server = names_server || key == "CUPS_SERVER";
  if (!names_server) {
    env_strings.push_back("CUPS_SERVER=" + std::string(no_spooler_socket));
    env_strings.push_back("CUPS_SERVERROOT=" + std::string(no_spooler_socket));
  }
  for (const auto& [key, value] : setup.env) env_strings.push_back(key + "=" + value);

  std::vector<char*> argv;
  std::string program = program_path();
  argv.push_back(program.data());
  std::vector<std::string> arg_copies = args;
  for (std::string& a : arg_copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in_fd =
        open(setup.stdin_path.empty() ? "/dev/null" : setup.stdin_path.c_str(), O_RDONLY);
    if (out_fd < 0 || err_fd < 0 || in_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  program_result result;
  int wstatus = 0;
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &wstatus, 0, &usage) == pid && WIFEXITED(wstatus)) {
    result.status = WEXITSTATUS(wstatus);
  }
  result.peak_rss_kb = usage.ru_maxrss;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}
