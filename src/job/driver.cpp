// Job driver.
//
// The run's order: ZVLCMD, then the command line (switches applied where they
// stand, file arguments expanded into the file list), the range checks, the
// output opened, then one job per file. Every failure the lower layers report
// comes back here as a run_status, and the run ends in one place: end_run
// writes the message to the message stream and unwinds to run_zorvel, which
// gives the status.
#include "job/driver.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "job/usage.h"
#include "layout/geometry.h"
#include "platform/host_path.h"
#include "platform/input_copy.h"
#include "platform/output_file.h"
#include "platform/paper.h"
#include "platform/spooler_output.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "postscript/prolog.h"
#include "settings/options.h"
#include "settings/settings.h"
#include "settings/status.h"
#include "source/directives.h"
#include "source/file_list.h"
#include "source/job_name.h"
#include "source/statistics.h"

namespace {

// What a run that runs out of memory says, as a text stream writes it.
constexpr output_text out_of_memory_message("Out of memory\n");

// Ends a run that cannot even make the exception that reports its want of
// memory, in std::terminate: the job in progress is undone, the message
// written straight to the descriptor that messages go to, and the run ends as
// one out of memory does. Any other exception that comes here ends the run
// as it would have, by abort.
template <int message_fd>
[[noreturn]] void end_run_without_memory() {
  const std::type_info* active = abi::__cxa_current_exception_type();
  if (active != nullptr && *active != typeid(std::bad_alloc)) std::abort();
  output_file::undo_job_in_progress();
  output_file(message_fd).write(out_of_memory_message.bytes, out_of_memory_message.size);
  std::_Exit(status_failure);
}

// Widest tab stop distance the blank string serves.
constexpr unsigned max_tab_width = 39;

// Unwinds a run that has ended to run_zorvel, which returns the status.
struct run_ended {
  int status;
};

// What the environment gives a run, read once at its start.
struct run_environment {
  std::optional<std::string> zvlcmd;  // switches before the command line's
  std::string titlebox_path;          // ZVLTITLE, else the default artwork path
  std::string login;                  // LOGNAME, or " " when it is not set
  char_set locale_set = char_set::raw;  // the character set without -C
  paper_size paper;                   // the host's paper size (libpaper)
};

std::optional<std::string_view> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

run_environment read_environment() {
  run_environment env;
  if (const char* value = std::getenv("ZVLCMD")) env.zvlcmd = value;
  const char* artwork = std::getenv("ZVLTITLE");
  env.titlebox_path = artwork ? artwork : default_tb_path;
  const char* login = std::getenv("LOGNAME");
  env.login = login ? login : " ";
  env.locale_set = locale_char_set(environment_value("LC_ALL"), environment_value("LC_CTYPE"),
                                   environment_value("LANG"));
  env.paper = paper_size_named(system_paper_name());
  return env;
}

void progress(std::string_view text) {
  text_output& err = standard_error();
  err.write(text);
  err.flush();
}

// The number of a printer-port name: LPT0 to LPT9 (any case). No value for
// other names.
std::optional<unsigned> printer_port_number(std::string_view name) {
  if (name.size() != 4 || !ascii_iequal(name.substr(0, 3), "LPT") || name[3] < '0' ||
      name[3] > '9') {
    return std::nullopt;
  }
  return static_cast<unsigned>(name[3] - '0');
}

// True when the jobs go to a print spooler destination: -P, or a printer port.
bool output_is_spooler(const print_options& options) {
  return options.spooler_destination || printer_port_number(options.outfn).has_value();
}

// Finds the spooler destination the output names: -Pname that destination, -P
// the default; LPTn the destination named LPTn when one exists, else for LPT1
// the default destination (LPT0 is no printer).
bool open_spooler_destination(spooler_output& spooler, const print_options& options) {
  if (options.spooler_destination) return spooler.open(options.outfn);
  const unsigned port = printer_port_number(options.outfn).value_or(0);
  if (port == 0) return false;
  return spooler.open(options.outfn) || (port == 1 && spooler.open(""));
}

// Opens the named output: a spooler destination (the stream then sends each
// job to it), or a DOS path opened for appending, created when absent. False
// when it cannot be opened.
bool open_named_output(text_output& out, spooler_output& spooler, const print_options& options) {
  if (output_is_spooler(options)) {
    if (!open_spooler_destination(spooler, options)) return false;
    out.send_to(&spooler);
    return true;
  }
  std::optional<std::string> host = host_path_of(options.outfn);
  return host && out.open_append(*host, true);
}

// The name of the output as messages show it: as the user gave it, "stdout"
// for standard output.
std::string shown_output_name(const print_options& options) {
  if (options.spooler_destination && options.outfn.empty()) return "(default destination)";
  return options.outfn.empty() ? std::string("stdout") : options.outfn;
}

// True when the jobs of this run go to standard output: the last -D or -P of
// ZVLCMD and the command line decides, as the argument scan will meet them,
// whatever ends the scan early. Settled before anything is written, so that
// no message ever lands among the jobs.
bool jobs_go_to_standard_output(const std::optional<std::string>& zvlcmd, int argc, char** argv) {
  print_options probe;
  const auto apply = [&](std::string_view token) {
    const char letter = token.size() >= 2 ? ascii_lower(token[1]) : '\0';
    if (letter == 'd' || letter == 'p') (void)process_cmdline_option(token, probe);
  };
  if (zvlcmd) {
    for (const std::string& token : split_environ_switches(*zvlcmd)) apply(token);
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--" || argument == "--help" || argument == "--version") break;
    const char first = argument.empty() ? '\0' : argument[0];
    if (first == '|' || first == '<' || first == '>') break;
    if (first == '-' || (first == '/' && !is_absolute_host_path(argument))) apply(argument);
  }
  return probe.outfn.empty() && !probe.spooler_destination;
}

// Values the switches accept but the job cannot be written with.
run_status check_ranges(const print_options& options) {
  if (options.tab_width < 1 || options.tab_width > max_tab_width) {
    return run_status::failure(status_failure, "Tab width " + std::to_string(options.tab_width) +
                                                   " out of range (1-39)\n");
  }
  const unsigned highest = frame_for(options).top - 1u;
  if (options.fontsize < 1 || options.fontsize > highest) {
    return run_status::failure(status_failure, "Font size " + std::to_string(options.fontsize) +
                                                   " out of range (1-" + std::to_string(highest) +
                                                   ")\n");
  }
  return {};
}

// One run of the program, from its arguments to its last job.
class run {
 public:
  int execute(int argc, char** argv) {
    if (argc <= 1) {
      print_usage();
      return status_ok;
    }
    const run_environment env = read_environment();
    options_.charset = env.locale_set;
    options_.paper = env.paper;
    // When the jobs go to standard output, nothing else may, from the start.
    messages_to_standard_error_ = jobs_go_to_standard_output(env.zvlcmd, argc, argv);
    if (messages_to_standard_error_) std::set_terminate(end_run_without_memory<STDERR_FILENO>);
    if (env.zvlcmd) check(process_environ_options(*env.zvlcmd, options_));
    scan_arguments(argc, argv);
    check(check_ranges(options_));
    read_standard_input();
    const std::string blank = make_blank(options_);
    const page_frame& frame = frame_for(options_);

    text_output named_output;
    spooler_output spooler;
    text_output* out = &standard_output();
    bool opened = true;
    if (options_.outfn.empty() && !options_.spooler_destination) {
      messages_to_standard_error_ = true;
    } else {
      out = &named_output;
      opened = open_named_output(named_output, spooler, options_);
    }
    // Looked up once the output exists, which may itself be the artwork.
    const title_artwork artwork = resolve_title_artwork(env.titlebox_path);

    // The title-block texts carry from file to file: a directive's value holds
    // for the files after it too.
    title_block_texts texts;
    texts.title_text = options_.title_text;
    texts.docnum_text = options_.docnum_text;
    texts.message = options_.message;
    texts.login = env.login;
    body_texts line_ends(frame, options_.fontsize);
    prolog_pieces pieces;
    for (file_entry& entry : files_) {
      if (!opened) {
        end_run(status_output_failure,
                "Can't open output device " + shown_output_name(options_) + "\n");
      }
      print_file(entry, frame, blank, artwork, texts, line_ends, pieces, *out);
    }

    if (opened && !out->flush()) end_on_write_failure();
    if (out == &named_output && !named_output.close()) end_on_write_failure();
    if (options_.verbose) progress("Printing complete\n");
    return status_ok;
  }

  // The run has run out of memory: what it holds is let go, and the message
  // is written with no buffer, which could not be had now.
  int end_out_of_memory() {
    files_ = {};
    message_stream().write_direct(out_of_memory_message.view());
    return status_failure;
  }

 private:
  // Where messages go: standard output, or standard error once the jobs go
  // to standard output, so that the PostScript stream stays clean.
  text_output& message_stream() {
    return messages_to_standard_error_ ? standard_error() : standard_output();
  }

  [[noreturn]] void end_run(int status, std::string_view text) {
    text_output& out = message_stream();
    out.write(text);
    out.flush();
    throw run_ended{status};
  }

  void check(const run_status& status) {
    if (!status.ok()) end_run(status.exit_status(), status.message());
  }

  [[noreturn]] void end_on_write_failure() {
    end_run(status_output_failure,
            "Can't write output device " + shown_output_name(options_) + "\n");
  }

  // The argument scan: switches are applied where they stand, file arguments
  // expanded; "|", "<" or ">" ends the scan.
  void scan_arguments(int argc, char** argv) {
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
      std::string argument = argv[i];
      const char first = argument.empty() ? '\0' : argument[0];
      if (!only_files) {
        if (first == '|' || first == '<' || first == '>') break;
        if (argument == "--") {
          only_files = true;
          continue;
        }
        if (argument == "--help") {
          print_help();
          throw run_ended{status_ok};
        }
        if (argument == "--version") {
          print_version();
          throw run_ended{status_ok};
        }
        // A lone "-" is standard input; an absolute host path is a file.
        if ((first == '-' && argument != "-") ||
            (first == '/' && !is_absolute_host_path(argument))) {
          check(process_cmdline_option(argument, options_));
          continue;
        }
      }
      if (argument == "-") {
        add_standard_input();
        continue;
      }
      const size_t before = files_.size();
      // Each file's size and time are those it has when opened for its job.
      check(add_files_to_list(argument, files_, entry_times::when_opened));
      if (files_.size() == before) {
        end_run(status_failure, "Can't find any files in path " + argument + "\n");
      }
      if (options_.verbose) {
        for (size_t i = before; i < files_.size(); ++i) {
          progress("Found " + files_[i].path + files_[i].filename + "\n");
        }
      }
    }
  }

  // Standard input as a file argument: listed now, read after the scan.
  void add_standard_input() {
    for (const file_entry& entry : files_) {
      if (entry.standard_input) {
        end_run(status_failure, "\nStandard input (-) can be printed only once\n");
      }
    }
    add_standard_input_to_list(files_);
    if (options_.verbose) progress("Found " + files_.back().filename + "\n");
  }

  // Reads standard input, when it is one of the files, to its end into a
  // temporary file, before the output is opened.
  void read_standard_input() {
    for (file_entry& entry : files_) {
      if (!entry.standard_input) continue;
      switch (input_copy_.copy_from(STDIN_FILENO)) {
        case input_copy::outcome::copied:
          stamp_entry(entry, input_copy_.size(), input_copy_.read_at());
          return;
        case input_copy::outcome::terminal:
          end_run(status_failure, "\nStandard input is a terminal: pipe or redirect the text\n");
        case input_copy::outcome::empty:
          end_run(status_failure, "\nStandard input is empty: nothing to print\n");
        case input_copy::outcome::read_failed:
          end_run(status_failure, "\nCould not read source file stdin\n");
        case input_copy::outcome::store_failed:
          end_run(status_failure, "\nCould not store standard input in " +
                                      input_copy::temporary_directory() + "\n");
      }
    }
  }

  // Prints one source file as one job.
  void print_file(file_entry& entry, const page_frame& frame, const std::string& blank,
                  const title_artwork& artwork, title_block_texts& texts, body_texts& line_ends,
                  prolog_pieces& pieces, text_output& out) {
    texts.path = shown_path_of_entry(entry);
    if (options_.verbose) progress("Preparing " + texts.path + "\n");
    if (!options_.title) assign_capped(texts.title_text, entry.filename, title_text_capacity);

    text_input in;
    const bool source_open = entry.standard_input ? in.open_copy_of(input_copy_.fd())
                                                  : in.open(host_path_of_entry(entry));
    if (!source_open) {
      end_run(status_failure, "\nCould not open source file " + texts.path + "\n");
    }
    if (!entry.stamped) stamp_entry(entry, in.size_at_open(), in.modified_at_open());
    search_for_tokens(in, texts.title_text, texts.message, texts.docnum_text);
    text_counts counts;
    // A file of some size is written in parts, two at a time, from the line
    // boundaries its statistics pass records; not to a spooler, whose job a
    // stop signal cannot take back while two threads send it.
    std::vector<line_boundary> boundaries;
    const bool in_parts = !options_.quick_mode && !output_is_spooler(options_) &&
                          in.is_file() && in.size_at_open() >= 2 * body_part_bytes;
    if (!options_.quick_mode) {
      counts = count_words_lines(in, options_, in_parts ? &boundaries : nullptr,
                                 std::max(body_part_bytes, in.size_at_open() / body_parts_at_most));
      if (options_.verbose) {
        progress("---Words: " + std::to_string(counts.word_count) + "   Lines " +
                 std::to_string(counts.line_count) + "   Pages " +
                 std::to_string(counts.page_count) + "  ");
      }
    } else {
      // Quick mode counts nothing, but the prolog must know the characters.
      counts.characters = scan_characters(in, options_);
    }
    if (options_.verbose) progress("...Printing\n");
    const char_fonts fonts = job_char_fonts(options_, counts.characters, texts);
    // Every job reaches the output whole, or not at all, before the next
    // begins; a job the run unwinds past is taken back.
    output_job job(out);
    // A spooler lists the job by its title.
    const std::string job_name =
        output_is_spooler(options_) ? job_name_of(texts.title_text, options_.charset) : std::string();
    if (!job.begin(job_name)) end_on_write_failure();
    send_ps_header(options_, frame, entry, counts, texts, artwork, fonts, out, &pieces);
    bool read_failed;
    if (boundaries.empty()) {
      send_ps_body(in, out, options_, frame, blank, fonts, &line_ends);
      read_failed = in.failed();
    } else {
      read_failed = send_ps_body_in_parts(in, out, options_, frame, blank, fonts, boundaries)
                        .read_failed;
    }
    if (!job.finish()) end_on_write_failure();
    if (read_failed) end_run(status_failure, "\nCould not read source file " + texts.path + "\n");
  }

  print_options options_;
  std::vector<file_entry> files_;
  input_copy input_copy_;  // standard input, once read
  bool messages_to_standard_error_ = false;
};

}  // namespace

int run_zorvel(int argc, char** argv) {
  output_file::prepare_process();
  std::set_terminate(end_run_without_memory<STDOUT_FILENO>);
  run this_run;
  int status;
  try {
    status = this_run.execute(argc, argv);
  } catch (const run_ended& ended) {
    status = ended.status;
  } catch (const std::bad_alloc&) {
    status = this_run.end_out_of_memory();
  }
  standard_output().flush();
  standard_error().flush();
  return status;
}
