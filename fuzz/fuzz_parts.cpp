// Fuzzes a large text's two threads against one: the statistics pass counting
// a file's halves side by side must give the counts of one pass, and the body
// written in parts from the boundaries it records must give, byte for byte,
// the body written in one piece, for any bytes, any valid options and any
// spacing of the boundaries (down to one at nearly every line end).
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/body.h"
#include "settings/settings.h"
#include "source/statistics.h"

namespace {

// The source as a file: a memory file the readers take as a regular one.
class memory_file {
 public:
  explicit memory_file(std::string_view bytes) : fd_(memfd_create("fuzz_parts", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0, "no memory file");
    FUZZ_CHECK(write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
               "the memory file took fewer bytes");
  }
  ~memory_file() { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

char_fonts every_font() {
  char_fonts fonts;
  fonts.latin_body = true;
  fonts.drawn.set();
  return fonts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  print_options options;
  options.portrait = provider.ConsumeBool();
  options.kill_formfeeds = provider.ConsumeBool();
  options.wrap_lines = provider.ConsumeBool();
  options.fontsize = provider.ConsumeIntegralInRange<uint16_t>(1, 40);
  options.tab_width = provider.ConsumeIntegralInRange<uint16_t>(1, 39);
  options.paper = provider.ConsumeBool() ? paper_size::a4 : paper_size::letter;
  const char_set sets[] = {char_set::raw, char_set::utf8, char_set::latin1, char_set::cp437};
  options.charset = sets[provider.ConsumeIntegralInRange<size_t>(0, 3)];
  const uint64_t spacing = provider.ConsumeIntegralInRange<uint64_t>(1, 512);
  // Small inputs grow to many read blocks: the text repeated.
  const unsigned copies = provider.ConsumeIntegralInRange<unsigned>(1, 64);
  const std::string unit = provider.ConsumeRemainingBytesAsString();
  std::string text;
  for (unsigned i = 0; i < copies; ++i) text += unit;
  memory_file file(text);

  const page_frame& frame = frame_for(options);
  const std::string blank = make_blank(options);

  text_input whole;
  FUZZ_CHECK(whole.open_copy_of(file.fd()), "the memory file does not open");
  const text_counts one_pass = count_words_lines(whole, options);
  std::string one_piece;
  {
    text_output out;
    out.capture(&one_piece);
    send_ps_body(whole, out, options, frame, blank, every_font());
    out.flush();
  }

  text_input in;
  FUZZ_CHECK(in.open_copy_of(file.fd()), "the memory file does not open");
  std::vector<line_boundary> boundaries;
  const text_counts halves = count_words_lines(in, options, &boundaries, spacing);
  FUZZ_CHECK(halves.word_count == one_pass.word_count, "words counted in halves differ");
  FUZZ_CHECK(halves.line_count == one_pass.line_count, "lines counted in halves differ");
  FUZZ_CHECK(halves.page_count == one_pass.page_count, "pages counted in halves differ");
  FUZZ_CHECK(halves.characters == one_pass.characters, "characters found in halves differ");
  // In order, inside the text, and as many as the spacing allows (each half's
  // stand the spacing apart; the one where the halves meet comes between).
  for (size_t i = 0; i < boundaries.size(); ++i) {
    FUZZ_CHECK(boundaries[i].raw_offset > (i > 0 ? boundaries[i - 1].raw_offset : 0),
               "boundaries out of order");
    FUZZ_CHECK(boundaries[i].raw_offset < text.size(), "a boundary at or past the end");
  }
  FUZZ_CHECK(boundaries.size() <= text.size() / spacing + 3, "more boundaries than the spacing allows");
  std::string parts;
  text_output out;
  out.capture(&parts);
  const parted_body outcome =
      send_ps_body_in_parts(in, out, options, frame, blank, every_font(), boundaries);
  out.flush();
  FUZZ_CHECK(!outcome.read_failed, "a part could not be read");
  FUZZ_CHECK(!outcome.went_on, "a boundary the counting pass recorded did not match the body");
  FUZZ_CHECK(parts == one_piece, "the body in parts differs from the body in one piece");
  return 0;
}
