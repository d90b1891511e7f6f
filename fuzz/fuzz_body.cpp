// Fuzzes the body stream and the page total of the statistics pass over any
// bytes and any valid options (orientation, -K, font size, tab width).
//
// Checks that the body is a well-formed job (strings balanced and escaped, every
// line ending in CR LF, the end-of-job byte last), that it shows every printable
// byte of the source, that the page total names exactly the pages printed, and
// that it matches, byte for byte, a plain one-byte-at-a-time writing of the
// body's rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "settings/settings.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "layout/geometry.h"
#include "source/statistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  print_options opt;
  opt.portrait = provider.ConsumeBool();
  opt.kill_formfeeds = provider.ConsumeBool();
  const uint16_t highest_size = frame_for(opt).top - 1;
  // Small sizes are where pages hold many lines; large ones are rarer here.
  opt.fontsize = provider.ConsumeBool() ? provider.ConsumeIntegralInRange<uint16_t>(1, 40)
                                        : provider.ConsumeIntegralInRange<uint16_t>(1, highest_size);
  opt.tab_width = provider.ConsumeIntegralInRange<uint16_t>(1, 39);
  // Now and then the text is pushed behind a long run of plain bytes, so that
  // its first few bytes end one read block and the rest begin the next.
  const bool straddle = provider.ConsumeIntegral<uint8_t>() == 255;
  const size_t in_first_block = provider.ConsumeIntegralInRange<size_t>(0, 16);
  std::string source = provider.ConsumeRemainingBytesAsString();
  if (straddle) source.insert(0, text_input::block_size - in_first_block, 'x');
  const std::string text = text_mode_bytes(source);

  text_input in;
  in.open_memory(source);
  const text_counts counts = count_words_lines(in, opt);
  std::string body;
  text_output out;
  out.capture(&body);
  send_ps_body(in, out, opt, frame_for(opt), make_blank(opt));
  FUZZ_CHECK(out.flush(), "writing to memory failed");
  FUZZ_CHECK(!in.failed(), "reading from memory failed");

  const std::string_view opening = "0 /cpage exch def /str 6 string def Pagesetup\r\n(";
  const std::string_view closing = ") show showpage Pagesetup\r\n\x04";
  FUZZ_CHECK(body.starts_with(opening), "the body does not begin with its opening line");
  FUZZ_CHECK(body.ends_with(closing), "the end-of-job byte is not last after the closing line");

  body_scan scan = scan_body(std::string_view(body).substr(0, body.size() - 1));
  if (!scan.problem.empty()) {
    std::fprintf(stderr, "%s\n", scan.problem.c_str());
    FUZZ_CHECK(false, "the body is not well formed");
  }
  FUZZ_CHECK(scan.showpages == counts.page_count,
             "the page total differs from the pages the body printed");
  FUZZ_CHECK(printable_bytes(scan.shown_text) == printable_bytes(text),
             "the body does not show the source's bytes");
  FUZZ_CHECK(body == reference_body(text, opt), "the body differs from the plain rules");
  return 0;
}
