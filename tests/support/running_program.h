// The built program as a test watches it while it runs: started with its
// standard descriptors closed or redirected and with resource limits, stopped
// and resumed, sent signals, and read through a FIFO at the pace the test
// chooses.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct launch_setup {
  // Variables to set; ZVLCMD, ZVLTITLE and LOGNAME are unset unless given here.
  std::vector<std::pair<std::string, std::string>> env = {};
  std::string cwd = {};          // working directory; the test's own when empty
  std::string stdout_path = {};  // opened as standard output (a FIFO, say) instead of a capture
  bool close_stdin = false;      // start with the descriptor closed
  bool close_stdout = false;
  bool close_stderr = false;
  rlim_t file_size_limit = RLIM_INFINITY;      // RLIMIT_FSIZE, bytes
  rlim_t address_space_limit = RLIM_INFINITY;  // RLIMIT_AS, bytes
};

// How a run ended and what it wrote to the captured standard streams.
struct program_ending {
  int status = -1;  // exit status, or -1 when it did not exit
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // standard output, unless it went elsewhere
  std::string err;  // standard error
};

// One run of build/zorvel, started when made. SIGINT, SIGTERM, SIGHUP and
// SIGPIPE start at their default actions and no signal is blocked, whatever
// the test process was given.
class running_program {
 public:
  running_program(const std::vector<std::string>& args, const launch_setup& setup = {});
  ~running_program();  // a run still going is killed
  running_program(const running_program&) = delete;
  running_program& operator=(const running_program&) = delete;

  pid_t pid() const { return pid_; }
  void send(int signal_number);
  // Stops the run (SIGSTOP) and waits until it stands still; false when it
  // had ended before.
  bool stop();
  // True once the run has ended (it is not waited for).
  bool has_ended();
  // Lets a stopped run go on (SIGCONT).
  void resume();
  // Waits for the end of the run.
  program_ending finish();

 private:
  pid_t pid_ = -1;
  bool ended_ = false;  // waited for already, with this status
  int wstatus_ = 0;
  std::string capture_dir_;
};

// The reading end of a FIFO, opened before the writer comes: reads what
// arrives, as much as the test asks for, so that the writer waits on the test.
class fifo_reader {
 public:
  explicit fifo_reader(const std::string& path);
  ~fifo_reader();
  fifo_reader(const fifo_reader&) = delete;
  fifo_reader& operator=(const fifo_reader&) = delete;

  // Reads in small pieces until `enough` holds for what has arrived; false
  // when the writer went away (or a minute passed) first.
  bool read_until(const std::function<bool(const std::string& received)>& enough);
  // Reads until the writer has gone away.
  void read_to_end();
  const std::string& received() const { return received_; }

 private:
  // One piece; false at the end.
  bool read_piece();

  int fd_ = -1;
  std::string received_;
};

// A run whose jobs go through a FIFO that the test reads (named in the
// arguments by -D, or as setup.stdout_path).
struct paced_run {
  program_ending ending;
  std::string through_fifo;  // every byte that came through the FIFO
};

// Makes the FIFO `fifo_path`, starts the run, reads until `ready` holds for
// what has arrived, then calls `meanwhile` while the program waits for the
// test to read on, and reads the rest.
paced_run run_paced(const std::vector<std::string>& args, const launch_setup& setup,
                    const std::string& fifo_path,
                    const std::function<bool(const std::string& received)>& ready,
                    const std::function<void(running_program& program)>& meanwhile);

// True once the output holds a whole job and a first byte of the next.
bool next_job_has_begun(const std::string& received);
