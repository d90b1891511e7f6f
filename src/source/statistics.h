// Text statistics: one pass over a source that counts its words, its lines and
// the pages its body will fill, for the title block's counts and page total.
// Pages break by the same rule the body stream prints by.
#pragma once

#include <cstdint>

#include "settings/settings.h"

class text_input;

// What the statistics pass finds in one source.
struct text_counts {
  uint32_t word_count = 0;
  uint32_t line_count = 0;
  uint32_t page_count = 0;  // pages the body will print
};

// Counts `stream` as the body will print it with `opt`, then rewinds it.
text_counts count_words_lines(text_input& stream, const print_options& opt);
