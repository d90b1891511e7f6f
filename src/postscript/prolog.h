// Document prolog and title block: the first part of every job, with the
// drawing procedures, the user's title artwork, and the two procedures made
// for this file (titleblock with its path, date, counts and texts, and
// Pagesetup, which starts every page).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/char_fonts.h"
#include "settings/settings.h"
#include "source/file_list.h"
#include "source/statistics.h"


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

// Pieces of the prolog that the jobs of one run (one set of options) write
// alike while what they show stays the same: the head of the title block,
// the document number and login name, the message, and the page setup. Each
// is kept as written and written again from there by the next job that
// shows the same.
class prolog_pieces {
 public:
  enum slot { block_head, docnum_and_login, message, page_setup, slots };

  // Writes the piece in `slot` for what `form` (a few flags) and the texts
  // `first` and `second` say: as kept, or made by make(out) and kept.
  template <class Make>
  void write(slot s, unsigned form, std::string_view first, std::string_view second,
             text_output& out, Make&& make) {
    piece& p = pieces_[s];
    if (!p.made || p.form != form || p.first != first || p.second != second) {
      remake(p, form, first, second, make);
    }
    out.write_plain(p.bytes);
  }

 private:
  struct piece {
    bool made = false;
    unsigned form = 0;
    std::string first;
    std::string second;
    std::string bytes;  // as written, line ends and all
  };
  template <class Make>
  static void remake(piece& p, unsigned form, std::string_view first, std::string_view second,
                     Make& make) {
    p.made = false;
    p.bytes.clear();
    text_output written;
    written.capture(&p.bytes);
    make(written);
    written.flush();
    p.form = form;
    p.first = first;
    p.second = second;
    p.made = true;
  }

  piece pieces_[slots];
};

// Writes the prolog of one job for `entry`, in the orientation and font of
// `opt` on the page `frame`; the counts are shown unless opt.quick_mode. The
// title-block texts are shown in opt.charset, with the definitions `fonts`.
// `kept`, when given, keeps what the run's next jobs may write alike.
void send_ps_header(const print_options& opt, const page_frame& frame, const file_entry& entry,
                    const text_counts& counts, const title_block_texts& texts,
                    const title_artwork& artwork, const char_fonts& fonts, text_output& out,
                    prolog_pieces* kept = nullptr);
