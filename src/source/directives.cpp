// Embedded directives.
#include "source/directives.h"

#include <array>
#include <cstring>
#include <string_view>

#include "settings/settings.h"
#include "platform/text_stream.h"

namespace {

// Sets `target` from the occurrence of `directive` at `at` in `region` (none:
// npos): the bytes after it up to the next "$", when there are any.
void apply_directive(std::string_view region, size_t at, std::string_view directive,
                     std::string& target, size_t capacity) {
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
  // The first occurrence of each directive, all found in one pass over the
  // "$" signs of the region.
  constexpr std::string_view names[] = {"$TITLE:", "$DOCNUM:", "$MSG:"};
  size_t first[] = {std::string_view::npos, std::string_view::npos, std::string_view::npos};
  for (size_t at = region.find('$'); at != std::string_view::npos; at = region.find('$', at + 1)) {
    for (size_t i = 0; i < std::size(names); ++i) {
      if (first[i] == std::string_view::npos && region.substr(at).starts_with(names[i])) first[i] = at;
    }
  }
  apply_directive(region, first[0], names[0], title, title_text_capacity);
  apply_directive(region, first[1], names[1], doc_text, docnum_text_capacity);
  apply_directive(region, first[2], names[2], msg, message_capacity);
  stream.rewind();
}
