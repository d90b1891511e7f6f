// Job driver.
#include "job/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "job/options.h"
#include "job/run_end.h"
#include "job/settings.h"
#include "job/usage.h"
#include "platform/host_path.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "postscript/geometry.h"
#include "postscript/prolog.h"
#include "source/directives.h"
#include "source/file_list.h"
#include "source/statistics.h"

namespace {

// Widest tab stop distance the blank string serves.
constexpr unsigned max_tab_width = 39;

void progress(std::string_view text) {
  text_output& err = standard_error();
  err.write(text);
  err.flush();
}

// The device of a printer-port name: LPT1 to LPT9 (any case) are /dev/lp0 to
// /dev/lp8; LPT0 is a port name with no device. No value for other names.
std::optional<std::string> printer_port_device(std::string_view name) {
  if (name.size() != 4 || !ascii_iequal(name.substr(0, 3), "LPT") || name[3] < '0' ||
      name[3] > '9') {
    return std::nullopt;
  }
  if (name[3] == '0') return std::string();
  return "/dev/lp" + std::to_string(name[3] - '1');
}

// Opens the named output for appending: a printer port is never created, any
// other name is a DOS path, created when absent. False when it cannot be opened.
bool open_named_output(text_output& out, const std::string& name) {
  if (std::optional<std::string> device = printer_port_device(name)) {
    return out.open_append(*device, false);
  }
  std::optional<std::string> host = host_path_of(name);
  return host && out.open_append(*host, true);
}

// A regular file, told apart from every other by its device and inode.
struct file_identity {
  dev_t device;
  ino_t inode;
};

// The regular file the jobs go to, if they go to one (standard output may be
// redirected into a file as well).
std::optional<file_identity> output_file_identity(const std::string& name) {
  struct stat st;
  if (name.empty()) {
    if (fstat(STDOUT_FILENO, &st) != 0) return std::nullopt;
  } else {
    if (printer_port_device(name)) return std::nullopt;
    std::optional<std::string> host = host_path_of(name);
    if (!host || stat(host->c_str(), &st) != 0) return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return file_identity{st.st_dev, st.st_ino};
}

// Values the switches accept but the job cannot be written with end the run
// before the output is opened.
void check_ranges(const print_options& options) {
  if (options.tab_width < 1 || options.tab_width > max_tab_width) {
    end_run(status_failure,
            "Tab width " + std::to_string(options.tab_width) + " out of range (1-39)\n");
  }
  unsigned highest = frame_for(options).top - 1u;
  if (options.fontsize < 1 || options.fontsize > highest) {
    end_run(status_failure, "Font size " + std::to_string(options.fontsize) +
                                " out of range (1-" + std::to_string(highest) + ")\n");
  }
}

[[noreturn]] void end_on_write_failure() {
  end_run(status_output_failure,
          "Can't write output device " + (outfn.empty() ? std::string("stdout") : outfn) + "\n");
}

// The argument scan: switches are applied where they stand, file arguments
// expanded; "|", "<" or ">" ends the scan. Gives the number of entries.
size_t scan_arguments(int argc, char** argv, print_options& options) {
  size_t index = 0;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    char first = argument.empty() ? '\0' : argument[0];
    if (!only_files) {
      if (first == '|' || first == '<' || first == '>') break;
      if (argument == "--") {
        only_files = true;
        continue;
      }
      if (argument == "--help") {
        print_usage();
        throw run_ended{status_ok};
      }
      if (argument == "--version") {
        print_version();
        throw run_ended{status_ok};
      }
      if (first == '-' || first == '/') {
        process_cmdline_option(argument, options);
        continue;
      }
    }
    size_t added = add_files_to_list(argument, index);
    if (added == 0) end_run(status_failure, "Can't find any files in path " + argument + "\n");
    index += added;
  }
  return index;
}

// Prints one source file as one job.
void print_file(size_t number, print_options& options, text_output& out,
                const std::string& blank, const std::optional<file_identity>& output) {
  const file_entry& entry = file_list[number];
  std::string file_path = entry.path + entry.filename;
  to_upper_ascii(file_path);
  if (verbose) progress("Preparing " + file_path + "\n");
  if (!title) assign_capped(title_text, entry.filename, title_text_capacity);

  text_input in;
  if (!in.open(host_path_of_entry(entry))) {
    end_run(status_failure, "\nCould not open source file " + file_path + "\n");
  }
  struct stat st;
  if (output && in.stat(st) &&
      st.st_dev == output->device && st.st_ino == output->inode) {
    // The source is the output itself (say "-Djobs.ps *.*" run twice): it is
    // printed as it stood before its own job, which would otherwise read
    // itself back without end.
    in.read_no_further_than(static_cast<uint64_t>(st.st_size));
  }
  search_for_tokens(in, title_text, message, docnum_text);
  if (!options.quick_mode) {
    count_words_lines(in, options);
    if (verbose) {
      progress("---Words: " + std::to_string(options.word_count) + "   Lines " +
               std::to_string(options.line_count) + "   Pages " +
               std::to_string(options.page_count) + "  ");
    }
  }
  if (verbose) progress("...Printing\n");
  send_ps_header(options, out, message, number, file_path, title_text, docnum_text);
  send_ps_body(in, out, options, blank);

  // Every job reaches the output before the next begins.
  if (!out.flush()) end_on_write_failure();
  if (in.failed()) end_run(status_failure, "\nCould not read source file " + file_path + "\n");
}

int run(int argc, char** argv) {
  if (argc <= 1) {
    print_usage();
    return status_ok;
  }
  // A run starts from nothing, also when it is not the process's first.
  file_list.clear();
  title_text.clear();
  send_messages_to_standard_error(false);
  print_options options;
  set_default_options(options);
  const char* artwork = std::getenv("ZVLTITLE");
  titlebox_path = artwork ? artwork : default_tb_path;
  titlebox_host = {};
  process_environ_options(options);

  size_t entries = scan_arguments(argc, argv, options);
  check_ranges(options);
  const std::string blank = make_blank(options);

  text_output named_output;
  text_output* out = &standard_output();
  bool opened = true;
  if (outfn.empty()) {
    send_messages_to_standard_error();
  } else {
    out = &named_output;
    opened = open_named_output(named_output, outfn);
  }

  const std::optional<file_identity> output =
      opened ? output_file_identity(outfn) : std::nullopt;
  // Looked up once the output exists, which may itself be the artwork.
  titlebox_host = {true, titlebox_path, host_path_of(titlebox_path)};
  for (size_t number = 0; number < entries; ++number) {
    if (!opened) end_run(status_output_failure, "Can't open output device " + outfn + "\n");
    print_file(number, options, *out, blank, output);
  }

  if (opened && !out->flush()) end_on_write_failure();
  if (out == &named_output && !named_output.close()) end_on_write_failure();
  if (verbose) progress("Printing complete\n");
  return status_ok;
}

}  // namespace

int run_zorvel(int argc, char** argv) {
  int status;
  try {
    status = run(argc, argv);
  } catch (const run_ended& ended) {
    status = ended.status;
  }
  standard_output().flush();
  standard_error().flush();
  return status;
}
