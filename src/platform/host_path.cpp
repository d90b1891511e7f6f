// Host paths: DOS path to host path, with letter-case-blind lookup.
#include "platform/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace {

// Deleter for the unique_ptr in for_each_entry, so the listing is closed on every return path.
struct dir_closer {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

void to_upper_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string join_host_path(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string joined = dir;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool for_each_entry(const std::string& dir, const std::function<void(const dir_entry&)>& visit) {
  // An empty dir lists the working directory, the same way join_host_path treats it.
  std::unique_ptr<DIR, dir_closer> d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return false;
  const int fd = dirfd(d.get());
  while (dirent* e = readdir(d.get())) visit({e->d_name, fd, e->d_type == DT_REG});
  return true;
}

std::string find_entry_name(const std::string& dir, std::string_view name) {
  struct stat st;
  if (name == "." || name == ".." ||
      fstatat(AT_FDCWD, join_host_path(dir, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::string(name);
  }
  std::string best;
  for_each_entry(dir, [&](const dir_entry& candidate) {
    // Keeping the least name makes the choice independent of listing order: for "readme", "README"
    // wins over "ReadMe" because 'E' sorts before 'e'.
    if (ascii_iequal(candidate.name, name) && (best.empty() || candidate.name < best)) {
      best = candidate.name;
    }
  });
  return best;
}

std::optional<std::string> host_path_of(std::string_view dos_path) {
  std::string host;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (ascii_lower(dos_path[0]) != 'c') return std::nullopt;
    dos_path.remove_prefix(2);
  }
  if (!dos_path.empty() && is_dos_separator(dos_path[0])) host = "/";
  while (!dos_path.empty()) {
    size_t cut = 0;
    while (cut < dos_path.size() && !is_dos_separator(dos_path[cut])) ++cut;
    std::string_view component = dos_path.substr(0, cut);
    // Drops the separator along with the component; empty components from doubled separators are
    // skipped below.
    dos_path.remove_prefix(cut < dos_path.size() ? cut + 1 : cut);
    if (component.empty()) continue;
    std::string on_disk = find_entry_name(host, component);
    // A missing component is kept as typed, and so is every component after it, because their
    // directory cannot be listed.
    host = join_host_path(host, on_disk.empty() ? component : std::string_view(on_disk));
  }
  return host;
}

bool is_absolute_host_path(std::string_view argument) {
  if (argument.empty() || argument[0] != '/') return false;
  const size_t last = argument.rfind('/');
  // A single slash, as in "/L", marks a switch.
  if (last == 0) return false;
  // "//name" keeps the root as its directory.
  const std::string directory(argument.substr(0, last == 1 ? 1 : last));
  struct stat st;
  return stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
