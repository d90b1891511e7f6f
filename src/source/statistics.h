// Text statistics: one pass over a source that counts its words, its lines and
// the pages its body will fill, for the title block's counts and page total,
// and finds which forms its characters beyond ASCII need. Pages break by the
// same rule the body stream prints by, lines wrapped by -W included.
#pragma once

#include <cstdint>
#include <vector>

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

// A place in a source's text right after a line end, from which the body can
// be written on its own: where it is in the file, and where the body stands
// there.
// A page line beyond what page_line holds (a page that never fills, in a
// text of more than 4G lines) only makes the body find the boundary wrong and
// write on past it.
struct line_boundary {
  uint64_t raw_offset = 0;   // the file offset of the byte after the line end
  uint32_t page_line = 0;    // line ends since the current page began
  uint32_t pages_begun = 0;  // pages the body has begun before it
  bool operator==(const line_boundary&) const = default;
};

// Counts `stream` as the body will print it with `opt`, then rewinds it. With
// `boundaries`, a file's text also gets a line boundary about every `spacing`
// bytes, in order.
text_counts count_words_lines(text_input& stream, const print_options& opt,
                              std::vector<line_boundary>* boundaries = nullptr,
                              uint64_t spacing = 0);

// For quick mode, which counts nothing: only what the text needs beyond
// ASCII, in opt.charset, the stream rewound after. In raw nothing is read.
char_usage scan_characters(text_input& stream, const print_options& opt);
