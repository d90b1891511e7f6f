// DOS directory services on this host: directory search (first and next, with
// an attribute mask and the wildcards * and ?), the current drive and its
// directory, and path splitting. The host has one drive, C:, rooted at "/";
// its current directory is the process's working directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

constexpr unsigned dos_attr_read_only = 0x01;
constexpr unsigned dos_attr_hidden = 0x02;
constexpr unsigned dos_drive_c = 3;  // drive numbers count from 1 for A:

// One entry the search found.
struct dos_match {
  std::string name;      // the whole name as it stands on disk
  uint8_t attrib = 0;
  uint16_t wr_time = 0;  // packed DOS time of the last modification
  uint16_t wr_date = 0;  // packed DOS date of the last modification
  uint64_t size = 0;
  // False when size and time are left to be read when the file is opened
  // (a search that takes the listing's word that an entry is a regular file).
  bool described = true;
};

// How much a search reads of each match.
enum class match_detail {
  everything,     // name, attributes, size and time
  regular_names,  // size and time only for matches the listing does not say are regular files
};

// A search: what it found and how far it has gone.
struct dos_find_data {
  std::string host_dir;  // host directory the search looked in
  std::vector<dos_match> found;
  size_t next = 0;  // the entry after the current one
  // The entry the last successful dos_find_first or dos_find_next gave.
  const dos_match& match() const { return found[next - 1]; }
};

// Starts a search over `pattern` (drive, directory, last component with
// wildcards); false when nothing matches or the drive or directory does not
// exist. Finds regular files and links to them, in byte order of names; names
// that begin with a dot only when `attributes` holds dos_attr_hidden.
bool dos_find_first(std::string_view pattern, unsigned attributes, dos_find_data& data,
                    match_detail detail = match_detail::everything);
// The next match of the same search; false when none is left.
bool dos_find_next(dos_find_data& data);

// The current drive's number (1 for A:); always C: here.
unsigned dos_get_drive();
// The current directory of the current drive: "C:\" and the working directory's
// components joined by backslashes ("C:\home\ann"), or "C:\" at the root.
std::string dos_current_directory();

// Splits a DOS path into drive ("C:" or empty), directory (up to and including
// the last separator, or empty), base name and extension (with its point).
struct dos_path_parts {
  std::string drive, dir, name, ext;
};
dos_path_parts dos_split_path(std::string_view path);

// Whole-name wildcard match without regard to ASCII letter case: * is any run
// of bytes, ? one byte; a pattern that ends in ".*" also matches names with no dot.
bool wildcard_match(std::string_view pattern, std::string_view name);

// The packed DOS time and date words of a moment.
struct dos_date_time {
  uint16_t time = 0;
  uint16_t date = 0;
};
// A moment in local time as DOS words, held to the range DOS can show
// (1980-01-01 00:00:00 to 2107-12-31 23:59:58).
dos_date_time dos_time_date(time_t moment);

// The fields of packed DOS words; the year in two digits (80 for 1980).
struct dos_stamp {
  unsigned month, day, year, hour, min, sec;
};
dos_stamp unpack_dos_stamp(dos_date_time words);
