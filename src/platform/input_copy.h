// Standard input kept as a file: its bytes are read once, to their end, into
// an unnamed temporary file (it has no name on disk and vanishes with the
// program), so that memory stays flat however long the input is and every
// pass over it reads the same text.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class input_copy {
 public:
  enum class outcome {
    copied,         // the input is in the file
    terminal,       // standard input is a terminal: nothing was read
    empty,          // the input held no byte
    read_failed,    // reading standard input failed
    store_failed,   // the temporary file could not be made or written
  };

  input_copy() = default;
  ~input_copy();
  input_copy(const input_copy&) = delete;
  input_copy& operator=(const input_copy&) = delete;

  // Reads descriptor `from` (standard input) to its end into a temporary file
  // in $TMPDIR, else /tmp.
  outcome copy_from(int from);

  // The descriptor of the file, once copied; -1 before.
  int fd() const { return fd_; }
  // Bytes copied.
  uint64_t size() const { return size_; }
  // The moment the copy was complete.
  time_t read_at() const { return read_at_; }
  // The directory the file was made in.
  static std::string temporary_directory();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  time_t read_at_ = 0;
};
