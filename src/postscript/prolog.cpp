// Document prolog and title block.
#include "postscript/prolog.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/dos_dir.h"
#include "platform/host_path.h"
#include "platform/text_stream.h"
#include "postscript/ps_text.h"

namespace {

// Longest piece of the title-artwork file copied at a time, plus its NUL.
constexpr size_t artwork_piece_size = 150;

// Where the variable items of the title block stand, per orientation.
struct item_positions {
  unsigned file_x, file_y, page_x, page_y, date_x, date_y, doc_x, doc_y, login_x, login_y,
      size_x, size_y, message_x, message_y;
};
constexpr item_positions portrait_items{80, 33, 462, 48, 462, 33, 308, 78, 462, 63, 462, 78, 80, 20};
constexpr item_positions landscape_items{193, 33, 643, 56, 533, 33, 283, 62, 283, 49, 643, 33, 50, 20};

constexpr const char* fixed_procedures =
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def "
    "/circle {0 0 2 index 0 360 arc} bind def\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def "
    "/right {dup stringwidth pop neg 0 rmoveto} bind def\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\n";

constexpr const char* portrait_block_lines =
    "72 30 moveto 504 60 box stroke .4 setlinewidth\n"
    "gsave 72 50 translate zvltitle grestore 72  45 moveto 504 0 rlineto "
    "460 60 moveto 116 0 rlineto 302 75 moveto 274 0 rlineto\n"
    "221 45 moveto 0  45 rlineto 302 45 moveto 0  45 rlineto 460 30 moveto 0  60 rlineto stroke ";
constexpr const char* landscape_block_lines =
    "36 30 moveto 720 45 box stroke .4 setlinewidth\n"
    "gsave  36 35 translate zvltitle grestore 190 45 moveto 566 0 rlineto "
    "190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\n"
    "460 45 moveto 0  30 rlineto 530 30 moveto 0  15 rlineto 640 30 moveto 0  45 rlineto stroke ";

constexpr const char* portrait_page_frame =
    "0  0  moveto 576 767 box clip newpath 72 30 moveto 504 736 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    ".35 .125 add in 1.25 in moveto .35 in 1.25 in .125 in 0 360 arc\n"
    ".35 .125 add in 5.5  in moveto .35 in 5.5  in .125 in 0 360 arc\n"
    ".35 .125 add in 9.75 in moveto .35 in 9.75 in .125 in 0 360 arc stroke\n";
constexpr const char* landscape_page_frame =
    "8.5 in 0 translate 90 rotate 0  0  moveto 757 600 box clip newpath "
    "36 30 moveto 720 510 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    "1.25 .125 add in 8.15 in moveto 1.25 in 8.15 in .125 in 0 360 arc\n"
    "5.5  .125 add in 8.15 in moveto 5.5  in 8.15 in .125 in 0 360 arc\n"
    "9.75 .125 add in 8.15 in moveto 9.75 in 8.15 in .125 in 0 360 arc stroke\n";

// "%u %u moveto "
void write_moveto(text_output& out, unsigned x, unsigned y) {
  out.write_uint(x);
  out.put(' ');
  out.write_uint(y);
  out.write_plain(" moveto ");
}

// How the title-block texts are shown: their character set, and what the
// job defines for them.
struct title_text_form {
  char_set set;
  bool latin;  // Helvetica is re-encoded
  bool drawn;  // the job has the drawn font
};

// A text item: "x y moveto (<label><text>) show", nothing after; the text in
// its character set.
void write_item(text_output& out, unsigned x, unsigned y, std::string_view label,
                std::string_view text, const title_text_form& form) {
  write_moveto(out, x, y);
  out.put('(');
  out.write(label);
  write_shown_text(out, text, form.set, form.latin, form.drawn);
  out.write_plain(") show");
}

void write_count(text_output& out, std::string_view head, uint64_t count, std::string_view tail) {
  out.write(head);
  out.write_uint(count);
  out.write(tail);
}

// The header comments: what the job is, who made it and how many pages it
// has ("(atend)" when the trailer says it).
void write_header_comments(const print_options& opt, const text_counts& counts,
                           std::string_view title_text, text_output& out) {
  out.write("%!PS-Adobe-3.0\n%%Title: (");
  write_ps_string_text(out, title_text);
  out.write(")\n%%Creator: ZORVEL ");
  out.write(program_version);
  out.write("\n%%Pages: ");
  if (opt.quick_mode) {
    out.write("(atend)");
  } else {
    out.write_uint(counts.page_count);
  }
  out.write("\n%%EndComments\n%%BeginProlog\n");
}

// Copies the title-artwork file, if it opens and is a regular file, in pieces
// as read, as a document of its own within the prolog.
void copy_title_artwork(const title_artwork& source, text_output& out) {
  if (!source.host_path) return;
  text_input artwork;
  if (!artwork.open(*source.host_path)) return;
  struct stat st;
  if (!artwork.stat(st) || !S_ISREG(st.st_mode)) return;
  // A file is copied as it stood when opened: were it the output itself, the
  // copy would otherwise read back what it writes, without end.
  artwork.read_no_further_than(static_cast<uint64_t>(st.st_size));
  out.write("%%BeginDocument: titlebox\n");
  char piece[artwork_piece_size];
  char last = '\0';  // an empty file gets a line end too
  while (size_t got = artwork.read_line(piece, sizeof piece)) {
    out.write(std::string_view(piece, got));
    last = piece[got - 1];
  }
  // The comment that closes the document must start a line of its own.
  if (last != '\n') out.put('\n');
  out.write("%%EndDocument\n");
}

// True when every byte of the name can stand in a name literal: printable
// ASCII but for the PostScript delimiters.
bool is_plain_name(std::string_view name) {
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7E) return false;
    if (std::string_view("()<>[]{}/%").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// A font name written as a name literal when it is plain; any other name is
// made from a string, so that no byte of it can run as code or act on a
// printer channel.
void write_font_name(text_output& out, std::string_view name) {
  if (is_plain_name(name)) {
    out.put('/');
    out.write(name);
  } else {
    out.put('(');
    write_ps_string_text(out, name);
    out.write_plain(") cvn");
  }
}

}  // namespace

title_artwork resolve_title_artwork(std::string_view dos_path) {
  return {std::string(dos_path), host_path_of(dos_path)};
}

char_fonts job_char_fonts(const print_options& opt, const char_usage& body,
                          const title_block_texts& texts) {
  char_fonts fonts;
  if (opt.charset == char_set::raw) return fonts;
  char_usage title;
  for (const std::string* text :
       {&texts.path, &texts.title_text, &texts.docnum_text, &texts.message, &texts.login}) {
    title.add(text_usage(*text, opt.charset));
  }
  fonts.latin_body = body.latin;
  fonts.latin_title = title.latin;
  fonts.drawn = body.drawn | title.drawn;
  fonts.centered_pieces = !shows_as_one_string(texts.title_text, opt.charset);
  return fonts;
}

void send_ps_header(const print_options& opt, const page_frame& frame, const file_entry& entry,
                    const text_counts& counts, const title_block_texts& texts,
                    const title_artwork& artwork, const char_fonts& fonts, text_output& out) {
  const bool portrait = opt.portrait;
  const bool show_counts = !opt.quick_mode;
  const item_positions& at = portrait ? portrait_items : landscape_items;
  const title_text_form form{opt.charset, fonts.latin_title, fonts.drawn.any()};
  const std::string_view title_font = fonts.latin_title ? latin_title_font : "Helvetica";

  write_header_comments(opt, counts, texts.title_text, out);
  out.write(fixed_procedures);
  copy_title_artwork(artwork, out);
  write_char_definitions(out, fonts);
  if (fonts.latin_body) {
    out.put('/');
    out.write(latin_body_font);
    out.put(' ');
    write_font_name(out, opt.fontname);
    out.write(" zvrecode\n");
  }
  if (fonts.latin_title) {
    out.put('/');
    out.write(latin_title_font);
    out.write(" /Helvetica zvrecode\n");
  }

  out.write("/titleblock { 0 setgray 1 setlinewidth ");
  out.write(portrait ? portrait_block_lines : landscape_block_lines);
  out.put('/');
  out.write(title_font);
  out.write(" findfont 10 scalefont setfont\n");

  write_item(out, at.file_x, at.file_y, "FILE: ", texts.path, form);
  out.put(' ');
  write_moveto(out, at.page_x, at.page_y);
  out.write("(Page ) show  cpage str cvs show");
  if (show_counts) write_count(out, "( of ", counts.page_count, ") show");
  out.put('\n');

  const dos_stamp s = unpack_dos_stamp({entry.time, entry.date});
  write_moveto(out, at.date_x, at.date_y);
  out.write("(Date: ");
  out.write_uint(s.month);
  out.put('/');
  out.write_uint(s.day);
  out.put('/');
  out.write_uint(s.year);
  out.put(' ');
  out.write_uint2(s.hour);
  out.put(':');
  out.write_uint2(s.min);
  out.put(':');
  out.write_uint2(s.sec);
  out.write(") show ");
  if (show_counts && portrait) {
    write_count(out, "224 48 moveto (Lines: ", counts.line_count, ") show ");
    write_count(out, "224 63 moveto (Words: ", counts.word_count, ") show ");
    write_count(out, "224 78 moveto (Chars: ", entry.size, ") show\n");
  } else if (show_counts) {
    write_count(out, "193 49 moveto (Lines: ", counts.line_count, ") show ");
    write_count(out, "193 62 moveto (Words: ", counts.word_count, ") show\n");
  }

  write_item(out, at.doc_x, at.doc_y, "Doc #: ", texts.docnum_text, form);
  out.put(' ');
  write_item(out, at.login_x, at.login_y, "Logname: ", texts.login, form);
  out.put(' ');
  write_moveto(out, at.size_x, at.size_y);
  write_count(out, "(Size: ", entry.size, ") show\n");
  write_item(out, at.message_x, at.message_y, "", texts.message, form);
  out.put('\n');

  out.put('/');
  out.write(title_font);
  out.write(" findfont 18 scalefont setfont ");
  out.write(portrait ? "381 51 moveto " : "550 53 moveto ");
  if (fonts.centered_pieces) {
    // Shown in pieces: centred by measuring them on the printer.
    out.write("{(");
    write_shown_text(out, texts.title_text, form.set, form.latin, form.drawn);
    out.write(") show} ");
    out.write(center_pieces);
    out.write("\n} def\n");
  } else {
    out.put('(');
    write_shown_text(out, texts.title_text, form.set, form.latin, form.drawn);
    out.write(") center show\n} def\n");
  }

  out.write("/Pagesetup { ");
  out.write(portrait ? portrait_page_frame : landscape_page_frame);
  if (fonts.latin_body) {
    out.put('/');
    out.write(latin_body_font);
  } else {
    write_font_name(out, opt.fontname);
  }
  out.write(" findfont ");
  out.write_uint(opt.fontsize);
  out.write(" scalefont setfont ");
  write_moveto(out, frame.left_margin, static_cast<uint16_t>(frame.top - opt.fontsize));
  out.write("} def\n/str 6 string def\n%%EndProlog\n");
}
