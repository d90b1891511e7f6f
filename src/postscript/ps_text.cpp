// PostScript string escaping.
#include "postscript/ps_text.h"

#include <array>

#include "platform/text_stream.h"

namespace {

// The bytes that cannot stand as they are inside a string literal.
constexpr std::array<bool, 256> escaped_bytes = [] {
  std::array<bool, 256> escaped{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    escaped[byte] = needs_octal_escape(c) || needs_ps_escape(c);
  }
  return escaped;
}();

}  // namespace

void write_ps_string_text(text_output& out, std::string_view text) {
  // Written straight into the output, in pieces of which each byte takes at
  // most four.
  constexpr size_t piece_size = 1024;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, piece_size);
    char* to = out.claim(4 * piece.size());
    for (const char c : piece) {
      if (!escaped_bytes[static_cast<unsigned char>(c)]) {
        *to++ = c;
      } else if (needs_octal_escape(c)) {
        to = put_octal_escape(to, c);
      } else {
        to[0] = '\\';
        to[1] = c;
        to += 2;
      }
    }
    out.commit(to);
    text.remove_prefix(piece.size());
  }
}

void write_ps_tenths(text_output& out, unsigned tenths) {
  out.write_uint(tenths / 10);
  if (tenths % 10 != 0) {
    out.put('.');
    out.put(static_cast<char>('0' + tenths % 10));
  }
}
