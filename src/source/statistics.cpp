// Text statistics.
#include "source/statistics.h"

#include <array>
#include <string_view>

#include "platform/text_stream.h"
#include "postscript/geometry.h"

namespace {

// How the pass sees a byte. Bytes that are not white space make words.
enum byte_class : uint8_t { word_byte, space, line_end, form_feed };

constexpr std::array<byte_class, 256> make_classes() {
  std::array<byte_class, 256> classes{};
  classes['\t'] = space;
  classes['\v'] = space;
  classes[' '] = space;
  classes['\n'] = line_end;
  classes['\r'] = line_end;  // a carriage return alone ends a line, as in the body
  classes['\f'] = form_feed;
  return classes;
}
constexpr std::array<byte_class, 256> class_of = make_classes();

}  // namespace

void count_words_lines(text_input& stream, print_options& opt) {
  page_breaker pages(frame_for(opt), opt.fontsize);
  uint32_t words = 0;
  uint32_t lines = 0;
  uint32_t page_total = 1;
  bool in_word = false;
  int previous = -1;
  for (std::string_view block = stream.next_block(); !block.empty();
       block = stream.next_block()) {
    for (size_t i = 0; i < block.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      switch (class_of[c]) {
        case word_byte:
          words += !in_word;
          in_word = true;
          continue;
        case space:
          in_word = false;
          continue;
        case line_end:
          in_word = false;
          ++lines;
          page_total += pages.line_end();
          break;
        case form_feed:
          in_word = false;
          if (!opt.kill_formfeeds) {
            int before = i > 0 ? static_cast<unsigned char>(block[i - 1]) : previous;
            page_total += pages.form_feed(before);
          }
          break;
      }
    }
    previous = static_cast<unsigned char>(block.back());
  }
  stream.rewind();
  opt.word_count = words;
  opt.line_count = lines;
  opt.page_count = page_total;
}
