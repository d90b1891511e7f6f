// Source file list: turns each file argument (a DOS path that may hold the
// wildcards * and ?) into entries naming the files to print, in command-line
// order and, within one argument, in byte order of names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "settings/status.h"

// One source file to print.
struct file_entry {
  std::string filename;  // the name as it stands on disk
  std::string path;      // absolute DOS directory, ending in a backslash ("C:\DOCS\")
  uint16_t time = 0;     // packed DOS time of the last modification
  uint16_t date = 0;     // packed DOS date of the last modification
  uint64_t size = 0;     // size in bytes
  std::string host_dir;  // host directory in which the search found the file
  bool standard_input = false;  // the entry is standard input ("-"), not a file
  // False until the size and time are known: standard input's are set once
  // it has been read, and, with entry_times::when_opened, a file's once it
  // is open.
  bool stamped = true;
};

// When a listed file's size and time are taken.
enum class entry_times {
  when_listed,
  // When the file is opened (stamp_entry), for the files a directory listing
  // says are regular: a run that prints them then looks each up once.
  when_opened,
};

// Appends the files matching `wildpath` (changed in place: "/" becomes "\") to
// `list`. When nothing matches, fails with "No files found in path" and adds
// nothing.
[[nodiscard]] run_status add_files_to_list(std::string& wildpath, std::vector<file_entry>& list,
                                           entry_times times = entry_times::when_listed);

// Appends the entry for standard input, named "stdin" with no directory; its
// date, time and size are set once it has been read (stamp_entry).
void add_standard_input_to_list(std::vector<file_entry>& list);
// Gives an entry its size and time: a file's size and last modification when
// it was opened, or standard input's size and the moment it was read.
void stamp_entry(file_entry& entry, uint64_t size, time_t moment);

// The host path through which an entry's source is opened.
std::string host_path_of_entry(const file_entry& entry);

// The path the title block shows: the entry's directory and name, upper case;
// "stdin" for standard input.
std::string shown_path_of_entry(const file_entry& entry);
