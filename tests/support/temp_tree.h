// Temporary directory trees for tests: made fresh, removed with the object.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

class temp_tree {
 public:
  temp_tree();
  ~temp_tree();
  temp_tree(const temp_tree&) = delete;
  temp_tree& operator=(const temp_tree&) = delete;

  // The tree's absolute host path, without a trailing slash.
  const std::string& path() const { return root_; }
  // The absolute host path of a name inside the tree.
  std::string at(std::string_view relative) const;
  // Writes a file (making its directories) and gives its absolute path.
  std::string write(std::string_view relative, std::string_view content);
  // Makes a directory (and its parents) and gives its absolute path.
  std::string make_dir(std::string_view relative);
  // Sets a file's modification time.
  void set_mtime(std::string_view relative, time_t when);

 private:
  std::string root_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);
// Writes a whole file, replacing it.
void write_file(const std::string& path, std::string_view content);
