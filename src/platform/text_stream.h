// Text streams: the one layer through which the program reads every file and
// writes every byte. Input is read in large blocks and translated on the way in
// (carriage return + line feed becomes a line feed, byte 0x1A ends the text);
// output is gathered in a large buffer and every line feed leaves as carriage
// return + line feed. Callers see only translated bytes; how blocks are read and
// written is this file's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct stat;

// A source read in text mode.
class text_input {
 public:
  static constexpr size_t block_size = 256 * 1024;

  text_input();
  ~text_input();
  text_input(const text_input&) = delete;
  text_input& operator=(const text_input&) = delete;

  // Opens a host path for reading; false when it cannot be opened.
  bool open(const std::string& host_path);
  // Opens a file named relative to an open directory (the directory search's).
  bool open_at(int dir_fd, const std::string& name);
  // Reads the file open as `fd` from its start, through a descriptor of its
  // own (the copy of standard input); false when that cannot be had.
  bool open_copy_of(int fd);
  // Reads the given bytes as if they were a file's (tests, fuzzers, benchmarks).
  // The bytes must outlive the stream. With fail_after, reading fails once
  // that many raw bytes have been delivered, as a failing disk would.
  void open_memory(std::string_view bytes, size_t fail_after = SIZE_MAX);
  void close();
  bool is_open() const { return fd_ >= 0 || from_memory_; }
  // The status of the open file (not of memory); false when there is none.
  bool stat(struct stat& st) const;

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
  // True once a read (not the end of the file) has failed.
  bool failed() const { return failed_; }
  // Reads the file no further than its first `raw_bytes` bytes, as if it
  // ended there (a file that grows while it is read, such as the output itself).
  void read_no_further_than(uint64_t raw_bytes) { raw_limit_ = raw_bytes; }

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
  bool from_memory_ = false;
  std::string_view memory_;
  size_t memory_pos_ = 0;
  size_t memory_fail_after_ = SIZE_MAX;
  uint64_t raw_limit_ = UINT64_MAX;  // see read_no_further_than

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

// A destination that takes the output job by job, such as a print spooler:
// each job is begun with its name, sent in pieces, then ended or cancelled.
class job_sink {
 public:
  virtual ~job_sink() = default;
  // Starts a job named `name` (UTF-8); false when the destination refuses it.
  virtual bool begin_job(const std::string& name) = 0;
  // Sends the next bytes of the job begun last; false when the transfer fails.
  virtual bool send(std::string_view bytes) = 0;
  // Ends the job; false when the destination did not take it whole.
  virtual bool end_job() = 0;
  // Withdraws the job begun last and not yet ended; nothing when there is none.
  virtual void cancel_job() = 0;
};

// A destination written in text mode: a file, a device, a standard stream, a
// job sink (the print spooler) or, for tests, a string in memory.
class text_output {
 public:
  static constexpr size_t buffer_size = 128 * 1024;

  text_output() = default;
  explicit text_output(int fd) : fd_(fd) {}
  ~text_output();
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;

  // Opens a host path for appending; with create the file is made when absent
  // (permissions 0666 less the umask). False when it cannot be opened.
  bool open_append(const std::string& host_path, bool create);
  // Sends everything written from now on to memory instead (tests).
  void capture(std::string* sink);
  // Sends everything written from now on to `jobs`, one job of it between
  // each begin_job and end_job. The sink must outlive the stream.
  void send_jobs_to(job_sink& jobs);
  bool is_open() const { return fd_ >= 0 || sink_ != nullptr || jobs_ != nullptr; }

  // The start of a job named `name` (what a spooler lists); false when the
  // output refuses it. Other outputs take every job.
  bool begin_job(const std::string& name);
  // The end of the job: everything written reaches the output; false when it
  // did not (then a spooler job is withdrawn, not left half sent).
  bool end_job();
  // Abandons the job being written: what is still buffered is dropped and a
  // spooler job withdrawn.
  void cancel_job();

  void put(char c) {
    if (c == '\n') {
      write_line_end();
      return;
    }
    if (used_ == buffer_size) drain();
    buffer()[used_++] = c;
  }
  // Writes text, every line feed as carriage return + line feed.
  void write(std::string_view text);
  // Writes text that holds no line feed.
  void write_plain(std::string_view text);
  void write_line_end();
  // "%u" / "%lu"
  void write_uint(uint64_t value);
  // "%02u"
  void write_uint2(unsigned value);

  // Room for at least n bytes (n up to buffer_size) placed straight into the
  // buffer, untranslated; commit() then takes the bytes up to `end`.
  char* claim(size_t n) {
    reserve(n);
    return buffer() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }

  // Hands everything buffered to the system; false if any write has failed.
  bool flush();
  // Flushes and closes a stream opened by name; false if any write has failed.
  bool close();
  bool failed() const { return failed_; }

 private:
  char* buffer() {
    if (!buffer_) allocate();
    return buffer_.get();
  }
  void allocate();
  void drain();
  void reserve(size_t n) {
    if (buffer_size - used_ < n) drain();
  }

  int fd_ = -1;
  bool owns_fd_ = false;
  std::string* sink_ = nullptr;
  job_sink* jobs_ = nullptr;
  bool in_job_ = false;  // a job of jobs_ was begun and not yet ended
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
};

// The process's standard output and standard error, as text streams.
text_output& standard_output();
text_output& standard_error();
