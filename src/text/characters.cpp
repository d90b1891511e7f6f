// Characters: decoding in each set and the printed form of each character.
#include "text/characters.h"

#include <bit>
#include <cstring>

#include "platform/byte_scan.h"
#include "text/code_pages.h"
#include "text/glyph_table.h"

namespace {

// The Windows-1252 code (0x80 to 0x9F) of a character, or 0 when it has none.
uint8_t windows1252_code(char32_t code_point) {
  for (uint8_t i = 0; i < 32; ++i) {
    if (windows1252_high[i] == code_point) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

// True for the bytes that continue a UTF-8 sequence (10xxxxxx).
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The bytes 0x80 to 0xFF, which begin or continue characters beyond ASCII.
using high_bytes = byte_class<false, true>;

}  // namespace

printed_char print_form(char32_t code_point) {
  if (code_point >= 0xA0 && code_point <= 0xFF) {
    return {char_form::latin, static_cast<uint8_t>(code_point), 0};
  }
  if (code_point >= first_drawn_char && code_point <= last_drawn_char) {
    return {char_form::drawn, static_cast<uint8_t>(first_drawn_code + (code_point - first_drawn_char)),
            0};
  }
  // The Windows-1252 characters lie from U+0152 to U+2122.
  if (code_point >= 0x152 && code_point <= 0x2122) {
    if (const uint8_t code = windows1252_code(code_point)) return {char_form::latin, code, 0};
  }
  if (const latin_glyph* glyph = find_latin_glyph(code_point); glyph && code_point >= 0x80) {
    return {char_form::named, 0, static_cast<uint16_t>(glyph - latin_glyphs)};
  }
  return {char_form::drawn, replacement_code, 0};
}

char32_t latin_code_char(uint8_t code) {
  if (code >= 0xA0) return code;
  if (code >= 0x80) return windows1252_high[code - 0x80];
  return 0;
}

char32_t latin1_char(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    const char32_t c = windows1252_high[byte - 0x80];
    return c != 0 ? c : byte;
  }
  return byte;
}

char32_t cp437_char(unsigned char byte) { return cp437_to_unicode[byte]; }

utf8_char decode_utf8(const unsigned char* p, size_t available, bool more_may_follow) {
  const unsigned char lead = p[0];
  unsigned length;
  char32_t code_point;
  // The range the second byte must lie in, which rules out overlong forms,
  // surrogates and code points past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {latin1_char(lead), 1};
  }
  for (unsigned i = 1; i < length; ++i) {
    if (i >= available) {
      if (more_may_follow) return {0, 0};
      return {latin1_char(lead), 1};
    }
    const unsigned char next = p[i];
    const bool fits = i == 1 ? (next >= low && next <= high) : is_continuation(next);
    if (!fits) return {latin1_char(lead), 1};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {code_point, length};
}

void usage_scanner::add_block(std::string_view block) {
  const char_set set = decoder_.set();
  if (set == char_set::raw) return;
  auto add = [this](char32_t code_point, unsigned char) { usage_.add(forms_(code_point)); };
  const char* const begin = block.data();
  const char* const end = begin + block.size();
  // The first byte not yet read: past a character the last block cut.
  const char* next = begin + (decoder_.pending() ? decoder_.resume(block, add) : 0);
  // The bytes beyond ASCII are found 64 at a time; each begins a character
  // unless an earlier one has taken it.
  for (const char* chunk = begin; chunk < end; chunk += scan_width64) {
    const size_t width = std::min<size_t>(scan_width64, static_cast<size_t>(end - chunk));
    uint64_t high = 0;
    if (width == scan_width64) {
      high = high_bytes::mask64(chunk);
    } else {
      for (size_t i = 0; i < width; ++i) high |= uint64_t{high_bytes::contains(chunk[i])} << i;
    }
    for (; high != 0; high &= high - 1) {
      const char* const at = chunk + std::countr_zero(high);
      if (at < next) continue;
      const auto* const byte = reinterpret_cast<const unsigned char*>(at);
      if (set != char_set::utf8) {
        usage_.add(forms_(decoder_.single_byte_char(*byte)));
        next = at + 1;
        continue;
      }
      // Two-byte characters, the commonest, are read at once; a Latin-1
      // letter needs no lookup.
      if (byte[0] >= 0xC2 && byte[0] <= 0xDF && end - at >= 2 && (byte[1] & 0xC0) == 0x80) {
        const char32_t code = ((byte[0] & 0x1Fu) << 6) | (byte[1] & 0x3Fu);
        if (code >= 0xA0 && code <= 0xFF) {
          usage_.latin = true;
        } else {
          usage_.add(forms_(code));
        }
        next = at + 2;
        continue;
      }
      const utf8_char c = decode_utf8(byte, static_cast<size_t>(end - at), true);
      if (c.length == 0) {
        decoder_.keep(at, end);
        return;
      }
      usage_.add(forms_(c.code_point));
      next = at + c.length;
    }
  }
}

char_usage usage_scanner::finish() {
  decoder_.finish([this](char32_t code_point, unsigned char) { usage_.add(forms_(code_point)); });
  return usage_;
}

char_usage text_usage(std::string_view text, char_set set) {
  char_usage usage;
  if (set == char_set::raw || is_ascii(text)) return usage;
  for_each_char(text, set, [&usage](const unsigned char*, size_t, char32_t code_point) {
    if (code_point >= 0x80) usage.add(print_form(code_point));
  });
  return usage;
}
