// Host paths: turns the DOS paths that users type (drive C:, backslashes, names
// in any letter case) into paths of this host. The host has one drive, C:,
// whose root is "/"; every other drive letter does not exist.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when the two names are equal but for ASCII letter case.
bool ascii_iequal(std::string_view a, std::string_view b);

// Joins a host directory ("" for the working directory, "/" for the root) and
// a name.
std::string join_host_path(const std::string& dir, std::string_view name);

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
