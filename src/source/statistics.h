// Text statistics: one pass over a source that counts its words, its lines and
// the pages its body will fill, for the title block's counts and page total,
// and finds which forms its characters beyond ASCII need. Pages break by the
// same rule the body stream prints by, lines wrapped by -W included.
#pragma once

#include <cstdint>

#include "settings/settings.h"
#include "text/characters.h"

class text_input;

// What the statistics pass finds in one source.
struct text_counts {
  uint32_t word_count = 0;
  uint32_t line_count = 0;
  uint32_t page_count = 0;  // pages the body will print
  char_usage characters;    // what the text needs beyond ASCII, in opt.charset
};

// Counts `stream` as the body will print it with `opt`, then rewinds it.
text_counts count_words_lines(text_input& stream, const print_options& opt);

// For quick mode, which counts nothing: only what the text needs beyond
// ASCII, in opt.charset, the stream rewound after. In raw nothing is read.
char_usage scan_characters(text_input& stream, const print_options& opt);
