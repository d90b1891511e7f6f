// DOS directory services over the host's directory API.
#include "platform/dos_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/host_path.h"

namespace {

bool glob_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A match for the entry `name`: its name and attributes.
dos_match match_named(std::string_view name) {
  dos_match m;
  m.name = name;
  m.attrib = name[0] == '.' ? dos_attr_hidden : 0;
  return m;
}

// Fills a match for the entry `name` from what stat gave for it; false
// unless it is a regular file or a link to one.
bool describe_file(std::string_view name, const struct stat& st, dos_match& m) {
  if (!S_ISREG(st.st_mode)) return false;
  m = match_named(name);
  m.size = static_cast<uint64_t>(st.st_size);
  const dos_date_time written = dos_time_date(st.st_mtime);
  m.wr_time = written.time;
  m.wr_date = written.date;
  return true;
}

// Puts matches in byte order of their names: the names are sorted, each with
// the place of its match, and the matches then moved once each. A name's
// first eight bytes, as a number, decide most comparisons; a name holds no
// NUL, so the zeros that pad a shorter one keep the order.
void sort_by_name(std::vector<dos_match>& matches) {
  struct sort_key {
    uint64_t head;  // the first eight bytes, the first the most significant
    std::string_view name;
    size_t at;
  };
  std::vector<sort_key> order;
  order.reserve(matches.size());
  for (size_t i = 0; i < matches.size(); ++i) {
    const std::string& name = matches[i].name;
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) {
      head = head << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
    }
    order.push_back({head, name, i});
  }
  std::sort(order.begin(), order.end(), [](const sort_key& a, const sort_key& b) {
    return a.head != b.head ? a.head < b.head : a.name < b.name;
  });
  std::vector<dos_match> sorted;
  sorted.reserve(matches.size());
  for (const sort_key& key : order) sorted.push_back(std::move(matches[key.at]));
  matches = std::move(sorted);
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (glob_match(pattern, name)) return true;
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         glob_match(pattern.substr(0, pattern.size() - 2), name);
}

dos_date_time dos_time_date(time_t moment) {
  struct tm t {};
  bool known = localtime_r(&moment, &t) != nullptr;
  if (!known ? moment < 0 : t.tm_year < 80) {
    t = {};
    t.tm_year = 80;
    t.tm_mday = 1;
  } else if (!known || t.tm_year > 207) {
    t = {};
    t.tm_year = 207;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
  }
  dos_date_time words;
  words.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  words.date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  return words;
}

dos_stamp unpack_dos_stamp(dos_date_time words) {
  dos_stamp s;
  s.year = static_cast<uint8_t>((words.date >> 9) + 80);
  if (s.year > 99) s.year -= 100;
  s.month = (words.date >> 5) & 15;
  s.day = words.date & 31;
  s.hour = words.time >> 11;
  s.min = (words.time >> 5) & 63;
  s.sec = (words.time & 31) * 2;
  return s;
}

bool dos_find_first(std::string_view pattern, unsigned attributes, dos_find_data& data,
                    match_detail detail) {
  data.found.clear();
  data.next = 0;
  size_t last_sep = pattern.size();
  while (last_sep > 0 && !is_dos_separator(pattern[last_sep - 1])) --last_sep;
  std::string_view dir_part = pattern.substr(0, last_sep);
  std::string_view name_part = pattern.substr(last_sep);
  if (last_sep == 0 && pattern.size() >= 2 && pattern[1] == ':') {
    dir_part = pattern.substr(0, 2);
    name_part = pattern.substr(2);
  }
  std::optional<std::string> dir = host_path_of(dir_part);
  if (!dir || name_part.empty()) return false;
  data.host_dir = *dir;

  bool hidden_ok = (attributes & dos_attr_hidden) != 0;
  dos_match m;
  if (name_part.find_first_of("*?") == std::string_view::npos) {
    std::string on_disk = find_entry_name(*dir, name_part);
    struct stat st;
    if (!on_disk.empty() && (hidden_ok || on_disk[0] != '.') &&
        stat(join_host_path(*dir, on_disk).c_str(), &st) == 0 && describe_file(on_disk, st, m)) {
      data.found.push_back(m);
    }
  } else {
    // Each match is looked up in the directory being listed, by its name;
    // for regular_names, not a match the listing gives as a regular file.
    bool listed = for_each_entry(*dir, [&](const dir_entry& entry) {
      const std::string_view name = entry.name;
      if (name == "." || name == "..") return;
      if (!hidden_ok && name[0] == '.') return;
      if (!wildcard_match(name_part, name)) return;
      if (entry.regular && detail == match_detail::regular_names) {
        dos_match& listed_file = data.found.emplace_back(match_named(name));
        listed_file.described = false;  // size and time read when it is opened
        return;
      }
      struct stat st;
      if (fstatat(entry.dir_fd, std::string(name).c_str(), &st, 0) == 0 && describe_file(name, st, m)) {
        data.found.push_back(m);
      }
    });
    if (!listed) return false;
    sort_by_name(data.found);
  }
  return dos_find_next(data);
}

bool dos_find_next(dos_find_data& data) {
  if (data.next >= data.found.size()) return false;
  ++data.next;
  return true;
}

unsigned dos_get_drive() { return dos_drive_c; }

std::string dos_current_directory() {
  std::string cwd;
  std::unique_ptr<char, decltype(&free)> here(getcwd(nullptr, 0), &free);
  if (here) cwd = here.get();
  std::string dos = "C:\\";
  for (char c : cwd.size() > 1 ? std::string_view(cwd).substr(1) : std::string_view()) {
    dos += c == '/' ? '\\' : c;
  }
  return dos;
}

dos_path_parts dos_split_path(std::string_view path) {
  dos_path_parts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t last_sep = path.size();
  while (last_sep > 0 && !is_dos_separator(path[last_sep - 1])) --last_sep;
  parts.dir = std::string(path.substr(0, last_sep));
  std::string_view file = path.substr(last_sep);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) dot = file.size();
  parts.name = std::string(file.substr(0, dot));
  parts.ext = std::string(file.substr(dot));
  return parts;
}
