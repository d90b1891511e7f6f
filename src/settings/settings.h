// Process-wide settings of a run: the options record and the few global
// settings beside it. Only the job driver and the switch handling write them;
// the title-block texts are also handed by reference to the directive scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The run's options, owned by the driver and passed by reference.
struct print_options {
  uint8_t portrait;        // 1: portrait page, 0: landscape (-L)
  uint8_t wrap_mode;       // set by -W; nothing consults it
  uint8_t repeat_title;    // nothing sets or consults it
  uint8_t kill_formfeeds;  // 1: form feeds in a source start no page (-K)
  uint8_t quick_mode;      // 1: no statistics pass, no counts in the title block (-Q)
  uint16_t fontsize;       // body font size in points (-S)
  std::string fontname;    // PostScript name of the body font (-F)
  uint32_t word_count;     // counts of the current source, from the statistics pass
  uint32_t line_count;
  uint32_t page_count;
  uint16_t tab_width;      // distance between tab stops, in columns (-E)
};

// Longest texts the settings hold; longer values are cut to these lengths.
constexpr size_t title_text_capacity = 39;
constexpr size_t docnum_text_capacity = 39;
constexpr size_t fontname_capacity = 39;
constexpr size_t message_capacity = 253;

// Output device or file; empty means standard output (-D).
extern std::string outfn;
// Large title of the title block (-T, each file's name, $TITLE:).
extern std::string title_text;
// 1 once -T was given: the driver then keeps title_text for every file.
extern uint8_t title;
// Document number of the title block (-N, $DOCNUM:).
extern std::string docnum_text;
// Message line of the title block (-M, $MSG:).
extern std::string message;
// 1: progress lines on standard error (-V).
extern uint8_t verbose;
// The value of ZVLCMD; none when the variable is not set.
extern std::optional<std::string> environ_str;
// Path of the title-artwork file: ZVLTITLE when set, else default_tb_path.
extern std::string titlebox_path;
constexpr const char* default_tb_path = "c:\\titlebox.ps";
// The host path of the title-artwork file, looked up once a run: `host` is
// what `dos` stood for (none on another drive). A job whose titlebox_path is
// still `dos` opens `host` anew instead of searching directories again.
struct resolved_titlebox {
  bool valid = false;
  std::string dos;
  std::optional<std::string> host;
};
extern resolved_titlebox titlebox_host;

// Replaces `target` by `value` cut to `capacity` bytes.
void assign_capped(std::string& target, std::string_view value, size_t capacity);
