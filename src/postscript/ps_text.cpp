// PostScript string escaping.
#include "postscript/ps_text.h"

#include "platform/text_stream.h"

void write_ps_string_text(text_output& out, std::string_view text) {
  size_t plain = 0;  // the first byte not yet written
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!needs_octal_escape(c) && !needs_ps_escape(c)) continue;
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
