// Threads that take no signals: every signal is held off in a thread started
// here, so that a stop signal is always handled by the thread that runs the
// program, which alone decides what to do with the output.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

// Starts `work` on a thread of its own that takes no signals; throws
// std::system_error when no thread can be started.
template <class work_t>
std::thread start_quiet_thread(work_t&& work) {
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);  // the new thread starts with this mask
  struct restore {
    sigset_t& saved;
    ~restore() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }
  } restore_mask{saved};
  return std::thread(std::forward<work_t>(work));
}
