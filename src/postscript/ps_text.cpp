// PostScript string escaping.
#include "postscript/ps_text.h"

#include <array>
#include <cstdint>
#include <cstring>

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

constexpr uint64_t every_byte(uint8_t byte) { return 0x0101010101010101u * byte; }

// True when one of the eight bytes of `word` is 0.
constexpr bool has_zero_byte(uint64_t word) {
  return ((word - every_byte(0x01)) & ~word & every_byte(0x80)) != 0;
}

// True when one of the eight bytes of `word` may need escaping (exactly: a
// control byte, 0x7F, "(", ")" or "\").
constexpr bool may_need_escape(uint64_t word) {
  const bool control = ((word - every_byte(0x20)) & ~word & every_byte(0x80)) != 0;
  return control || has_zero_byte(word ^ every_byte(0x7F)) || has_zero_byte(word ^ every_byte('(')) ||
         has_zero_byte(word ^ every_byte(')')) || has_zero_byte(word ^ every_byte('\\'));
}

}  // namespace

void write_ps_string_text(text_output& out, std::string_view text) {
  size_t plain = 0;  // the first byte not yet written
  for (size_t i = 0; i < text.size(); ++i) {
    // Eight plain bytes at a time.
    uint64_t word;
    while (text.size() - i >= 8 && (std::memcpy(&word, text.data() + i, 8), !may_need_escape(word))) {
      i += 8;
    }
    if (i == text.size()) break;
    const char c = text[i];
    if (!escaped_bytes[static_cast<unsigned char>(c)]) continue;
    out.write_plain(text.substr(plain, i - plain));
    char escaped[4] = {'\\', c};
    out.write_plain(std::string_view(escaped, needs_octal_escape(c) ? put_octal_escape(escaped, c) - escaped : 2));
    plain = i + 1;
  }
  out.write_plain(text.substr(plain));
}

void write_ps_tenths(text_output& out, unsigned tenths) {
  out.write_uint(tenths / 10);
  if (tenths % 10 != 0) {
    out.put('.');
    out.put(static_cast<char>('0' + tenths % 10));
  }
}
