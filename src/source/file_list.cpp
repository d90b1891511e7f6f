// Source file list.
#include "source/file_list.h"

#include <algorithm>

#include "platform/dos_dir.h"
#include "platform/host_path.h"

namespace {

// Search mask: ordinary, read-only and hidden files.
constexpr unsigned search_attributes = dos_attr_read_only | dos_attr_hidden;

// The absolute directory string of an argument: an absolute directory as
// written, no directory as the current one, a relative one resolved against
// the current directory ("." skipped, ".." stopping at the root).
std::string directory_string(const std::string& wildpath) {
  dos_path_parts parts = dos_split_path(wildpath);
  to_upper_ascii(parts.drive);
  // Only the current drive exists: a search on any other has failed already.
  parts.drive = std::string(1, static_cast<char>('@' + dos_get_drive())) + ":";
  std::string fullpath = dos_current_directory();
  if (!fullpath.empty() && fullpath.back() == '\\') fullpath.pop_back();

  if (!parts.dir.empty() && parts.dir[0] == '\\') return parts.drive + parts.dir;
  if (parts.dir.empty()) return fullpath + "\\";
  size_t start = 0;
  while (start < parts.dir.size()) {
    size_t end = parts.dir.find('\\', start);
    if (end == std::string::npos) end = parts.dir.size();
    std::string_view component(parts.dir.data() + start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      size_t cut = fullpath.rfind('\\');
      if (cut != std::string::npos) fullpath.erase(cut);
    } else {
      fullpath += '\\';
      fullpath += component;
    }
  }
  return fullpath + "\\";
}

}  // namespace

run_status add_files_to_list(std::string& wildpath, std::vector<file_entry>& list,
                             entry_times times) {
  std::replace(wildpath.begin(), wildpath.end(), '/', '\\');
  dos_find_data found;
  if (!dos_find_first(wildpath, search_attributes, found,
                      times == entry_times::when_opened ? match_detail::regular_names
                                                        : match_detail::everything)) {
    return run_status::failure(status_failure, "\nNo files found in path " + wildpath + "\n");
  }
  const std::string directory = directory_string(wildpath);
  bool first = true;
  do {
    const dos_match& match = found.match();
    file_entry& entry = list.emplace_back();
    entry.path = directory;
    // Only the first entry of an argument shows its directory in upper case.
    if (first) to_upper_ascii(entry.path);
    first = false;
    entry.filename = match.name;
    entry.time = match.wr_time;
    entry.date = match.wr_date;
    entry.size = match.size;
    entry.stamped = match.described;
    entry.host_dir = found.host_dir;
  } while (dos_find_next(found));
  return {};
}

void add_standard_input_to_list(std::vector<file_entry>& list) {
  file_entry& entry = list.emplace_back();
  entry.filename = "stdin";
  entry.standard_input = true;
  entry.stamped = false;
}

void stamp_entry(file_entry& entry, uint64_t size, time_t moment) {
  const dos_date_time stamp = dos_time_date(moment);
  entry.time = stamp.time;
  entry.date = stamp.date;
  entry.size = size;
  entry.stamped = true;
}

std::string host_path_of_entry(const file_entry& entry) {
  return join_host_path(entry.host_dir, entry.filename);
}

std::string shown_path_of_entry(const file_entry& entry) {
  if (entry.standard_input) return entry.filename;
  std::string shown = entry.path + entry.filename;
  to_upper_ascii(shown);
  return shown;
}
