// Text streams: block-buffered reading with the text-mode translations, and
// buffered writing that turns every line feed into carriage return + line feed.
#include "platform/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// fill_from_source cuts a block at the first of these bytes and sets the end mark, so no later raw
// read happens.
constexpr char end_of_text = 0x1A;  // Ctrl-Z: nothing from here on is text

// Built at namespace scope around descriptors 1 and 2; the two accessors below hand out these same
// objects, so every caller shares one buffer per stream.
text_output standard_output_stream(STDOUT_FILENO);
text_output standard_error_stream(STDERR_FILENO);

}  // namespace

text_output& standard_output() { return standard_output_stream; }
text_output& standard_error() { return standard_error_stream; }

// ---------------------------------------------------------------- input

text_input::text_input() = default;

text_input::~text_input() { close(); }

bool text_input::open(const std::string& host_path) {
  return open_at(AT_FDCWD, host_path);
}

bool text_input::open_at(int dir_fd, const std::string& name) {
  // Closing first releases any descriptor the stream owned and clears the part and size limits of
  // the last source.
  close();
  if (name.empty()) return false;
  int fd;
  do {
    // Without blocking: a FIFO or a device put where a file stood must not
    // hold the run.
    fd = ::openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  fd_ = fd;
  start_over();
  failed_ = false;
  // Only a regular file is read, and only as far as it reached when opened:
  // anything else cannot be read at all.
  struct stat st;
  // The size taken here becomes raw_limit_, which read_raw never reads past; a non-regular file
  // gets limit 0, so its first read delivers nothing.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    raw_limit_ = static_cast<uint64_t>(st.st_size);
    modified_at_open_ = st.st_mtime;
  } else {
    raw_limit_ = 0;
    failed_ = true;
  }
  return true;
}

bool text_input::open_copy_of(int fd) {
  close();
  // The copy keeps fd itself open when this stream closes; lseek fails on a pipe or terminal, and
  // the copy shares its offset with fd, which is moved to 0 as well.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  struct stat st;
  if (::lseek(copy, 0, SEEK_SET) != 0 || ::fstat(copy, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(copy);
    return false;
  }
  fd_ = copy;
  start_over();
  failed_ = false;
  raw_limit_ = static_cast<uint64_t>(st.st_size);
  return true;
}

bool text_input::open_part(const text_input& whole, uint64_t begin, uint64_t end,
                           size_t block_bytes) {
  close();
  if (whole.fd_ < 0) return false;
  // The descriptor is borrowed: owns_fd_ false keeps close() from closing the one `whole` still
  // reads through.
  fd_ = whole.fd_;
  owns_fd_ = false;
  // A buffer of the same block size is kept, so the parts read one after another reuse it.
  if (block_bytes != block_bytes_) buffer_.reset();
  block_bytes_ = block_bytes;
  raw_start_ = begin;
  start_over();
  failed_ = false;
  raw_limit_ = whole.raw_limit_;
  // An end past the file's size is clipped: part_limit_ then equals raw_limit_, and reaching it is
  // the true end of the text.
  part_limit_ = std::min(end, raw_limit_);
  return true;
}

uint64_t text_input::line_start_after(uint64_t from, uint64_t within) const {
  if (fd_ < 0) return 0;
  // Example: from 100, within 50, a file of 120 bytes: only bytes 100 to 119 are searched; a line
  // feed at 110 gives 111. A real answer is never 0, since it lies past `from`.
  const uint64_t end = std::min(raw_limit_, from + within);
  char piece[4096];
  for (uint64_t at = from; at < end;) {
    const ssize_t got = ::pread(fd_, piece, static_cast<size_t>(std::min<uint64_t>(sizeof piece, end - at)),
                                static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    if (const void* lf = std::memchr(piece, '\n', static_cast<size_t>(got))) {
      return at + static_cast<uint64_t>(static_cast<const char*>(lf) - piece) + 1;
    }
    at += static_cast<uint64_t>(got);
  }
  return 0;
}

void text_input::extend_to_end() {
  // With the limits equal, read_raw's part check no longer applies; a carriage return carried at
  // the part's end is still held and is decided by the next byte.
  part_limit_ = raw_limit_;
  part_end_ = false;
}

void text_input::open_memory(std::string_view bytes, size_t fail_after) {
  close();
  from_memory_ = true;
  memory_ = bytes;
  memory_fail_after_ = fail_after;
  start_over();
  failed_ = false;
}

void text_input::close() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
  fd_ = -1;
  owns_fd_ = true;
  raw_start_ = 0;
  part_limit_ = UINT64_MAX;
  from_memory_ = false;
  pos_ = end_ = nullptr;
  raw_pos_ = 0;
  first_kept_ = false;
  raw_limit_ = UINT64_MAX;
}

void text_input::rewind() {
  // first_kept_ stays true only while no later block has been read, so first_.pos still points
  // into the buffer's first block and no byte is read again.
  if (first_kept_) {
    // The source stands just past the first block, as it did when it was read.
    pos_ = first_.pos;
    end_ = first_.end;
    end_mark_ = first_.end_mark;
    carry_cr_ = first_.carry_cr;
    return;
  }
  start_over();
}

void text_input::release_buffer() {
  // pos_ and end_ pointed into the freed buffer, so the position is reset with it.
  buffer_.reset();
  start_over();
}

void text_input::start_over() {
  memory_pos_ = 0;
  raw_pos_ = raw_start_;
  delivered_raw_end_ = raw_start_;
  part_end_ = false;
  end_mark_ = false;
  carry_cr_ = false;
  pos_ = end_ = nullptr;
  // Marks the next fill as the first block's, which fill then records in first_.
  at_start_ = true;
  first_kept_ = false;
}

size_t text_input::read_raw(char* into, size_t n) {
  if (from_memory_) {
    size_t left = memory_.size() - memory_pos_;
    if (left == 0) return 0;
    // Example: 10 bytes with fail_after 4: the first call delivers 4, the next sets failed_. The
    // empty check comes first, so a fail_after at or past the size never fails.
    if (memory_pos_ >= memory_fail_after_) {
      failed_ = true;
      return 0;
    }
    size_t take = std::min({n, left, memory_fail_after_ - memory_pos_});
    std::memcpy(into, memory_.data() + memory_pos_, take);
    memory_pos_ += take;
    return take;
  }
  // A part's end short of the file's size is not the end of the text: part_end_ tells
  // fill_from_source to stop without setting the end mark.
  if (raw_pos_ >= part_limit_ && part_limit_ < raw_limit_) {
    part_end_ = true;
    return 0;
  }
  if (raw_pos_ >= raw_limit_) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, std::min(raw_limit_, part_limit_) - raw_pos_));
  for (;;) {
    // At an offset of its own: the parts of one file are read side by side.
    ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(raw_pos_));
    if (got > 0) {
      raw_pos_ += static_cast<uint64_t>(got);
      return static_cast<size_t>(got);
    }
    if (got < 0 && errno == EINTR) continue;
    // Ending short of the size the file had when opened is a failure too:
    // the file was cut while it was read.
    failed_ = true;
    // A zero return (the file is shorter than at open) and a read error both land here.
    return 0;
  }
}

bool text_input::fill() {
  if (!is_open()) return false;
  const bool first = at_start_;
  at_start_ = false;
  const bool filled = fill_from_source();
  if (first) {
    first_kept_ = true;
    first_ = read_state{pos_, end_, end_mark_, carry_cr_};
  }
  return filled;
}

bool text_input::fill_from_source() {
  if (!buffer_) buffer_.reset(new char[block_bytes_ + 1]);
  char* const front = buffer_.get();  // room for a carried carriage return
  char* const raw = front + 1;
  while (!end_mark_) {
    const uint64_t raw_begin = raw_pos_;
    size_t n = read_raw(raw, block_bytes_);
    // carry_cr_ is left set, so extend_to_end lets the next read decide the held carriage return.
    if (part_end_) return false;  // a carried carriage return waits for what follows
    bool had_carry = carry_cr_;
    carry_cr_ = false;
    if (n == 0) {
      // A read failure also ends up here, as an end mark; failed() tells the two apart.
      delivered_raw_end_ = raw_pos_;
      end_mark_ = true;
      if (!had_carry) {
        first_.end_mark = true;  // a kept first block is the whole text
        return false;
      }
      first_kept_ = false;
      *front = '\r';  // a carriage return that ends the file stays itself
      pos_ = front;
      end_ = raw;
      return true;
    }
    first_kept_ = false;  // the buffer now holds a later block
    char* raw_end = raw + n;
    if (char* stop = static_cast<char*>(std::memchr(raw, end_of_text, n))) {
      raw_end = stop;
      end_mark_ = true;
    }
    // Counts the raw bytes up to a 0x1A, not the whole block, so raw_offset() points just past the
    // text delivered.
    delivered_raw_end_ = raw_begin + static_cast<uint64_t>(raw_end - raw);
    char* start = raw;
    // Example: blocks "ab\r" then "\ncd": the first delivers "ab" and holds the carriage return;
    // the line feed at raw[0] stands for the pair, giving "ab\ncd". Blocks "ab\r" then "xy": the
    // front byte becomes '\r', giving "ab\rxy".
    if (had_carry && !(raw < raw_end && *raw == '\n')) {
      start = front;
      *front = '\r';
    }
    // Squeeze each carriage return + line feed pair into a line feed, in place.
    char* w = raw;
    const char* r = raw;
    for (;;) {
      const char* cr = static_cast<const char*>(std::memchr(r, '\r', raw_end - r));
      const char* segment_end = cr ? cr : raw_end;
      if (w != r) std::memmove(w, r, segment_end - r);
      w += segment_end - r;
      if (!cr) break;
      if (cr + 1 < raw_end) {
        if (cr[1] == '\n') {
          *w++ = '\n';
          r = cr + 2;
        } else {
          *w++ = '\r';
          r = cr + 1;
        }
      } else {
        // The block ends in a carriage return: what follows decides.
        if (end_mark_) {
          *w++ = '\r';
        } else {
          carry_cr_ = true;
          // The held carriage return is counted as delivered only once the next block decides what
          // it becomes.
          --delivered_raw_end_;
        }
        break;
      }
    }
    pos_ = start;
    end_ = w;
    // A block that translates to nothing (only a held carriage return) makes the loop read the
    // next one.
    if (pos_ != end_) return true;
  }
  return false;
}

std::string_view text_input::next_block() {
  // The view points into the buffer and is valid only until the next fill.
  if (pos_ == end_ && !fill()) return {};
  std::string_view block(pos_, end_ - pos_);
  pos_ = end_;
  return block;
}

size_t text_input::read(char* buf, size_t n) {
  size_t delivered = 0;
  while (delivered < n) {
    if (pos_ == end_ && !fill()) break;
    // Takes across fills; a count short of n means the end of the text or a failure.
    size_t take = std::min<size_t>(n - delivered, end_ - pos_);
    std::memcpy(buf + delivered, pos_, take);
    pos_ += take;
    delivered += take;
  }
  return delivered;
}

size_t text_input::read_line(char* buf, size_t n) {
  if (n == 0) return 0;
  size_t delivered = 0;
  // One byte stays free for the NUL. Example: n 5 and "abcdef\n" gives "abcd" and 4; the next call
  // goes on with "ef\n".
  while (delivered + 1 < n) {
    if (pos_ == end_ && !fill()) break;
    size_t room = std::min<size_t>(n - 1 - delivered, end_ - pos_);
    const char* lf = static_cast<const char*>(std::memchr(pos_, '\n', room));
    size_t take = lf ? static_cast<size_t>(lf - pos_) + 1 : room;
    std::memcpy(buf + delivered, pos_, take);
    pos_ += take;
    delivered += take;
    if (lf) break;
  }
  buf[delivered] = '\0';
  return delivered;
}

// ---------------------------------------------------------------- output

bool text_output::open_append(const std::string& host_path, bool create) {
  if (!file_.open_append(host_path, create)) return false;
  sink_ = nullptr;
  capture_ = nullptr;
  used_ = 0;
  failed_ = false;
  return true;
}

void text_output::send_to(output_sink* sink) {
  // Drained first so the buffered bytes reach the old destination, not the new one.
  drain();
  sink_ = sink;
  capture_ = nullptr;
  failed_ = false;
}

void text_output::capture(std::string* sink) {
  drain();
  capture_ = sink;
  failed_ = false;
}

void text_output::hand_blocks_to(block_taker* taker, size_t capacity,
                                 std::unique_ptr<char[]> first) {
  drain();
  taker_ = taker;
  // A null `first` leaves buffer_ empty; buffer() then allocates capacity_ bytes at the first
  // write.
  capacity_ = std::max<size_t>(capacity, 16 * 1024);
  buffer_ = std::move(first);
}

void text_output::allocate() { buffer_.reset(new char[capacity_]); }

void text_output::drain() {
  if (used_ == 0) return;
  const char* data = buffer_.get();
  const size_t size = used_;
  // Cleared before the hand-off: the taker gives back an empty buffer, and the capture and
  // destination cases copy the bytes out.
  used_ = 0;
  if (taker_) {
    buffer_ = taker_->take(std::move(buffer_), size);
    return;
  }
  if (capture_) {
    capture_->append(data, size);
    return;
  }
  // After a failure the rest is dropped: the job is taken back at its end.
  if (!failed_ && !destination().write(data, size)) failed_ = true;
}

void text_output::write_plain_in_pieces(std::string_view text) {
  while (!text.empty()) {
    // Only a full buffer is drained, so a long text fills each buffer completely before it is
    // handed on.
    if (used_ == capacity_) drain();
    size_t take = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
}

void text_output::write(std::string_view text) {
  for (;;) {
    size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      write_plain(text);
      return;
    }
    write_plain(text.substr(0, lf));
    write_line_end();
    text.remove_prefix(lf + 1);
  }
}

void text_output::write_uint2(unsigned value) {
  // Pads one digit: 7 gives "07", 12 gives "12".
  if (value < 10) put('0');
  write_uint(value);
}

std::string format_fixed2(double value) {
  char text[400];  // the longest double in fixed notation, with two decimals
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  // Example: 3.14159 gives "3.14", four characters, so no blank is added.
  std::string formatted(std::max<ptrdiff_t>(4 - (end - text), 0), ' ');
  formatted.append(text, end);
  return formatted;
}

bool text_output::flush() {
  drain();
  return !failed_;
}

bool text_output::release_buffer() {
  drain();
  buffer_.reset();
  return !failed_;
}

bool text_output::close() {
  drain();
  // Only a stream opened by name owns its file; a sink or a capture is left as it is.
  if (!capture_ && !sink_ && !file_.close()) failed_ = true;
  return !failed_;
}

bool text_output::begin_job(const std::string& name) {
  drain();
  if (capture_) return true;
  // A failure earlier on the stream refuses a new job.
  return !failed_ && destination().begin_job(name);
}

bool text_output::end_job() {
  drain();
  if (capture_) return true;
  // A job with a failed write is withdrawn rather than ended; failed_ stays set.
  if (failed_) {
    destination().abort_job();
    return false;
  }
  if (destination().end_job()) return true;
  failed_ = true;
  return false;
}

void text_output::abort_job() {
  // Bytes still buffered are dropped, not sent, before the job is withdrawn.
  used_ = 0;
  if (!capture_) destination().abort_job();
}

bool text_output::write_direct(std::string_view bytes) {
  // Drained first so the direct bytes follow everything written before them.
  drain();
  if (capture_) {
    capture_->append(bytes);
    return true;
  }
  if (!failed_ && !destination().write(bytes.data(), bytes.size())) failed_ = true;
  return !failed_;
}
