// A run's settings: one value, built by the argument scan (ZVLCMD, then the
// command line) and passed by const reference to whatever reads it. Every field
// has its default here. What one source file yields (its counts, its title-block
// texts after directives) is not kept here but handed from step to step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The program's version, from the project's build description.
constexpr const char* program_version = ZORVEL_VERSION;

// Longest texts the settings hold; longer values are cut to these lengths.
constexpr size_t title_text_capacity = 39;
constexpr size_t docnum_text_capacity = 39;
constexpr size_t fontname_capacity = 39;
constexpr size_t message_capacity = 253;

// The message line every title block shows unless -M or $MSG: replaces it.
constexpr const char* default_message = "Printed with ZORVEL " ZORVEL_VERSION;
// The title-artwork file when ZVLTITLE is not set.
constexpr const char* default_tb_path = "c:\\titlebox.ps";

// How the bytes of a source and of the title-block texts are read as
// characters (-C). Raw prints every byte as it stands, in the font's own
// encoding; the others print each character as itself.
enum class char_set : uint8_t { raw, utf8, latin1, cp437 };

// The sheets a job is laid out for. Letter is the layout of every size but A4.
enum class paper_size : uint8_t { letter, a4 };

// The layout for a paper size as libpaper names it ("a4"); any other name, an
// empty one included, gets Letter.
inline paper_size paper_size_named(std::string_view name) {
  return name == "a4" ? paper_size::a4 : paper_size::letter;
}

struct print_options {
  // Portrait page; false for landscape (-L).
  bool portrait = true;
  // Sheet the pages are laid out for: the host's paper size (libpaper), read
  // once at the start of a run.
  paper_size paper = paper_size::letter;
  // Long lines wrap at the frame (-W).
  bool wrap_lines = false;
  // How source bytes are read as characters (-C). The driver sets the
  // locale's default (UTF-8 when the locale's character set is, else raw)
  // before any switch is applied.
  char_set charset = char_set::raw;
  // Form feeds in a source start no page (-K).
  bool kill_formfeeds = false;
  // No statistics pass and no counts in the title block (-Q).
  bool quick_mode = false;
  // Body font size in points (-S).
  uint16_t fontsize = 10;
  // PostScript name of the body font (-F).
  std::string fontname = "Courier";
  // Distance between tab stops, in columns (-E).
  uint16_t tab_width = 8;
  // Output device or file; empty means standard output (-D). With
  // spooler_destination set, the name of a print spooler destination (-P),
  // empty for the user's default destination.
  std::string outfn = "LPT1";
  // The jobs go to the spooler destination outfn names (-P); -D clears it.
  bool spooler_destination = false;
  // Large title of the title block (-T); each file's name unless title is set.
  std::string title_text;
  // -T was given: title_text is kept for every file.
  bool title = false;
  // Document number of the title block (-N).
  std::string docnum_text = "n/a";
  // Message line of the title block (-M).
  std::string message = default_message;
  // Progress lines on standard error (-V).
  bool verbose = false;
};

// Replaces `target` by `value` cut to `capacity` bytes.
inline void assign_capped(std::string& target, std::string_view value, size_t capacity) {
  target.assign(value.substr(0, capacity));
}
