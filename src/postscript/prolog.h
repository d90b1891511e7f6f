// Document prolog and title block: the first part of every job, with the
// drawing procedures, the user's title artwork, and the two procedures made
// for this file (titleblock with its path, date, counts and texts, and
// Pagesetup, which starts every page).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout/geometry.h"
#include "postscript/char_fonts.h"
#include "settings/settings.h"
#include "source/file_list.h"
#include "source/statistics.h"

class text_output;

// The texts one job's title block shows, after the file's directives.
struct title_block_texts {
  std::string path;         // FILE: the source's shown path
  std::string title_text;   // the large title
  std::string docnum_text;  // Doc #:
  std::string message;      // the message line
  std::string login;        // Logname: LOGNAME, or " " when it is not set
};

// The title-artwork file of a run: the DOS path it was named by and the host
// path that stands for it (none on another drive). It is opened anew for every
// job, so a run looks its path up once.
struct title_artwork {
  std::string dos_path;
  std::optional<std::string> host_path;
};
title_artwork resolve_title_artwork(std::string_view dos_path);

// What one job defines for characters beyond ASCII, in opt.charset: what the
// body needs (`body`, found by reading the source) and what the title-block
// texts need. Nothing in raw, nor for ASCII text.
char_fonts job_char_fonts(const print_options& opt, const char_usage& body,
                          const title_block_texts& texts);

// Writes the prolog of one job for `entry`, in the orientation and font of
// `opt` on the page `frame`; the counts are shown unless opt.quick_mode. The
// title-block texts are shown in opt.charset, with the definitions `fonts`.
void send_ps_header(const print_options& opt, const page_frame& frame, const file_entry& entry,
                    const text_counts& counts, const title_block_texts& texts,
                    const title_artwork& artwork, const char_fonts& fonts, text_output& out);
