// Fuzzes a whole job, prolog and body, and the page total of the statistics
// pass, over any bytes and any valid options (orientation, -K, -Q, -W, font
// size, tab width, every character set) and any title-block texts, font name
// and title artwork.
//
// Checks that the job is a well-formed DSC document that a printer channel
// cannot split (one end-of-job byte, last; page comments 1 to N matching the
// page total; no line starting with "%%" but the program's own; no control
// byte inside any string), that the body shows every printable byte of the
// source (in raw), that the page total names exactly the pages printed, and
// that the body matches, byte for byte, a plain one-character-at-a-time
// writing of its rules.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "postscript/prolog.h"
#include "settings/settings.h"
#include "source/statistics.h"

namespace {

// Every string literal of the prolog: balanced, escaped, no control byte.
void check_prolog_strings(std::string_view prolog) {
  // The artwork is the user's own PostScript: only the program's text is checked.
  const size_t art = prolog.find("%%BeginDocument: titlebox\r\n");
  const size_t art_end = prolog.rfind("%%EndDocument\r\n");
  std::string own(prolog);
  if (art != std::string_view::npos && art_end != std::string_view::npos) {
    own = std::string(prolog.substr(0, art)) + std::string(prolog.substr(art_end));
  }
  for (size_t open = own.find('('); open != std::string::npos; open = own.find('(', open)) {
    size_t i = open + 1;
    for (;; ++i) {
      FUZZ_CHECK(i < own.size(), "an unclosed string in the prolog");
      const unsigned char u = static_cast<unsigned char>(own[i]);
      FUZZ_CHECK(u >= 0x20 && u != 0x7F, "a control byte inside a prolog string");
      FUZZ_CHECK(own[i] != '(', "an unescaped ( inside a prolog string");
      if (own[i] == '\\') {
        ++i;
        continue;
      }
      if (own[i] == ')') break;
    }
    open = i + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  print_options opt;
  opt.portrait = provider.ConsumeBool();
  opt.paper = provider.ConsumeBool() ? paper_size::a4 : paper_size::letter;
  opt.kill_formfeeds = provider.ConsumeBool();
  opt.quick_mode = provider.ConsumeIntegral<uint8_t>() < 32;
  const uint16_t highest_size = frame_for(opt).top - 1;
  // Small sizes are where pages hold many lines; large ones are rarer here.
  opt.fontsize = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<uint16_t>(1, 40)
                                        : provider.ConsumeIntegralInRange<uint16_t>(1, highest_size);
  opt.tab_width = provider.ConsumeIntegralInRange<uint16_t>(1, 39);
  constexpr char_set sets[] = {char_set::raw, char_set::utf8, char_set::latin1, char_set::cp437};
  opt.charset = sets[provider.ConsumeIntegralInRange<size_t>(0, 3)];
  opt.wrap_lines = provider.ConsumeBool();
  // Now and then the prolog is told of no fonts, as if the source changed
  // after it was read.
  const bool fonts_missing = provider.ConsumeIntegral<uint8_t>() == 0;
  title_block_texts texts;
  const bool hostile_texts = provider.ConsumeIntegral<uint8_t>() < 64;
  if (hostile_texts) {
    texts.path = provider.ConsumeRandomLengthString(300);
    texts.title_text = provider.ConsumeRandomLengthString(title_text_capacity);
    texts.docnum_text = provider.ConsumeRandomLengthString(docnum_text_capacity);
    texts.message = provider.ConsumeRandomLengthString(message_capacity);
    texts.login = provider.ConsumeRandomLengthString(64);
    opt.fontname = provider.ConsumeRandomLengthString(fontname_capacity);
  }
  std::string artwork_text;
  const bool with_artwork = provider.ConsumeIntegral<uint8_t>() < 32;
  if (with_artwork) {
    artwork_text = provider.ConsumeRandomLengthString(400);
    // The artwork is the user's own PostScript, copied as it stands: an
    // end-of-job byte in it is the user's to keep out.
    std::erase(artwork_text, '\x04');
  }
  // Now and then the text is pushed behind a long run of plain bytes, so that
  // its first few bytes end one read block and the rest begin the next.
  const bool straddle = provider.ConsumeIntegral<uint8_t>() == 255;
  const size_t in_first_block = provider.ConsumeIntegralInRange<size_t>(0, 16);
  std::string source = provider.ConsumeRemainingBytesAsString();
  if (straddle) source.insert(0, text_input::block_size - in_first_block, 'x');
  const std::string text = text_mode_bytes(source);

  title_artwork artwork;
  const std::string artwork_path = "/tmp/zorvel-fuzz-artwork-" + std::to_string(getpid()) + ".ps";
  if (with_artwork) {
    std::ofstream(artwork_path, std::ios::binary) << artwork_text;
    artwork = resolve_title_artwork(artwork_path);
  }

  text_input in;
  in.open_memory(source);
  text_counts counts;
  if (!opt.quick_mode) counts = count_words_lines(in, opt);
  if (opt.quick_mode) counts.characters = scan_characters(in, opt);
  const char_fonts fonts =
      fonts_missing ? char_fonts{} : job_char_fonts(opt, counts.characters, texts);
  std::string job;
  text_output out;
  out.capture(&job);
  send_ps_header(opt, frame_for(opt), file_entry{}, counts, texts, artwork, fonts, out);
  FUZZ_CHECK(out.flush(), "writing to memory failed");
  const size_t prolog_size = job.size();
  send_ps_body(in, out, opt, frame_for(opt), make_blank(opt), fonts);
  FUZZ_CHECK(out.flush(), "writing to memory failed");
  FUZZ_CHECK(!in.failed(), "reading from memory failed");
  if (with_artwork) unlink(artwork_path.c_str());

  const std::string problem = check_job_structure(job);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    FUZZ_CHECK(false, "the job is not a well-formed DSC document");
  }
  const std::string_view prolog = std::string_view(job).substr(0, prolog_size);
  FUZZ_CHECK(prolog.ends_with("/str 6 string def\r\n%%EndProlog\r\n"),
             "the prolog does not end its section");
  check_prolog_strings(prolog);

  const std::string_view body = std::string_view(job).substr(prolog_size);
  const size_t trailer = body.rfind("%%Trailer\r\n");
  FUZZ_CHECK(trailer != std::string_view::npos, "no trailer");
  body_scan scan = scan_body(body.substr(0, trailer));
  if (!scan.problem.empty()) {
    std::fprintf(stderr, "%s\n", scan.problem.c_str());
    FUZZ_CHECK(false, "the body is not well formed");
  }
  FUZZ_CHECK(scan.showpages == scan.page_comments, "a page begun and not ended, or the reverse");
  if (!opt.quick_mode) {
    FUZZ_CHECK(scan.showpages == counts.page_count,
               "the page total differs from the pages the body printed");
  }
  if (opt.charset == char_set::raw && !opt.wrap_lines) {
    FUZZ_CHECK(printable_bytes(scan.shown_text) == printable_bytes(text),
               "the body does not show the source's bytes");
  }
  FUZZ_CHECK(body == reference_body(text, opt, fonts), "the body differs from the plain rules");
  return 0;
}
