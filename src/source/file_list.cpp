// Source file list.
#include "source/file_list.h"

#include <algorithm>

#include "job/run_end.h"
#include "job/settings.h"
#include "platform/dos_dir.h"
#include "platform/host_path.h"
#include "platform/text_stream.h"

std::vector<file_entry> file_list;

namespace {

// Search mask: ordinary, read-only and hidden files.
constexpr unsigned search_attributes = dos_attr_read_only | dos_attr_hidden;

// The absolute directory string of an argument: an absolute directory as
// written, no directory as the current one, a relative one resolved against
// the current directory ("." skipped, ".." stopping at the root).
std::string directory_string(const std::string& wildpath) {
  dos_path_parts parts = dos_split_path(wildpath);
  to_upper_ascii(parts.drive);
  const char current_letter = static_cast<char>('@' + dos_get_drive());
  std::string fullpath;
  if (!parts.drive.empty() && parts.drive[0] != current_letter) {
    unsigned previous = dos_get_drive();
    dos_set_drive(static_cast<unsigned>(parts.drive[0] - '@'));
    fullpath = dos_current_directory();
    dos_set_drive(previous);
  } else {
    parts.drive = std::string(1, current_letter) + ":";
    fullpath = dos_current_directory();
  }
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

size_t add_files_to_list(std::string& wildpath, size_t index) {
  std::replace(wildpath.begin(), wildpath.end(), '/', '\\');
  dos_find_data found;
  if (!dos_find_first(wildpath, search_attributes, found)) {
    end_run(status_failure, "\nNo files found in path " + wildpath + "\n");
  }
  const std::string directory = directory_string(wildpath);
  size_t count = 0;
  do {
    if (file_list.size() < index + 1) file_list.resize(index + 1);
    file_entry& entry = file_list[index];
    entry.path = directory;
    if (count == 0) to_upper_ascii(entry.path);
    entry.filename = found.name;
    entry.time = found.wr_time;
    entry.date = found.wr_date;
    entry.size = found.size;
    entry.host_dir = found.host_dir;
    ++count;
    if (verbose) {
      text_output& err = standard_error();
      err.write("Found ");
      err.write(entry.path);
      err.write(found.name);
      err.write("\n");
      err.flush();
    }
    ++index;
  } while (dos_find_next(found));
  return count;
}

std::string host_path_of_entry(const file_entry& entry) {
  return join_host_path(entry.host_dir, entry.filename);
}
