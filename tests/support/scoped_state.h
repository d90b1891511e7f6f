// Process state that in-process tests change for a while and must give back:
// the working directory, the time zone, other environment variables, and where
// a standard stream writes.
// Each guard restores what it found when it goes out of scope.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/text_stream.h"

// Runs the test in another working directory, then returns to the old one.
class scoped_cwd {
 public:
  explicit scoped_cwd(const std::string& dir) {
    std::unique_ptr<char, decltype(&free)> here(getcwd(nullptr, 0), &free);
    if (!here) throw std::runtime_error("getcwd failed");
    old_ = here.get();
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed: " + dir);
  }
  ~scoped_cwd() {
    if (chdir(old_.c_str()) != 0) std::abort();
  }
  scoped_cwd(const scoped_cwd&) = delete;
  scoped_cwd& operator=(const scoped_cwd&) = delete;

 private:
  std::string old_;
};

// Sets TZ (a POSIX zone such as "UTC0") for the test, then restores it.
class scoped_time_zone {
 public:
  explicit scoped_time_zone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~scoped_time_zone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  scoped_time_zone(const scoped_time_zone&) = delete;
  scoped_time_zone& operator=(const scoped_time_zone&) = delete;

 private:
  std::optional<std::string> old_;
};

// Sets or unsets one environment variable for the test, then restores it.
class scoped_env {
 public:
  // Sets `name` to `value`, or unsets it when there is no value.
  scoped_env(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~scoped_env() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Gathers what the program writes to one of its text streams while it lives.
class scoped_capture {
 public:
  explicit scoped_capture(text_output& stream) : stream_(stream) { stream_.capture(&text_); }
  ~scoped_capture() { stream_.capture(nullptr); }
  scoped_capture(const scoped_capture&) = delete;
  scoped_capture& operator=(const scoped_capture&) = delete;

  // Everything written so far, line feeds as the stream writes them.
  const std::string& text() {
    stream_.flush();
    return text_;
  }

 private:
  text_output& stream_;
  std::string text_;
};
