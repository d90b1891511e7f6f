// Running shell commands from tests: one way to quote a word and one way to
// run a command and keep what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_tree.h"

struct shell_result {
  int status = -1;  // exit status, or -1 when the shell did not exit normally
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
};

// Runs `command` with sh, standard input from /dev/null, and captures what it
// writes. The caller quotes the command's words.
inline shell_result run_shell(const std::string& command) {
  temp_tree capture;
  const std::string out_path = capture.at("stdout");
  const std::string err_path = capture.at("stderr");
  const std::string whole =
      "( " + command + " ) </dev/null >'" + out_path + "' 2>'" + err_path + "'";
  int raw = std::system(whole.c_str());
  shell_result r;
  if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

// A word in single quotes for sh; a quote inside it is closed, escaped and
// reopened.
inline std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// True when `name` is a command on the PATH.
inline bool have_command(const std::string& name) {
  return run_shell("command -v " + quoted(name)).status == 0;
}
