// Document prolog and title block.
#include "postscript/prolog.h"

#include <string_view>

#include "platform/dos_dir.h"
#include "platform/host_path.h"
#include "platform/text_stream.h"
#include "postscript/char_fonts.h"
#include "postscript/ps_text.h"
#include "postscript/title_fit.h"

namespace {

// Longest piece of the title-artwork file copied at a time, plus its NUL.
constexpr size_t artwork_piece_size = 150;

constexpr output_text fixed_procedures(
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def "
    "/circle {0 0 2 index 0 360 arc} bind def\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def "
    "/right {dup stringwidth pop neg 0 rmoveto} bind def\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\n");

// The title block's frame and dividing lines, up to the item font, per layout.
constexpr output_text portrait_block_lines(
    "72 30 moveto 504 60 box stroke .4 setlinewidth\n"
    "gsave 72 50 translate zvltitle grestore 72  45 moveto 504 0 rlineto "
    "460 60 moveto 116 0 rlineto 302 75 moveto 274 0 rlineto\n"
    "221 45 moveto 0  45 rlineto 302 45 moveto 0  45 rlineto 460 30 moveto 0  60 rlineto stroke ");
constexpr output_text landscape_block_lines(
    "36 30 moveto 720 45 box stroke .4 setlinewidth\n"
    "gsave  36 35 translate zvltitle grestore 190 45 moveto 566 0 rlineto "
    "190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\n"
    "460 45 moveto 0  30 rlineto 530 30 moveto 0  15 rlineto 640 30 moveto 0  45 rlineto stroke ");
constexpr output_text a4_portrait_block_lines(
    "72 30 moveto 487 60 box stroke .4 setlinewidth\n"
    "gsave 72 50 translate zvltitle grestore 72  45 moveto 487 0 rlineto "
    "443 60 moveto 116 0 rlineto 302 75 moveto 257 0 rlineto\n"
    "221 45 moveto 0  45 rlineto 302 45 moveto 0  45 rlineto 443 30 moveto 0  60 rlineto stroke ");
constexpr output_text a4_landscape_block_lines(
    "36 30 moveto 770 45 box stroke .4 setlinewidth\n"
    "gsave  36 35 translate zvltitle grestore 190 45 moveto 616 0 rlineto "
    "190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\n"
    "460 45 moveto 0  30 rlineto 570 30 moveto 0  15 rlineto 690 30 moveto 0  45 rlineto stroke ");

// The start of every page, from the turn of landscape to the binder holes,
// per layout. The holes lie 0.35 inch from the sheet's left edge, 1.25 inches
// from its bottom and top edges and halfway between; A4 gives them in points.
constexpr output_text portrait_page_frame(
    "0  0  moveto 576 767 box clip newpath 72 30 moveto 504 736 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    ".35 .125 add in 1.25 in moveto .35 in 1.25 in .125 in 0 360 arc\n"
    ".35 .125 add in 5.5  in moveto .35 in 5.5  in .125 in 0 360 arc\n"
    ".35 .125 add in 9.75 in moveto .35 in 9.75 in .125 in 0 360 arc stroke\n");
constexpr output_text landscape_page_frame(
    "8.5 in 0 translate 90 rotate 0  0  moveto 757 600 box clip newpath "
    "36 30 moveto 720 510 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    "1.25 .125 add in 8.15 in moveto 1.25 in 8.15 in .125 in 0 360 arc\n"
    "5.5  .125 add in 8.15 in moveto 5.5  in 8.15 in .125 in 0 360 arc\n"
    "9.75 .125 add in 8.15 in moveto 9.75 in 8.15 in .125 in 0 360 arc stroke\n");
constexpr output_text a4_portrait_page_frame(
    "0  0  moveto 559 817 box clip newpath 72 30 moveto 487 786 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    "34.2 90 moveto 25.2 90 9 0 360 arc\n"
    "34.2 421 moveto 25.2 421 9 0 360 arc\n"
    "34.2 752 moveto 25.2 752 9 0 360 arc stroke\n");
constexpr output_text a4_landscape_page_frame(
    "595 0 translate 90 rotate 0  0  moveto 807 583 box clip newpath "
    "36 30 moveto 770 493 box stroke\n"
    "cpage 1 add /cpage exch def titleblock\n"
    "99 569.8 moveto 90 569.8 9 0 360 arc\n"
    "430 569.8 moveto 421 569.8 9 0 360 arc\n"
    "761 569.8 moveto 752 569.8 9 0 360 arc stroke\n");

// The fixed drawing of one layout, as the output takes it.
struct layout_texts {
  std::string_view block_lines;
  std::string_view page_frame;
};

layout_texts layout_texts_for(const print_options& opt) {
  if (opt.paper == paper_size::a4) {
    return opt.portrait ? layout_texts{a4_portrait_block_lines.view(), a4_portrait_page_frame.view()}
                        : layout_texts{a4_landscape_block_lines.view(),
                                       a4_landscape_page_frame.view()};
  }
  return opt.portrait ? layout_texts{portrait_block_lines.view(), portrait_page_frame.view()}
                      : layout_texts{landscape_block_lines.view(), landscape_page_frame.view()};
}

// "%u %u moveto "
void write_moveto(text_output& out, unsigned x, unsigned y) {
  out.write_uint(x);
  out.put(' ');
  out.write_uint(y);
  out.write_plain(" moveto ");
}

// Font sizes of the title block's items and of its title, in tenths of a point.
constexpr unsigned item_size_tenths = 100;
constexpr unsigned title_size_tenths = 180;

// How the title-block texts are shown: their character set, what the job
// defines for them, and the font that shows them.
struct title_text_form {
  char_set set;
  bool latin;  // Helvetica is re-encoded, as ZvLatinHelvetica
  bool drawn;  // the job has the drawn font
  std::string_view font() const { return latin ? latin_title_font : "Helvetica"; }
  // The ellipsis: StandardEncoding's code, or the Latin encoding's.
  std::string_view ellipsis() const { return latin ? "\\205" : ellipsis_code; }
};

// "/Helvetica findfont <size> scalefont setfont", in the title-block font.
void write_helvetica(text_output& out, const title_text_form& form, unsigned size_tenths) {
  out.put('/');
  out.write_plain(form.font());
  out.write_plain(" findfont ");
  write_ps_tenths(out, size_tenths);
  out.write_plain(" scalefont setfont");
}

// The glyphs of a title-block text as the job shows them, for measuring.
std::vector<text_glyph> title_glyphs(std::string_view text, const title_text_form& form) {
  if (form.set == char_set::raw) return standard_encoding_glyphs(text);
  return shown_glyphs(text, form.set, form.latin, form.drawn);
}

// Fits a title-block text after a label `label_width` wide, as fit_text does.
// Most texts are of bytes that each show as one glyph of Helvetica's own
// encoding, and fit: those are measured without listing their glyphs.
text_fit fit_title_text(uint64_t label_width, std::string_view text, const title_text_form& form,
                        unsigned room_tenths, unsigned size_tenths, kept_end keep) {
  if (form.set == char_set::raw || is_ascii(text)) {
    if (fits_in(label_width + standard_encoding_width(text), size_tenths, room_tenths)) {
      return {size_tenths, 0, text.size(), false};
    }
  }
  return fit_text(label_width, title_glyphs(text, form), room_tenths, size_tenths, keep);
}

// The shown part of a fitted text, with the ellipsis where a part is left
// out. Where the string is open, to be closed by ") show".
void write_fitted_text(text_output& out, std::string_view text, const text_fit& fit,
                       kept_end keep, const title_text_form& form) {
  if (fit.shortened && keep == kept_end::end) out.write_plain(form.ellipsis());
  write_shown_text(out, text.substr(fit.first_byte, fit.end_byte - fit.first_byte), form.set,
                   form.latin, form.drawn);
  if (fit.shortened && keep == kept_end::start) out.write_plain(form.ellipsis());
}

// A text item: "x y moveto (<label><text>) show", nothing after; the text in
// its character set. A text too wide for its cell is set smaller, between
// gsave and grestore, and past the smallest size shortened at the end that
// `keep` does not keep.
void write_item(text_output& out, const item_place& place, std::string_view label,
                std::string_view text, const title_text_form& form,
                kept_end keep = kept_end::start) {
  const unsigned room = (place.cell_right - place.x) * 10u - cell_padding_tenths;
  const text_fit fit =
      fit_title_text(standard_encoding_width(label), text, form, room, item_size_tenths, keep);
  const bool smaller = fit.size_tenths != item_size_tenths;
  write_moveto(out, place.x, place.y);
  if (smaller) {
    out.write_plain("gsave ");
    write_helvetica(out, form, fit.size_tenths);
    out.put(' ');
  }
  out.put('(');
  out.write_plain(label);
  write_fitted_text(out, text, fit, keep, form);
  out.write_plain(") show");
  if (smaller) out.write_plain(" grestore");
}

// The large title, centred in its cell: "/Helvetica findfont 18 scalefont
// setfont x y moveto (<title>) center show", set smaller when it is too wide.
// A title shown in pieces (glyphs by name, drawn characters) is centred by
// zvcenter, which measures the pieces on the printer.
void write_title(text_output& out, const title_place& place, std::string_view title,
                 const title_text_form& form) {
  const unsigned room = (place.cell_right - place.cell_left) * 10u - 2 * cell_padding_tenths;
  const text_fit fit = fit_title_text(0, title, form, room, title_size_tenths, kept_end::start);
  const std::string_view shown = title.substr(fit.first_byte, fit.end_byte - fit.first_byte);
  const bool pieces = !shows_as_one_string(shown, form.set);
  write_helvetica(out, form, fit.size_tenths);
  out.put(' ');
  write_ps_tenths(out, (place.cell_left + place.cell_right) * 5u);
  out.put(' ');
  out.write_uint(place.y);
  out.write_plain(pieces ? " moveto {(" : " moveto (");
  write_fitted_text(out, title, fit, kept_end::start, form);
  if (pieces) {
    out.write_plain(") show} ");
    out.write_plain(center_pieces);
  } else {
    out.write_plain(") center show");
  }
}

void write_count(text_output& out, std::string_view head, uint64_t count, std::string_view tail) {
  out.write_plain(head);
  out.write_uint(count);
  out.write(tail);
}

// The header comments: what the job is, who made it and how many pages it
// has ("(atend)" when the trailer says it).
void write_header_comments(const print_options& opt, const text_counts& counts,
                           std::string_view title_text, text_output& out) {
  out.write_plain(output_text("%!PS-Adobe-3.0\n%%Title: (").view());
  write_ps_string_text(out, title_text);
  out.write_plain(output_text(")\n%%Creator: ZORVEL ").view());
  out.write_plain(program_version);
  out.write_plain(output_text("\n%%Pages: ").view());
  if (opt.quick_mode) {
    out.write_plain("(atend)");
  } else {
    out.write_uint(counts.page_count);
  }
  out.put('\n');
  // An A4 job says its sheet, for spoolers and viewers, and leaves the choice
  // of tray to the printer: it asks for no page size.
  if (opt.paper == paper_size::a4) {
    out.write_plain("%%BoundingBox: 0 0 ");
    out.write_uint(a4_sheet.width);
    out.put(' ');
    out.write_uint(a4_sheet.height);
    out.write_plain(output_text("\n%%DocumentMedia: ").view());
    out.write_plain(a4_sheet.name);
    out.put(' ');
    out.write_uint(a4_sheet.width);
    out.put(' ');
    out.write_uint(a4_sheet.height);
    out.write_plain(output_text(" 0 () ()\n").view());
  }
  out.write_plain(output_text("%%EndComments\n%%BeginProlog\n").view());
}

// Copies the title-artwork file, if it opens and is a regular file, in pieces
// as read, as a document of its own within the prolog.
void copy_title_artwork(const title_artwork& source, text_output& out) {
  if (!source.host_path) return;
  text_input artwork;
  // Anything but a regular file opens as a source that cannot be read; a
  // regular file is read as it stood when opened, so were it the output
  // itself the copy could not read back what it writes.
  if (!artwork.open(*source.host_path) || artwork.failed()) return;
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
                    const title_artwork& artwork, const char_fonts& fonts, text_output& out,
                    prolog_pieces* kept) {
  const bool show_counts = !opt.quick_mode;
  const title_block_layout& at = title_block_for(opt);
  const layout_texts drawing = layout_texts_for(opt);
  const title_text_form form{opt.charset, fonts.latin_title, fonts.drawn.any()};
  // What a piece of the prolog depends on besides the run's options and its texts.
  const unsigned form_flags = (form.latin ? 1u : 0u) | (form.drawn ? 2u : 0u) |
                              (fonts.latin_body ? 4u : 0u);
  auto piece = [&](prolog_pieces::slot slot, std::string_view first, std::string_view second,
                   auto&& make) {
    if (kept) {
      kept->write(slot, form_flags, first, second, out, make);
    } else {
      make(out);
    }
  };

  write_header_comments(opt, counts, texts.title_text, out);
  out.write_plain(fixed_procedures.view());
  copy_title_artwork(artwork, out);
  write_char_definitions(out, fonts);
  if (fonts.latin_body) {
    out.put('/');
    out.write_plain(latin_body_font);
    out.put(' ');
    write_font_name(out, opt.fontname);
    out.write(" zvrecode\n");
  }
  if (fonts.latin_title) {
    out.put('/');
    out.write_plain(latin_title_font);
    out.write(" /Helvetica zvrecode\n");
  }

  piece(prolog_pieces::block_head, {}, {}, [&](text_output& to) {
    to.write_plain("/titleblock { 0 setgray 1 setlinewidth ");
    to.write_plain(drawing.block_lines);
    write_helvetica(to, form, item_size_tenths);
    to.put('\n');
  });

  write_item(out, at.file, "FILE: ", texts.path, form, kept_end::end);
  out.put(' ');
  write_moveto(out, at.page.x, at.page.y);
  out.write_plain("(Page ) show  cpage str cvs show");
  if (show_counts) write_count(out, "( of ", counts.page_count, ") show");
  out.put('\n');

  const dos_stamp s = unpack_dos_stamp({entry.time, entry.date});
  write_moveto(out, at.date.x, at.date.y);
  out.write_plain("(Date: ");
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
  out.write_plain(") show ");
  if (show_counts) {
    write_moveto(out, at.lines.x, at.lines.y);
    write_count(out, "(Lines: ", counts.line_count, ") show ");
    write_moveto(out, at.words.x, at.words.y);
    if (opt.portrait) {
      write_count(out, "(Words: ", counts.word_count, ") show ");
      write_moveto(out, at.chars.x, at.chars.y);
      write_count(out, "(Chars: ", entry.size, ") show\n");
    } else {
      write_count(out, "(Words: ", counts.word_count, ") show\n");
    }
  }

  piece(prolog_pieces::docnum_and_login, texts.docnum_text, texts.login, [&](text_output& to) {
    write_item(to, at.docnum, "Doc #: ", texts.docnum_text, form);
    to.put(' ');
    write_item(to, at.login, "Logname: ", texts.login, form);
    to.put(' ');
  });
  write_moveto(out, at.size.x, at.size.y);
  write_count(out, "(Size: ", entry.size, ") show\n");
  piece(prolog_pieces::message, texts.message, {}, [&](text_output& to) {
    write_item(to, at.message, "", texts.message, form);
    to.put('\n');
  });

  write_title(out, at.title, texts.title_text, form);
  out.write_plain(output_text("\n} def\n").view());

  piece(prolog_pieces::page_setup, {}, {}, [&](text_output& to) {
    to.write_plain("/Pagesetup { ");
    to.write_plain(drawing.page_frame);
    if (fonts.latin_body) {
      to.put('/');
      to.write_plain(latin_body_font);
    } else {
      write_font_name(to, opt.fontname);
    }
    to.write_plain(" findfont ");
    to.write_uint(opt.fontsize);
    to.write_plain(" scalefont setfont ");
    write_moveto(to, frame.left_margin, static_cast<uint16_t>(frame.top - opt.fontsize));
    to.write_plain(output_text("} def\n/str 6 string def\n%%EndProlog\n").view());
  });
}
