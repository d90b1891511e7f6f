// Shared pieces of the fuzz harnesses: a failure that stops the fuzzer with a
// readable reason, the text-mode reading rules and the body's rules written out
// plainly (so the harnesses can check the code against them), and a scanner
// that walks a job body the way a PostScript interpreter would tokenise it.
// The checking code lives in fuzz_support.cpp, built without coverage
// instrumentation, so that long inputs cost the fuzzer time only in the code
// under test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "postscript/char_fonts.h"
#include "settings/settings.h"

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
std::string text_mode_bytes(std::string_view raw);

// What a job body holds, read as PostScript tokens.
struct body_scan {
  std::string problem;        // empty when the body is well formed
  size_t showpages = 0;       // "showpage" operators outside strings
  size_t page_comments = 0;   // "%%Page: " comments
  size_t strings = 0;         // string literals
  std::string shown_text;     // every string's bytes, unescaped, in order
};

// Walks the body bytes: string literals must be closed on the line they open,
// hold "(", ")" and "\" only escaped and no control byte (written in octal
// instead), and be followed by " show" (or " zvdraw", for drawn characters);
// every line must end in carriage return + line feed.
body_scan scan_body(std::string_view body);

// The body of a job for the translated text, by the body's rules one
// character at a time, with no shortcuts, for a prolog that defines `fonts`.
std::string reference_body(std::string_view text, const print_options& opt,
                           const char_fonts& fonts);

// What is wrong with a whole job as a DSC document on a printer channel, or
// nothing: see fuzz_support.cpp.
std::string check_job_structure(std::string_view job);

// The text's bytes that must be visible on the page: all but the ones that
// only place text (tab, line end, form feed) and blanks.
std::string printable_bytes(std::string_view text);
