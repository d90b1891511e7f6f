// Document prolog and title block: the first part of every job, with the
// drawing procedures, the user's title artwork, and the two procedures made
// for this file (titleblock with its path, date, counts and texts, and
// Pagesetup, which starts every page). Sets the page geometry for the body.
#pragma once

#include <cstddef>
#include <string>

#include "job/settings.h"

class text_output;

void send_ps_header(const print_options& opt, text_output& out, const std::string& message,
                    size_t index, const std::string& path, const std::string& title_text,
                    const std::string& docnum_text);

// The date and time items of the title block, from packed DOS words.
struct dos_stamp {
  unsigned month, day, year, hour, min, sec;
};
dos_stamp unpack_dos_stamp(uint16_t date, uint16_t time);
