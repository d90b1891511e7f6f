// Standard input into an unnamed temporary file: O_TMPFILE where the file
// system has it, else a file made with mkstemp and removed at once.
#include "platform/input_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t copy_block_size = 256 * 1024;

// An unnamed file for reading and writing in `dir`; -1 when none can be made.
int make_unnamed_file(const std::string& dir) {
#ifdef O_TMPFILE
  int fd = ::open(dir.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Only a file system without unnamed files is worth the second way.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
  std::string pattern = dir + "/zorvel-stdin-XXXXXX";
  int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(pattern.c_str());
  return named;
}

// Writes all of `data`; false when the file cannot take it.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

input_copy::~input_copy() {
  if (fd_ >= 0) ::close(fd_);
}

std::string input_copy::temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

input_copy::outcome input_copy::copy_from(int from) {
  if (::isatty(from)) return outcome::terminal;
  std::unique_ptr<char[]> block(new char[copy_block_size]);
  int file = -1;
  uint64_t copied = 0;
  for (;;) {
    ssize_t got = ::read(from, block.get(), copy_block_size);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (file >= 0) ::close(file);
      return outcome::read_failed;
    }
    if (got == 0) break;
    // The file is made once there is something to keep.
    if (file < 0 && (file = make_unnamed_file(temporary_directory())) < 0) {
      return outcome::store_failed;
    }
    if (!write_all(file, block.get(), static_cast<size_t>(got))) {
      ::close(file);
      return outcome::store_failed;
    }
    copied += static_cast<uint64_t>(got);
  }
  if (copied == 0) return outcome::empty;
  if (::lseek(file, 0, SEEK_SET) != 0) {
    ::close(file);
    return outcome::store_failed;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = file;
  size_ = copied;
  read_at_ = ::time(nullptr);
  return outcome::copied;
}
