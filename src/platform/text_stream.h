// Text streams: the one layer through which the program reads every file and
// writes every byte. Input is read in large blocks and translated on the way in
// (carriage return + line feed becomes a line feed, byte 0x1A ends the text);
// output is gathered in a large buffer and every line feed leaves as carriage
// return + line feed. Callers see only translated bytes; how blocks are read and
// written is this file's business.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_file.h"

// A source read in text mode.
class text_input {
 public:
  static constexpr size_t block_size = 128 * 1024;

  text_input();
  ~text_input();
  text_input(const text_input&) = delete;
  text_input& operator=(const text_input&) = delete;

  // Opens a host path for reading, without blocking; false when it cannot be
  // opened. Only a regular file is read, and only up to the size it had when
  // opened, in every pass: its text stays the same while it grows. Anything
  // else opens but cannot be read (failed() from the start), and a file that
  // ends short of that size (cut while read) fails there.
  bool open(const std::string& host_path);
  // Opens a file named relative to an open directory, as open does.
  bool open_at(int dir_fd, const std::string& name);
  // Reads the regular file open as `fd` from its start, through a descriptor
  // of its own (the copy of standard input); false when that cannot be had.
  bool open_copy_of(int fd);
  // Reads the bytes from `begin` to `end` of the file `whole` has open, through
  // its descriptor (which must stay open), in blocks of `block_bytes`; the
  // text starts there as at the start of a file. Reaching `end` before the end
  // of the file is not the end of the text: next_block() is empty, at_part_end()
  // tells, and extend_to_end() lets reading go on to the end of the file.
  // False when `whole` is no open file.
  bool open_part(const text_input& whole, uint64_t begin, uint64_t end,
                 size_t block_bytes = block_size);
  bool at_part_end() const { return part_end_; }
  void extend_to_end();
  // The offset in the file just past the raw bytes of the text delivered so
  // far, when the last block did not stop at byte 0x1A.
  uint64_t raw_offset() const { return delivered_raw_end_; }
  // The file offset just past the first line feed at or after `from` among
  // the next `within` bytes of the file; 0 when there is none.
  uint64_t line_start_after(uint64_t from, uint64_t within) const;
  // The file's size when it was opened (how far any pass reads).
  uint64_t size_at_open() const { return raw_limit_; }
  // The file's last modification when opened (a regular file's).
  time_t modified_at_open() const { return modified_at_open_; }
  bool is_file() const { return fd_ >= 0; }
  // Reads the given bytes as if they were a file's (tests, fuzzers, benchmarks).
  // The bytes must outlive the stream. With fail_after, reading fails once
  // that many raw bytes have been delivered, as a failing disk would.
  void open_memory(std::string_view bytes, size_t fail_after = SIZE_MAX);
  void close();
  bool is_open() const { return fd_ >= 0 || from_memory_; }

  // The next translated byte, or -1 at the end of the text.
  int get() {
    if (pos_ == end_ && !fill()) return -1;
    return static_cast<unsigned char>(*pos_++);
  }
  // The translated bytes ready now, consumed by this call; empty at the end.
  std::string_view next_block();
  // Up to n translated bytes into buf; the number delivered.
  size_t read(char* buf, size_t n);
  // The bytes up to and including the next line feed, at most n - 1 of them,
  // then a NUL; the number of bytes delivered, 0 when no byte is left.
  size_t read_line(char* buf, size_t n);
  // Back to the first byte; clears the end mark. While the buffer still holds
  // the text's first block (a short file, or a pass that read only the start)
  // nothing is read again.
  void rewind();
  // Frees the read buffer while the stream is not read; reading then starts
  // over from the start.
  void release_buffer();
  // True once a read (not the end of the file) has failed.
  bool failed() const { return failed_; }

 private:
  // Where reading stands: the bytes ready and what the next read must know.
  struct read_state {
    char* pos = nullptr;
    char* end = nullptr;
    bool end_mark = false;  // 0x1A or the true end of the file was reached
    bool carry_cr = false;  // the last raw block ended in a carriage return
  };

  bool fill();
  bool fill_from_source();
  void start_over();
  size_t read_raw(char* into, size_t n);

  int fd_ = -1;
  bool owns_fd_ = true;
  bool from_memory_ = false;
  size_t block_bytes_ = block_size;
  std::string_view memory_;
  size_t memory_pos_ = 0;
  size_t memory_fail_after_ = SIZE_MAX;
  uint64_t raw_limit_ = UINT64_MAX;  // the file's size when opened: read no further
  time_t modified_at_open_ = 0;
  uint64_t part_limit_ = UINT64_MAX; // a part's end, before which a part reads
  uint64_t raw_pos_ = 0;             // the file offset of the next raw byte
  uint64_t raw_start_ = 0;           // where the text starts in the file
  uint64_t delivered_raw_end_ = 0;   // see raw_offset()
  bool part_end_ = false;            // a part's end was reached

  std::unique_ptr<char[]> buffer_;  // one byte in front for a carried carriage return
  char* pos_ = nullptr;
  char* end_ = nullptr;
  bool end_mark_ = false;   // 0x1A or the true end of the file was reached
  bool carry_cr_ = false;   // the last raw block ended in a carriage return
  bool failed_ = false;
  bool at_start_ = true;     // nothing read since the start
  bool first_kept_ = false;  // the buffer still holds the first block, as first_
  read_state first_;         // the state right after the first block was read
};

// A fixed text as a text output writes it, each line feed as carriage return
// + line feed, made when the program is compiled. For loops that place many
// pieces straight into the output buffer (text_output::claim).
template <size_t N>
struct output_text {
  consteval output_text(const char (&text)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
      if (text[i] == '\n') bytes[size++] = '\r';
      bytes[size++] = text[i];
    }
  }
  std::string_view view() const { return std::string_view(bytes, size); }

  char bytes[2 * N] = {};
  size_t size = 0;
};

// "%4.2f": at least four characters, two decimals, to the nearest hundredth.
std::string format_fixed2(double value);

// Takes the full buffers of a text output that hands its blocks on (another
// thread writes them out), giving back an empty buffer of the same size.
class block_taker {
 public:
  virtual ~block_taker() = default;
  virtual std::unique_ptr<char[]> take(std::unique_ptr<char[]> full, size_t size) = 0;
};

// A destination written in text mode: a file, a device, a standard stream,
// another destination (output_sink) or, for tests, a string in memory.
// Bytes are gathered in a buffer and handed on when it is full, at flush, and
// at the end of every job.
class text_output {
 public:
  static constexpr size_t buffer_size = 128 * 1024;

  text_output() = default;
  explicit text_output(int fd) : file_(fd) {}
  ~text_output() = default;
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;

  // Opens a host path for appending; with create the file is made when absent
  // (permissions 0666 less the umask). False when it cannot be opened. A
  // regular file takes its jobs whole or not at all (platform/output_file.h).
  bool open_append(const std::string& host_path, bool create);
  // Sends everything written from now on to `sink` (not owned) instead.
  void send_to(output_sink* sink);
  // Sends everything written from now on to memory instead (tests).
  void capture(std::string* sink);
  // Gathers everything written from now on in buffers of `capacity` bytes (at
  // least 16 KiB), each handed whole to `taker` when full and at flush; the
  // first is `first` when given.
  void hand_blocks_to(block_taker* taker, size_t capacity,
                      std::unique_ptr<char[]> first = nullptr);
  bool is_open() const { return capture_ || sink_ || file_.is_open(); }

  void put(char c) {
    if (c == '\n') {
      write_line_end();
      return;
    }
    if (used_ == capacity_) drain();
    buffer()[used_++] = c;
  }
  // Writes text, every line feed as carriage return + line feed.
  void write(std::string_view text);
  // Writes text that holds no line feed. (The pieces of a prolog are short
  // and many: one that fits is copied here, where its length is known.)
  void write_plain(std::string_view text) {
    if (buffer_ && text.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      return;
    }
    write_plain_in_pieces(text);
  }
  void write_line_end() {
    reserve(2);
    char* b = buffer();
    b[used_++] = '\r';
    b[used_++] = '\n';
  }
  // "%u" / "%lu"
  void write_uint(uint64_t value) {
    reserve(20);
    char* b = buffer() + used_;
    used_ += static_cast<size_t>(std::to_chars(b, b + 20, value).ptr - b);
  }
  // "%02u"
  void write_uint2(unsigned value);

  // Room for at least n bytes (n up to buffer_size) placed straight into the
  // buffer, untranslated; commit() then takes the bytes up to `end`.
  char* claim(size_t n) {
    reserve(n);
    return buffer() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }

  // Job boundaries (see output_sink): begin_job before a job's first byte,
  // with the job's name (what a spooler lists), end_job after its last, which
  // hands the job on and gives false when any of it failed (the job is then
  // taken back); abort_job when the job will not be completed. output_job
  // calls them.
  bool begin_job(const std::string& name);
  bool end_job();
  void abort_job();

  // Hands everything buffered to the system; false if any write has failed.
  bool flush();
  // Flushes, then frees the buffer until the next byte is written.
  bool release_buffer();
  // Flushes and closes a stream opened by name; false if any write has failed.
  bool close();
  bool failed() const { return failed_; }
  // Writes bytes as they stand, after what is buffered, without copying them
  // into the buffer (the last words of a run that has run out of memory, the
  // blocks of a body written in parts); false once any write has failed.
  bool write_direct(std::string_view bytes);

 private:
  char* buffer() {
    if (!buffer_) allocate();
    return buffer_.get();
  }
  void allocate();
  void drain();
  void write_plain_in_pieces(std::string_view text);
  void reserve(size_t n) {
    if (capacity_ - used_ < n) drain();
  }
  output_sink& destination() { return sink_ ? *sink_ : file_; }

  output_file file_;
  output_sink* sink_ = nullptr;
  std::string* capture_ = nullptr;
  block_taker* taker_ = nullptr;
  size_t capacity_ = buffer_size;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

// One job on a text output, from its first byte to its last. A job that is
// begun and never finished (the run unwinds past it) is aborted.
class output_job {
 public:
  explicit output_job(text_output& out) : out_(out) {}
  ~output_job() {
    if (open_) out_.abort_job();
  }
  output_job(const output_job&) = delete;
  output_job& operator=(const output_job&) = delete;

  // False when the output cannot take a job.
  bool begin(const std::string& name) { return open_ = out_.begin_job(name); }
  // False when the job did not reach the output whole; it is then taken back.
  bool finish() {
    open_ = false;
    return out_.end_job();
  }

 private:
  text_output& out_;
  bool open_ = false;
};

// The process's standard output and standard error, as text streams.
text_output& standard_output();
text_output& standard_error();
