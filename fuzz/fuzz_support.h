// Shared pieces of the fuzz harnesses: a failure that stops the fuzzer with a
// readable reason, the text-mode reading rules written out plainly (so the
// harnesses can check the streams against them), and a scanner that walks a
// job body the way a PostScript interpreter would tokenise it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the fuzzer with the reason; libFuzzer saves the input that did it.
#define FUZZ_CHECK(condition, what)                                              \
  do {                                                                           \
    if (!(condition)) {                                                          \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, __FILE__, __LINE__); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)

// The bytes a text input delivers for a file's raw bytes: everything from the
// first 0x1A on is gone, and carriage return + line feed is one line feed.
inline std::string text_mode_bytes(std::string_view raw) {
  raw = raw.substr(0, raw.find('\x1a'));
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}

// What a job body holds, read as PostScript tokens.
struct body_scan {
  std::string problem;        // empty when the body is well formed
  size_t showpages = 0;       // "showpage" operators outside strings
  size_t strings = 0;         // string literals
  std::string shown_text;     // every string's bytes, unescaped, in order
};

// Walks the body bytes: string literals must be closed on the line they open,
// hold "(", ")" and "\" only escaped, hold no line-end byte and be followed
// by " show"; every line must end in carriage return + line feed.
inline body_scan scan_body(std::string_view body) {
  body_scan scan;
  size_t i = 0;
  auto fail = [&](const char* what) {
    if (scan.problem.empty()) scan.problem = std::string(what) + " at byte " + std::to_string(i);
  };
  while (i < body.size() && scan.problem.empty()) {
    char c = body[i];
    if (c == '(') {
      ++scan.strings;
      ++i;
      for (;;) {
        if (i >= body.size()) return fail("unclosed string"), scan;
        char s = body[i];
        if (s == ')') break;
        if (s == '(') return fail("unescaped ( inside a string"), scan;
        if (s == '\r' || s == '\n') return fail("line end inside a string"), scan;
        if (s == '\t' || s == '\f' || s == '\x1a') return fail("tab, form feed or 0x1A in a string"), scan;
        if (s == '\\') {
          if (i + 1 >= body.size()) return fail("backslash at the end"), scan;
          char e = body[i + 1];
          if (e != '(' && e != ')' && e != '\\') return fail("backslash before an ordinary byte"), scan;
          scan.shown_text += e;
          i += 2;
          continue;
        }
        scan.shown_text += s;
        ++i;
      }
      ++i;  // the closing parenthesis
      if (body.substr(i, 5) != " show") fail("a string not followed by show");
      continue;
    }
    if (c == ')') return fail("unbalanced )"), scan;
    if (c == '\n' && (i == 0 || body[i - 1] != '\r')) return fail("line feed without carriage return"), scan;
    if (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n'))
      return fail("carriage return without line feed"), scan;
    if (body.substr(i, 8) == "showpage") {
      ++scan.showpages;
      i += 8;
      continue;
    }
    ++i;
  }
  return scan;
}
