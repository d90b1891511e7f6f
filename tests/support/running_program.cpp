// Running the built program while a test watches it.
#include "support/running_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/program.h"
#include "support/temp_tree.h"

extern char** environ;

namespace {

// How long a test waits for the program before it gives up.
constexpr int patience_ms = 60 * 1000;

// Drops ZVLCMD, ZVLTITLE, LOGNAME and every name setup.env sets, then appends setup.env; unlike
// run_program, the spooler and locale variables pass through from the test process.
std::vector<std::string> environment_for(const launch_setup& setup) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "ZVLCMD" || name == "ZVLTITLE" || name == "LOGNAME";
    for (const auto& [key, value] : setup.env) replaced = replaced || key == name;
    if (!replaced) env_strings.push_back(entry);
  }
  for (const auto& [key, value] : setup.env) env_strings.push_back(key + "=" + value);
  return env_strings;
}

// In the child: `fd` becomes the named file, or stays closed.
void place(int fd, const std::string& path, int flags, bool closed) {
  // A closed descriptor is left closed so that the program meets it closed.
  if (closed) {
    ::close(fd);
    return;
  }
  int opened = ::open(path.c_str(), flags, 0644);
  if (opened < 0) _exit(126);
  // After an earlier descriptor has been closed, open can return a lower one (0 for stdout when
  // stdin is closed), so it is moved onto `fd` and the extra one closed.
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

running_program::running_program(const std::vector<std::string>& args, const launch_setup& setup) {
  char dir_template[] = "/tmp/zorvel-run-XXXXXX";
  // On failure nothing is forked, so the other members find no process.
  if (mkdtemp(dir_template) == nullptr) {
    ADD_FAILURE() << "no capture directory";
    return;
  }
  capture_dir_ = dir_template;
  const std::string out_path =
      setup.stdout_path.empty() ? capture_dir_ + "/stdout" : setup.stdout_path;
  const std::string err_path = capture_dir_ + "/stderr";

  std::vector<std::string> env_strings = environment_for(setup);
  std::vector<std::string> arg_strings = {program_path()};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_ = fork();
  // The parent returns at once; only the child goes on.
  if (pid_ != 0) {
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
    return;
  }
  // The child: default actions, nothing blocked, then the descriptors and limits.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // The working directory changes before the files open, so a relative stdout_path is resolved in
  // the new directory.
  if (!setup.cwd.empty() && chdir(setup.cwd.c_str()) != 0) _exit(126);
  place(STDIN_FILENO, "/dev/null", O_RDONLY, setup.close_stdin);
  place(STDOUT_FILENO, out_path, O_WRONLY | O_CREAT | O_TRUNC, setup.close_stdout);
  place(STDERR_FILENO, err_path, O_WRONLY | O_CREAT | O_TRUNC, setup.close_stderr);
  // Soft and hard limits are both set; the child exits 126 when any setup step fails and 127 when
  // execve does.
  const struct rlimit file_size = {setup.file_size_limit, setup.file_size_limit};
  const struct rlimit address_space = {setup.address_space_limit, setup.address_space_limit};
  if (setrlimit(RLIMIT_FSIZE, &file_size) != 0 || setrlimit(RLIMIT_AS, &address_space) != 0) {
    _exit(126);
  }
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

running_program::~running_program() {
  // A program still running is killed and reaped, so no child outlives the test.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!capture_dir_.empty()) {
    // Only the two default capture files are removed; a setup.stdout_path elsewhere stays.
    unlink((capture_dir_ + "/stdout").c_str());
    unlink((capture_dir_ + "/stderr").c_str());
    rmdir(capture_dir_.c_str());
  }
}

void running_program::send(int signal_number) {
  // Once the program has been reaped, no signal is sent.
  if (pid_ > 0 && !ended_) kill(pid_, signal_number);
}

bool running_program::stop() {
  if (pid_ <= 0 || ended_) return false;
  kill(pid_, SIGSTOP);
  int wstatus = 0;
  // WUNTRACED lets waitpid report the stop; if the program exited instead, its status is kept for
  // finish.
  if (waitpid(pid_, &wstatus, WUNTRACED) != pid_) {
    ADD_FAILURE() << "the program cannot be waited for";
    return false;
  }
  if (WIFSTOPPED(wstatus)) return true;
  ended_ = true;
  wstatus_ = wstatus;
  return false;
}

bool running_program::has_ended() {
  if (pid_ <= 0 || ended_) return true;
  int wstatus = 0;
  // WNOHANG returns at once: false while the program still runs.
  if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
  ended_ = true;
  wstatus_ = wstatus;
  return true;
}

void running_program::resume() { send(SIGCONT); }

program_ending running_program::finish() {
  program_ending ending;
  if (pid_ > 0) {
    int wstatus = wstatus_;
    pid_t got = pid_;
    // A status kept by stop or has_ended is used as it is; otherwise waiting is retried when a
    // signal interrupts it.
    while (!ended_ && (got = waitpid(pid_, &wstatus, 0)) < 0 && errno == EINTR) {
    }
    if (got == pid_ && WIFEXITED(wstatus)) ending.status = WEXITSTATUS(wstatus);
    if (got == pid_ && WIFSIGNALED(wstatus)) ending.signal = WTERMSIG(wstatus);
    // With pid_ -1, the destructor kills nothing.
    pid_ = -1;
  }
  ending.out = read_file(capture_dir_ + "/stdout");
  ending.err = read_file(capture_dir_ + "/stderr");
  return ending;
}

fifo_reader::fifo_reader(const std::string& path) {
  // O_NONBLOCK lets a FIFO be opened for reading before any writer exists; O_CLOEXEC keeps the
  // program from inheriting this read end.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) ADD_FAILURE() << "cannot open the FIFO " << path;
}

fifo_reader::~fifo_reader() {
  if (fd_ >= 0) ::close(fd_);
}

bool fifo_reader::read_piece() {
  for (;;) {
    // Until a writer has come, poll waits; once it has gone, it reports the end.
    struct pollfd ready = {fd_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, patience_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      ADD_FAILURE() << "nothing came through the FIFO for a minute";
      return false;
    }
    char piece[4096];
    const ssize_t got = ::read(fd_, piece, sizeof piece);
    // Returns true as soon as one piece has been appended; a read of 0 bytes means every writer
    // has closed, which ends the output.
    if (got > 0) {
      received_.append(piece, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return false;
  }
}

bool fifo_reader::read_until(const std::function<bool(const std::string& received)>& enough) {
  // The test is checked before each read, so bytes already received can satisfy it without reading
  // more.
  while (!enough(received_)) {
    if (fd_ < 0 || !read_piece()) return false;
  }
  return true;
}

void fifo_reader::read_to_end() {
  // Draining to the end keeps the program from blocking on a full FIFO while finish waits for it.
  while (fd_ >= 0 && read_piece()) {
  }
}

paced_run run_paced(const std::vector<std::string>& args, const launch_setup& setup,
                    const std::string& fifo_path,
                    const std::function<bool(const std::string& received)>& ready,
                    const std::function<void(running_program& program)>& meanwhile) {
  paced_run result;
  if (mkfifo(fifo_path.c_str(), 0600) != 0) {
    ADD_FAILURE() << "cannot make the FIFO " << fifo_path;
    return result;
  }
  // The reader opens the FIFO before the program starts, so the program's open for writing finds a
  // reader.
  fifo_reader reader(fifo_path);
  running_program program(args, setup);
  if (reader.read_until(ready)) {
    meanwhile(program);
  } else {
    ADD_FAILURE() << "the output ended before the moment the test waited for";
  }
  reader.read_to_end();
  result.ending = program.finish();
  result.through_fifo = reader.received();
  return result;
}

bool next_job_has_begun(const std::string& received) {
  // True once at least one byte follows the first end-of-job byte: "job\x04" gives false,
  // "job\x04%" gives true.
  const size_t end = received.find('\x04');
  return end != std::string::npos && received.size() > end + 1;
}
