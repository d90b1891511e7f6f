// PostScript text: the one escaping helper for everything placed inside a
// string literal, so no text can end a string early and run as code.
#pragma once

#include <string>
#include <string_view>

class text_output;

// True for the bytes that need a backslash inside a string literal.
inline bool needs_ps_escape(char c) { return c == '(' || c == ')' || c == '\\'; }

// The text with a backslash before every "(", ")" and "\".
std::string escape_ps_string(std::string_view text);

// Writes the text escaped, for use between "(" and ")".
void write_ps_string_text(text_output& out, std::string_view text);
