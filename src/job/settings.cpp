// Process-wide settings of a run.
#include "job/settings.h"

// Defines the process-wide values of a run.
std::string outfn;
std::string title_text;
uint8_t title = 0;
std::string docnum_text;
std::string message;
uint8_t verbose = 0;
std::optional<std::string> environ_str;
std::string titlebox_path;
resolved_titlebox titlebox_host;

// Keeps only the first capacity characters and replaces what was there: "abcdef" with capacity 4
// stores "abcd", and shorter values are kept whole.
void assign_capped(std::string& target, std::string_view value, size_t capacity) {
  target.assign(value.substr(0, capacity));
}
