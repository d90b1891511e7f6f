// PostScript text: the one escaping helper for everything placed inside a
// string literal, so no text can end a string early and run as code, and no
// byte that a printer channel acts on (end of job, interrupt, flow control)
// or a line break ever stands inside a string.
#pragma once

#include <string_view>

class text_output;

// True for the bytes that need a backslash before them inside a string literal.
constexpr bool needs_ps_escape(char c) { return c == '(' || c == ')' || c == '\\'; }

// True for the bytes written as a backslash and three octal digits: the
// control bytes 0x00 to 0x1F and 0x7F.
constexpr bool needs_octal_escape(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// Writes the octal escape of a control byte ("\004") at `to`; gives the end.
inline char* put_octal_escape(char* to, char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  to[0] = '\\';
  to[1] = static_cast<char>('0' + (u >> 6));
  to[2] = static_cast<char>('0' + ((u >> 3) & 7));
  to[3] = static_cast<char>('0' + (u & 7));
  return to + 4;
}

// Writes the text as it stands between "(" and ")": a backslash before every
// "(", ")" and "\", and every control byte as a backslash and three octal
// digits. Bytes 0x80 to 0xFF are kept as they are.
void write_ps_string_text(text_output& out, std::string_view text);

// Writes a number of tenths as PostScript reads it: "10" for 100, "8.5" for 85.
void write_ps_tenths(text_output& out, unsigned tenths);
