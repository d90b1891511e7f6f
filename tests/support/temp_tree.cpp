// Temporary directory trees for tests.
#include "support/temp_tree.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Makes the tree under TMPDIR when it is set and not empty, else under /tmp. mkdtemp replaces the
// six X's in place, so pattern then holds the new directory's name. canonical resolves any
// symbolic links on the way, so path() and at() give the real absolute location.
temp_tree::temp_tree() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zorvel-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = std::filesystem::canonical(pattern).string();
}

// The error_code overload keeps a failed removal from throwing out of the destructor; whatever
// could not be removed stays on disk.
temp_tree::~temp_tree() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

// Plain concatenation with no normalising: "a/b" gives root_ + "/a/b", and an empty name gives the
// root with a trailing slash.
std::string temp_tree::at(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

std::string temp_tree::write(std::string_view relative, std::string_view content) {
  std::string full = at(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  write_file(full, content);
  return full;
}

std::string temp_tree::make_dir(std::string_view relative) {
  std::string full = at(relative);
  std::filesystem::create_directories(full);
  return full;
}

// Sets the access time and the modification time both to `when`, as seconds since the epoch.
void temp_tree::set_mtime(std::string_view relative, time_t when) {
  struct utimbuf times{when, when};
  if (utime(at(relative).c_str(), &times) != 0) throw std::runtime_error("utime failed");
}

// When the file cannot be opened, no bytes are inserted and the result is the empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}
