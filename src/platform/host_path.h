// Host paths: turns the DOS paths that users type (drive C:, backslashes, names
// in any letter case) into paths of this host. The host has one drive, C:,
// whose root is "/"; every other drive letter does not exist.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Letter case as DOS knows it: ASCII letters only.
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Changes every letter a to z in `text` to upper case.
void to_upper_ascii(std::string& text);
// True when the two names are equal but for ASCII letter case.
bool ascii_iequal(std::string_view a, std::string_view b);

// Both "\" and "/" separate the components of a DOS path.
inline bool is_dos_separator(char c) { return c == '\\' || c == '/'; }

// Joins a host directory ("" for the working directory, "/" for the root) and
// a name.
std::string join_host_path(const std::string& dir, std::string_view name);

// An entry of a directory as a listing gives it.
struct dir_entry {
  std::string_view name;
  int dir_fd;    // the directory, open while it is listed (to look the entry up by its name)
  bool regular;  // the listing says it is a regular file (when it does not, it may still be one)
};

// Calls `visit` with every entry of host directory `dir` ("" for the working
// directory), "." and ".." included; false when it cannot be read.
bool for_each_entry(const std::string& dir, const std::function<void(const dir_entry&)>& visit);

// The entry of host directory `dir` named `name`: the exact name when it
// exists, else the first name in byte order that differs only in ASCII letter
// case; empty when there is neither.
std::string find_entry_name(const std::string& dir, std::string_view name);

// The host path of a DOS path: "\" and "/" both separate; "C:" with a
// separator after it, or a leading separator, is the root; "C:" followed by
// anything else, or no drive, is relative to the working directory. Each
// component is looked up without regard to letter case; a component that does
// not exist is kept as typed. No value for a path on any other drive.
std::optional<std::string> host_path_of(std::string_view dos_path);

// True when a command-line argument is an absolute host path rather than a
// switch: it begins with "/", holds another "/", and the text before its last
// "/" names an existing directory of the host, looked up exactly as written
// ("/var/log/syslog", "/tmp/*.txt"; not "/L" nor "/Tq3/q4" when there is no
// directory "/Tq3").
bool is_absolute_host_path(std::string_view argument);
