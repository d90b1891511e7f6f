// Microbenchmarks of the three passes that touch every byte of a source: the
// directive scan, the statistics pass and the body stream. Each reads a text held
// in memory through the same text-mode input the program uses, and reports bytes
// per second of source. The body writes to /dev/null, so its figures include the
// output path but no disk.
//
// The text is the machine's own C headers (as in bench/run.sh), cut to
// sample_size; where there are none it is a generated text of the same kind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "postscript/prolog.h"
#include "settings/settings.h"
#include "source/directives.h"
#include "source/statistics.h"

namespace {

constexpr size_t sample_size = 16 << 20;  // bytes of text each pass reads per iteration

// Lines of C of the usual mix: indentation by tabs, parentheses, comments.
std::string generated_text(size_t size) {
  const char* const lines[] = {
      "#define FOO_BAR(x) ((x) + 1)\n",
      "\tint count;\t\t/* number of entries */\n",
      "extern int some_function(const char *name, size_t len);\n",
      "\n",
      "struct item {\n\tunsigned long flags;\n\tchar *text;\n};\n",
      "/* A comment that runs over most of the line, as header comments do. */\n",
  };
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += lines[i % std::size(lines)];
  text.resize(size);
  return text;
}

// The first `size` bytes of the headers under /usr/include, in name order.
std::string header_text(size_t size) {
  std::vector<std::filesystem::path> headers;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it("/usr/include", error), end;
       !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && it->path().extension() == ".h") {
      headers.push_back(it->path());
    }
  }
  std::sort(headers.begin(), headers.end());
  std::string text;
  for (const std::filesystem::path& path : headers) {
    std::ifstream in(path, std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.size() >= size) break;
  }
  if (text.size() < size) return generated_text(size);
  text.resize(size);
  return text;
}

const std::string& sample() {
  static const std::string text = header_text(sample_size);
  return text;
}

void report_bytes(benchmark::State& state, size_t per_iteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * per_iteration));
}

void BM_SearchForTokens(benchmark::State& state) {
  const std::string& text = sample();
  std::string title, msg, doc_text;
  text_input in;
  for (auto _ : state) {
    in.open_memory(text);
    search_for_tokens(in, title, msg, doc_text);
  }
  report_bytes(state, std::min(text.size(), directive_region_size));
}
BENCHMARK(BM_SearchForTokens);

void BM_CountWordsLines(benchmark::State& state) {
  const std::string& text = sample();
  const print_options options;
  text_input in;
  for (auto _ : state) {
    in.open_memory(text);
    const text_counts counts = count_words_lines(in, options);
    benchmark::DoNotOptimize(counts.word_count);
  }
  report_bytes(state, text.size());
}
BENCHMARK(BM_CountWordsLines)->Unit(benchmark::kMillisecond);

void BM_SendPsBody(benchmark::State& state) {
  const std::string& text = sample();
  const print_options options;
  const std::string blank = make_blank(options);
  text_output out;
  if (!out.open_append("/dev/null", false)) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  text_input in;
  for (auto _ : state) {
    in.open_memory(text);
    send_ps_body(in, out, options, frame_for(options), blank, char_fonts{});
    out.flush();
  }
  report_bytes(state, text.size());
}
BENCHMARK(BM_SendPsBody)->Unit(benchmark::kMillisecond);

// What every job of a run of many small files writes besides its text: the
// prolog with its title block, in quick mode, for a path and title of the
// usual kind.
void BM_SendPsHeaderSmallJob(benchmark::State& state) {
  print_options options;
  options.quick_mode = true;
  options.charset = char_set::utf8;
  title_block_texts texts;
  texts.path = "C:\\HOME\\ANN\\SRC\\PROJECT\\INCLUDE\\f00042.txt";
  texts.title_text = "f00042.txt";
  texts.docnum_text = options.docnum_text;
  texts.message = options.message;
  texts.login = "ann";
  file_entry entry;
  entry.filename = texts.title_text;
  const title_artwork artwork = resolve_title_artwork("C:\\no such artwork.ps");
  const char_fonts fonts = job_char_fonts(options, char_usage{}, texts);
  prolog_pieces kept;
  std::string job;
  text_output out;
  out.capture(&job);
  for (auto _ : state) {
    job.clear();
    send_ps_header(options, frame_for(options), entry, text_counts{}, texts, artwork, fonts, out,
                   &kept);
    out.flush();
  }
  report_bytes(state, job.size());
}
BENCHMARK(BM_SendPsHeaderSmallJob);

// The body of a file of 1 KB, with what the run keeps for its next jobs.
void BM_SendPsBodySmallJob(benchmark::State& state) {
  const std::string text = sample().substr(0, 1024);
  print_options options;
  options.quick_mode = true;
  const std::string blank = make_blank(options);
  body_texts kept(frame_for(options), options.fontsize);
  std::string job;
  text_output out;
  out.capture(&job);
  text_input in;
  for (auto _ : state) {
    job.clear();
    in.open_memory(text);
    send_ps_body(in, out, options, frame_for(options), blank, char_fonts{}, &kept);
    out.flush();
  }
  report_bytes(state, text.size());
}
BENCHMARK(BM_SendPsBodySmallJob);

// The text-mode translation alone, on the same text with CR LF line ends.
void BM_TextInputCrLf(benchmark::State& state) {
  std::string text;
  for (char c : sample().substr(0, sample_size / 2)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  text_input in;
  for (auto _ : state) {
    in.open_memory(text);
    size_t delivered = 0;
    for (std::string_view block = in.next_block(); !block.empty(); block = in.next_block()) {
      delivered += block.size();
    }
    benchmark::DoNotOptimize(delivered);
  }
  report_bytes(state, text.size());
}
BENCHMARK(BM_TextInputCrLf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
