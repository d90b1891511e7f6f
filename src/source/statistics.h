// Text statistics: one pass over a source that counts its words, its lines and
// the pages its body will fill, for the title block's counts and page total.
// Pages break by the same rule the body stream prints by.
#pragma once

#include "job/settings.h"

class text_input;

// Counts `stream` into opt.word_count, line_count and page_count, then
// rewinds it.
void count_words_lines(text_input& stream, print_options& opt);
