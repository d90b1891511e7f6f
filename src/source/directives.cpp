// Embedded directives.
#include "source/directives.h"

#include <array>
#include <cstring>
#include <string_view>

#include "settings/settings.h"
#include "platform/text_stream.h"

namespace {

// Sets `target` from the first occurrence of `directive` in `region`: the bytes
// after it up to the next "$", when there are any.
void apply_directive(std::string_view region, std::string_view directive, std::string& target,
                     size_t capacity) {
  size_t at = region.find(directive);
  if (at == std::string_view::npos) return;
  size_t value_start = at + directive.size();
  size_t close = region.find('$', value_start);
  if (close == std::string_view::npos || close == value_start) return;
  assign_capped(target, region.substr(value_start, close - value_start), capacity);
}

}  // namespace

void search_for_tokens(text_input& stream, std::string& title, std::string& msg,
                       std::string& doc_text) {
  std::array<char, directive_region_size> textbuf;
  size_t got = stream.read(textbuf.data(), textbuf.size());
  std::string_view region(textbuf.data(), got);
  region = region.substr(0, region.find('\0'));
  apply_directive(region, "$TITLE:", title, title_text_capacity);
  apply_directive(region, "$DOCNUM:", doc_text, docnum_text_capacity);
  apply_directive(region, "$MSG:", msg, message_capacity);
  stream.rewind();
}
