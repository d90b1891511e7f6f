// Output on a file descriptor: appending, job locks, cutting back a job that
// is not completed, and the signal handlers that do the same for a run that is
// interrupted.
#include "platform/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <signal.h>

#include <csignal>

namespace {

// What closes a job that was ended part-way on an output that cannot be cut
// back: a line feed, written as text streams write one, and the end-of-job
// byte.
constexpr char job_closing[] = {'\r', '\n', '\x04'};

// The signals that end a run and undo its job in progress.
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Process-wide signal state: the output whose job is in progress, published
// from the job's first byte to its last. A signal handler has nowhere else to
// look; nothing of the output that the handler reads changes while it is
// published.
std::atomic<const output_file*> job_in_progress{nullptr};
// A destination that undoes its own job asked for stop signals to wait
// (defer_stop_signals), and the signal that came meanwhile (0: none).
std::atomic<bool> stop_signals_deferred{false};
std::atomic<int> deferred_signal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler records a deferred signal without a lock");
static_assert(std::atomic<const output_file*>::is_always_lock_free,
              "the signal handler reads the job in progress without a lock");
static_assert(std::atomic<bool>::is_always_lock_free,
              "the signal handler reads job_sent_ without a lock");

// Writes every byte, waiting while a non-blocking descriptor is full; false
// on any other failure. Async-signal-safe.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done > 0) {
      data += done;
      size -= static_cast<size_t>(done);
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd ready = {fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return false;
  }
  return true;
}

}  // namespace

output_file::~output_file() {
  abort_job();
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
}

bool output_file::open_append(const std::string& host_path, bool create) {
  close();
  if (host_path.empty()) return false;
  int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
  if (create) flags |= O_CREAT;
  int fd;
  do {
    fd = ::open(host_path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  fd_ = fd;
  owns_fd_ = true;
  regular_ = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return true;
}

bool output_file::close() {
  abort_job();
  bool closed = true;
  if (owns_fd_ && fd_ >= 0) closed = ::close(fd_) == 0 || errno == EINTR;
  if (owns_fd_) fd_ = -1;
  owns_fd_ = false;
  regular_ = false;
  return closed;
}

bool output_file::begin_job(const std::string&) {
  if (fd_ < 0) return false;
  job_start_ = -1;
  if (regular_) {
    int locked;
    do {
      locked = ::flock(fd_, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // A file system without locks still takes the job, unguarded.
    locked_ = locked == 0;
    // Every job is appended, and no other job can be while the lock is held:
    // the job starts at the file's present end.
    struct stat st;
    if (::fstat(fd_, &st) == 0) job_start_ = st.st_size;
  }
  job_sent_ = false;
  in_job_ = true;
  job_in_progress.store(this);
  return true;
}

bool output_file::write(const char* data, size_t size) {
  if (fd_ < 0) return false;
  // Set before the write: a signal may end the process while it is under way.
  if (in_job_) job_sent_ = true;
  return write_all(fd_, data, size);
}

bool output_file::end_job() {
  finish_job();
  return true;
}

void output_file::abort_job() {
  if (!in_job_) return;
  undo_job();
  finish_job();
}

void output_file::undo_job() const {
  if (job_start_ >= 0 && ::ftruncate(fd_, job_start_) == 0) return;
  if (job_sent_) write_all(fd_, job_closing, sizeof job_closing);
}

void output_file::finish_job() {
  if (!in_job_) return;
  job_in_progress.store(nullptr);
  in_job_ = false;
  if (locked_) ::flock(fd_, LOCK_UN);
  locked_ = false;
}

void output_file::undo_job_in_progress() {
  if (const output_file* job = job_in_progress.load()) job->undo_job();
}

void output_file::defer_stop_signals(bool on) {
  stop_signals_deferred.store(on);
  if (!on) deferred_signal.store(0);
}

int output_file::deferred_stop_signal() { return deferred_signal.load(); }

int output_file::end_stop_signal_deferral() {
  stop_signals_deferred.store(false);
  return deferred_signal.exchange(0);
}

void output_file::on_stop_signal(int signal_number) {
  if (stop_signals_deferred.load() && deferred_signal.load() == 0) {
    deferred_signal.store(signal_number);
    return;
  }
  end_run_by_signal(signal_number);
}

void output_file::end_run_by_signal(int signal_number) {
  undo_job_in_progress();
  // With the default action restored, the signal (blocked while its handler
  // runs) ends the process as soon as the handler returns.
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // not reached: the signal has ended the process
}

void output_file::prepare_process() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one.
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_DFL);

  struct sigaction undo_action = {};
  undo_action.sa_handler = on_stop_signal;
  sigemptyset(&undo_action.sa_mask);
  for (int signal_number : stop_signals) sigaddset(&undo_action.sa_mask, signal_number);
  for (int signal_number : stop_signals) {
    // A signal the run was started with ignored (nohup, a background job)
    // stays ignored.
    struct sigaction present;
    if (::sigaction(signal_number, nullptr, &present) != 0) continue;
    if (present.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &undo_action, nullptr);
  }
}
