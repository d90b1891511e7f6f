// PostScript string escaping.
#include "postscript/ps_text.h"

#include "platform/text_stream.h"

std::string escape_ps_string(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (needs_octal_escape(c)) {
      char octal[4];
      put_octal_escape(octal, c);
      escaped.append(octal, sizeof octal);
      continue;
    }
    if (needs_ps_escape(c)) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void write_ps_string_text(text_output& out, std::string_view text) {
  out.write_plain(escape_ps_string(text));
}

void write_ps_tenths(text_output& out, unsigned tenths) {
  out.write_uint(tenths / 10);
  if (tenths % 10 != 0) {
    out.put('.');
    out.put(static_cast<char>('0' + tenths % 10));
  }
}
