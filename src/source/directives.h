// Embedded directives: a source may set its own title, document number and
// message with "$TITLE:", "$DOCNUM:" and "$MSG:" near its start, each value
// closed by a "$".
#pragma once

#include <string>

class text_input;

// How much of a source's start is searched for directives, in bytes.
constexpr size_t directive_region_size = 2048;

// Applies the directives found in the first 2048 bytes of `stream` to the three
// texts (values are cut to the texts' capacities), then rewinds the stream.
void search_for_tokens(text_input& stream, std::string& title, std::string& msg,
                       std::string& doc_text);
