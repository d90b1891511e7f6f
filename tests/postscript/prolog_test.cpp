// The prolog and title block of a job, byte for byte: the header comments,
// fixed procedures, the title artwork copy, the title block items in both
// orientations and both quick modes, and escaping of every text placed in a
// string.
#include "postscript/prolog.h"

#include <gtest/gtest.h>

#include <string>

#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "settings/settings.h"
#include "source/file_list.h"
#include "source/statistics.h"
#include "support/temp_tree.h"

namespace {

// Packed DOS words for 10 May 1994, 18:59:50.
constexpr uint16_t may_10_1994 = (14 << 9) | (5 << 5) | 10;   // 7338
// DOS keeps seconds in two-second units, so 25 in the low five bits shows as 50 seconds. The word
// is 18 << 11 = 36864, plus 59 << 5 = 1888, plus 25, which gives 38777.
constexpr uint16_t at_18_59_50 = (18 << 11) | (59 << 5) | 25;  // 38777

// The portrait prolog of C:\DOCS\README.TXT: 987 bytes, 40 lines, 150 words,
// one page, no artwork, LOGNAME not set.
const char* const portrait_readme =
    "%!PS-Adobe-3.0\r\n"
    "%%Title: (README.TXT)\r\n"
    "%%Creator: ZORVEL 2.2\r\n"
    "%%Pages: 1\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\r\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def /circle {0 0 2 index 0 360 arc} bind def\r\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def /right {dup stringwidth pop neg 0 rmoveto} bind def\r\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\r\n"
    "/titleblock { 0 setgray 1 setlinewidth 72 30 moveto 504 60 box stroke .4 setlinewidth\r\n"
    "gsave 72 50 translate zvltitle grestore 72  45 moveto 504 0 rlineto 460 60 moveto 116 0 rlineto 302 75 moveto 274 0 rlineto\r\n"
    "221 45 moveto 0  45 rlineto 302 45 moveto 0  45 rlineto 460 30 moveto 0  60 rlineto stroke /Helvetica findfont 10 scalefont setfont\r\n"
    "80 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 462 48 moveto (Page ) show  cpage str cvs show( of 1) show\r\n"
    "462 33 moveto (Date: 5/10/94 18:59:50) show 224 48 moveto (Lines: 40) show 224 63 moveto (Words: 150) show 224 78 moveto (Chars: 987) show\r\n"
    "308 78 moveto (Doc #: n/a) show 462 63 moveto (Logname:  ) show 462 78 moveto (Size: 987) show\r\n"
    "80 20 moveto (Internal use only) show\r\n"
    "/Helvetica findfont 18 scalefont setfont 381 51 moveto (README.TXT) center show\r\n"
    "} def\r\n"
    "/Pagesetup { 0  0  moveto 576 767 box clip newpath 72 30 moveto 504 736 box stroke\r\n"
    "cpage 1 add /cpage exch def titleblock\r\n"
    ".35 .125 add in 1.25 in moveto .35 in 1.25 in .125 in 0 360 arc\r\n"
    ".35 .125 add in 5.5  in moveto .35 in 5.5  in .125 in 0 360 arc\r\n"
    ".35 .125 add in 9.75 in moveto .35 in 9.75 in .125 in 0 360 arc stroke\r\n"
    "/Courier findfont 10 scalefont setfont 78 757 moveto } def\r\n"
    "/str 6 string def\r\n"
    "%%EndProlog\r\n";

// The same file in landscape, quick mode off.
const char* const landscape_readme =
    "%!PS-Adobe-3.0\r\n"
    "%%Title: (README.TXT)\r\n"
    "%%Creator: ZORVEL 2.2\r\n"
    "%%Pages: 1\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\r\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def /circle {0 0 2 index 0 360 arc} bind def\r\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def /right {dup stringwidth pop neg 0 rmoveto} bind def\r\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\r\n"
    "/titleblock { 0 setgray 1 setlinewidth 36 30 moveto 720 45 box stroke .4 setlinewidth\r\n"
    "gsave  36 35 translate zvltitle grestore 190 45 moveto 566 0 rlineto 190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\r\n"
    "460 45 moveto 0  30 rlineto 530 30 moveto 0  15 rlineto 640 30 moveto 0  45 rlineto stroke /Helvetica findfont 10 scalefont setfont\r\n"
    "193 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 643 56 moveto (Page ) show  cpage str cvs show( of 1) show\r\n"
    "533 33 moveto (Date: 5/10/94 18:59:50) show 193 49 moveto (Lines: 40) show 193 62 moveto (Words: 150) show\r\n"
    "283 62 moveto (Doc #: n/a) show 283 49 moveto (Logname:  ) show 643 33 moveto (Size: 987) show\r\n"
    "50 20 moveto (Internal use only) show\r\n"
    "/Helvetica findfont 18 scalefont setfont 550 53 moveto (README.TXT) center show\r\n"
    "} def\r\n"
    "/Pagesetup { 8.5 in 0 translate 90 rotate 0  0  moveto 757 600 box clip newpath 36 30 moveto 720 510 box stroke\r\n"
    "cpage 1 add /cpage exch def titleblock\r\n"
    "1.25 .125 add in 8.15 in moveto 1.25 in 8.15 in .125 in 0 360 arc\r\n"
    "5.5  .125 add in 8.15 in moveto 5.5  in 8.15 in .125 in 0 360 arc\r\n"
    "9.75 .125 add in 8.15 in moveto 9.75 in 8.15 in .125 in 0 360 arc stroke\r\n"
    "/Courier findfont 10 scalefont setfont 42 530 moveto } def\r\n"
    "/str 6 string def\r\n"
    "%%EndProlog\r\n";

// The same file on A4 paper, portrait: the sheet in the comments, the block
// 17 points narrower with its right column moved left, the frame 50 points
// taller, the holes at the sheet's bottom, middle and top.
const char* const a4_portrait_readme =
    "%!PS-Adobe-3.0\r\n"
    "%%Title: (README.TXT)\r\n"
    "%%Creator: ZORVEL 2.2\r\n"
    "%%Pages: 1\r\n"
    "%%BoundingBox: 0 0 595 842\r\n"
    "%%DocumentMedia: A4 595 842 0 () ()\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\r\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def /circle {0 0 2 index 0 360 arc} bind def\r\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def /right {dup stringwidth pop neg 0 rmoveto} bind def\r\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\r\n"
    "/titleblock { 0 setgray 1 setlinewidth 72 30 moveto 487 60 box stroke .4 setlinewidth\r\n"
    "gsave 72 50 translate zvltitle grestore 72  45 moveto 487 0 rlineto 443 60 moveto 116 0 rlineto 302 75 moveto 257 0 rlineto\r\n"
    "221 45 moveto 0  45 rlineto 302 45 moveto 0  45 rlineto 443 30 moveto 0  60 rlineto stroke /Helvetica findfont 10 scalefont setfont\r\n"
    "80 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 445 48 moveto (Page ) show  cpage str cvs show( of 1) show\r\n"
    "445 33 moveto (Date: 5/10/94 18:59:50) show 224 48 moveto (Lines: 40) show 224 63 moveto (Words: 150) show 224 78 moveto (Chars: 987) show\r\n"
    "308 78 moveto (Doc #: n/a) show 445 63 moveto (Logname:  ) show 445 78 moveto (Size: 987) show\r\n"
    "80 20 moveto (Internal use only) show\r\n"
    "/Helvetica findfont 18 scalefont setfont 372.5 51 moveto (README.TXT) center show\r\n"
    "} def\r\n"
    "/Pagesetup { 0  0  moveto 559 817 box clip newpath 72 30 moveto 487 786 box stroke\r\n"
    "cpage 1 add /cpage exch def titleblock\r\n"
    "34.2 90 moveto 25.2 90 9 0 360 arc\r\n"
    "34.2 421 moveto 25.2 421 9 0 360 arc\r\n"
    "34.2 752 moveto 25.2 752 9 0 360 arc stroke\r\n"
    "/Courier findfont 10 scalefont setfont 78 807 moveto } def\r\n"
    "/str 6 string def\r\n"
    "%%EndProlog\r\n";

// A4 landscape: the sheet turned by its own width, the block 50 points longer
// with the FILE, Date and title cells widened, the frame 17 points lower.
const char* const a4_landscape_readme =
    "%!PS-Adobe-3.0\r\n"
    "%%Title: (README.TXT)\r\n"
    "%%Creator: ZORVEL 2.2\r\n"
    "%%Pages: 1\r\n"
    "%%BoundingBox: 0 0 595 842\r\n"
    "%%DocumentMedia: A4 595 842 0 () ()\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/EPSfont {findfont exch scalefont setfont} bind def /in { 72 mul } def /cm { 28.346 mul } def\r\n"
    "/box {1 index 0 rlineto 0 exch rlineto neg 0 rlineto closepath} bind def /circle {0 0 2 index 0 360 arc} bind def\r\n"
    "/center {dup stringwidth pop 2 div neg 0 rmoveto} bind def /right {dup stringwidth pop neg 0 rmoveto} bind def\r\n"
    "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\r\n"
    "/titleblock { 0 setgray 1 setlinewidth 36 30 moveto 770 45 box stroke .4 setlinewidth\r\n"
    "gsave  36 35 translate zvltitle grestore 190 45 moveto 616 0 rlineto 190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\r\n"
    "460 45 moveto 0  30 rlineto 570 30 moveto 0  15 rlineto 690 30 moveto 0  45 rlineto stroke /Helvetica findfont 10 scalefont setfont\r\n"
    "193 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 693 56 moveto (Page ) show  cpage str cvs show( of 1) show\r\n"
    "573 33 moveto (Date: 5/10/94 18:59:50) show 193 49 moveto (Lines: 40) show 193 62 moveto (Words: 150) show\r\n"
    "283 62 moveto (Doc #: n/a) show 283 49 moveto (Logname:  ) show 693 33 moveto (Size: 987) show\r\n"
    "50 20 moveto (Internal use only) show\r\n"
    "/Helvetica findfont 18 scalefont setfont 575 53 moveto (README.TXT) center show\r\n"
    "} def\r\n"
    "/Pagesetup { 595 0 translate 90 rotate 0  0  moveto 807 583 box clip newpath 36 30 moveto 770 493 box stroke\r\n"
    "cpage 1 add /cpage exch def titleblock\r\n"
    "99 569.8 moveto 90 569.8 9 0 360 arc\r\n"
    "430 569.8 moveto 421 569.8 9 0 360 arc\r\n"
    "761 569.8 moveto 752 569.8 9 0 360 arc stroke\r\n"
    "/Courier findfont 10 scalefont setfont 42 513 moveto } def\r\n"
    "/str 6 string def\r\n"
    "%%EndProlog\r\n";

// The header comments of C:\DOCS\README.TXT in quick mode: the page total is
// left to the trailer.
const char* const quick_comments =
    "%!PS-Adobe-3.0\r\n"
    "%%Title: (README.TXT)\r\n"
    "%%Creator: ZORVEL 2.2\r\n"
    "%%Pages: (atend)\r\n"
    "%%EndComments\r\n"
    "%%BeginProlog\r\n"
    "/EPSfont ";

// Each test starts from the entry C:\DOCS\README.TXT, no login name and an
// artwork path that names no file.
class SendPsHeader : public ::testing::Test {
 protected:
  // Every test starts from this entry, and the default options give the letter portrait prolog in
  // portrait_readme. A test changes only the fields it is about.
  void SetUp() override {
    entry_.path = "C:\\DOCS\\";
    entry_.filename = "README.TXT";
    entry_.size = 987;
    entry_.date = may_10_1994;
    entry_.time = at_18_59_50;
    // The braced values fill the word count (150), line count (40), page count (1) and an empty
    // character usage. They match "Words: 150", "Lines: 40" and "of 1" in the expected prologs.
    counts_ = {150, 40, 1, {}};
    // A single blank prints as "(Logname:  )", two spaces after the colon, as in the expected
    // prologs.
    login_ = " ";
    // The path lies inside the temporary tree but names no file, so the prolog carries only the
    // default zvltitle and no %%BeginDocument copy.
    set_artwork(tree_.at("no-such-titlebox.ps"));
  }

  // The artwork is resolved here, not in header(). A test must write the file before calling this,
  // and later header() calls reuse the same resolved artwork.
  void set_artwork(const std::string& dos_path) { artwork_ = resolve_title_artwork(dos_path); }

  // The defaults are the texts of the README worked example, so header() with no arguments must
  // equal portrait_readme. The fonts are chosen by job_char_fonts from opt_, counts_.characters
  // and these texts, so charset and body-usage changes reach the prolog only through that call.
  std::string header(const std::string& path = "C:\\DOCS\\README.TXT",
                     const std::string& title = "README.TXT",
                     const std::string& docnum = "n/a",
                     const std::string& msg = "Internal use only") {
    std::string written;
    text_output out;
    // The stream writes into `written` instead of standard output, so a test can compare the exact
    // bytes, CR LF line ends included.
    out.capture(&written);
    // login_ goes in last, after path, title, document number and message. Changing login_ alone
    // changes only the Logname item.
    const title_block_texts texts{path, title, docnum, msg, login_};
    send_ps_header(opt_, frame_for(opt_), entry_, counts_, texts, artwork_,
                   job_char_fonts(opt_, counts_.characters, texts), out);
    // The stream is flushed before `written` is read, so any bytes the stream still holds are part
    // of the result.
    out.flush();
    return written;
  }

  // The bytes between the first `from` and the end of the first `to` after it.
  static std::string between(const std::string& text, const std::string& from,
                             const std::string& to) {
    // The search starts at the first `from` only.
    size_t start = text.find(from);
    // A miss returns a marker text instead of an empty string, so a failed EXPECT_EQ shows which
    // end was not found.
    if (start == std::string::npos) return "<no " + from + ">";
    // `to` is searched from the start of `from`, not after it, so a `to` that overlaps `from` can
    // end the slice early.
    size_t end = text.find(to, start);
    if (end == std::string::npos) return "<no " + to + ">";
    // The slice includes all of `to`. Example: from "ab" and to "d" in "xabcde" give "abcd".
    return text.substr(start, end + to.size() - start);
  }

  // Owns a temporary directory for artwork files and the paths that must name no file.
  temp_tree tree_;
  // Defaults are letter paper, portrait, quick mode off, 10-point Courier, as the worked example's
  // bytes show.
  print_options opt_;
  file_entry entry_;
  text_counts counts_;
  std::string login_;
  // The resolved artwork that every header() call copies into its prolog.
  title_artwork artwork_;
};

// The whole prolog is compared byte for byte, from the header comments through %%EndProlog.
TEST_F(SendPsHeader, PortraitWorkedExample) {
  EXPECT_EQ(header(), portrait_readme);
}

// Landscape lays out its own title block: Lines and Words stay, Chars is dropped, and the body
// frame is rotated by 8.5 inches.
TEST_F(SendPsHeader, LandscapeWithCounts) {
  opt_.portrait = false;
  EXPECT_EQ(header(), landscape_readme);
}

// Only A4 adds %%BoundingBox and %%DocumentMedia. The two letter prologs have neither comment.
TEST_F(SendPsHeader, A4HasALayoutOfItsOwn) {
  opt_.paper = paper_size::a4;
  // A4 portrait is 595 x 842 points, so the block's right edge moves from 576 to 559. The title's
  // centre moves from 381 to 372.5, halfway between 302 and 443.
  EXPECT_EQ(header(), a4_portrait_readme);
  opt_.portrait = false;
  EXPECT_EQ(header(), a4_landscape_readme);
}

// In quick mode the page total is unknown while the header is written, so %%Pages says (atend).
// The sheet comments still follow it, in the same order as without quick mode.
TEST_F(SendPsHeader, A4QuickModeSaysItsSheetAfterThePagesComment) {
  opt_.paper = paper_size::a4;
  opt_.quick_mode = true;
  for (bool portrait : {true, false}) {
    opt_.portrait = portrait;
    EXPECT_TRUE(header().starts_with("%!PS-Adobe-3.0\r\n"
                                     "%%Title: (README.TXT)\r\n"
                                     "%%Creator: ZORVEL 2.2\r\n"
                                     "%%Pages: (atend)\r\n"
                                     "%%BoundingBox: 0 0 595 842\r\n"
                                     "%%DocumentMedia: A4 595 842 0 () ()\r\n"
                                     "%%EndComments\r\n"))
        << portrait;
  }
}

// Quick mode drops " of N" after the page number, and drops the Lines and Words items. The rest of
// the block keeps its positions.
TEST_F(SendPsHeader, LandscapeQuickModeLeavesOutTotalAndCounts) {
  opt_.portrait = false;
  opt_.quick_mode = true;
  EXPECT_TRUE(header().starts_with(quick_comments));
  // header() is called a second time here. Each call writes a complete prolog from the same state,
  // so slicing a fresh one is the same as slicing the first.
  EXPECT_EQ(between(header(), "/titleblock", "(Size: 987) show\r\n"),
            "/titleblock { 0 setgray 1 setlinewidth 36 30 moveto 720 45 box stroke .4 setlinewidth\r\n"
            "gsave  36 35 translate zvltitle grestore 190 45 moveto 566 0 rlineto 190 30 moveto 0  45 rlineto 280 45 moveto 0  30 rlineto\r\n"
            "460 45 moveto 0  30 rlineto 530 30 moveto 0  15 rlineto 640 30 moveto 0  45 rlineto stroke /Helvetica findfont 10 scalefont setfont\r\n"
            "193 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 643 56 moveto (Page ) show  cpage str cvs show\r\n"
            "533 33 moveto (Date: 5/10/94 18:59:50) show 283 62 moveto (Doc #: n/a) show 283 49 moveto (Logname:  ) show 643 33 moveto (Size: 987) show\r\n");
}

// In portrait, quick mode drops Lines, Words and Chars, so Date is followed directly by Doc #.
TEST_F(SendPsHeader, PortraitQuickModeLeavesOutTotalAndCounts) {
  opt_.quick_mode = true;
  EXPECT_TRUE(header().starts_with(quick_comments));
  // The slice begins at the FILE item, which starts right after the block's font is set.
  EXPECT_EQ(between(header(), "80 33 moveto", "(Size: 987) show\r\n"),
            "80 33 moveto (FILE: C:\\\\DOCS\\\\README.TXT) show 462 48 moveto (Page ) show  cpage str cvs show\r\n"
            "462 33 moveto (Date: 5/10/94 18:59:50) show 308 78 moveto (Doc #: n/a) show 462 63 moveto (Logname:  ) show 462 78 moveto (Size: 987) show\r\n");
}

// The first baseline is the frame's top less the font size. Portrait: 767 - 12 = 755. Landscape:
// 540 - 12 = 528. The largest sizes that still fit, 766 and 539, leave the baseline at 1.
TEST_F(SendPsHeader, FirstBaselineAndBodyFontFollowTheFontSize) {
  struct Case { bool portrait; uint16_t fontsize; const char* fontname; std::string expected; };
  const std::string end_of_prolog = "/str 6 string def\r\n%%EndProlog\r\n";
  // The left margin stays at 78 in portrait and 42 in landscape, whatever the size.
  const Case cases[] = {
      {1, 12, "Courier", "/Courier findfont 12 scalefont setfont 78 755 moveto } def\r\n" + end_of_prolog},
      {0, 12, "Courier", "/Courier findfont 12 scalefont setfont 42 528 moveto } def\r\n" + end_of_prolog},
      {1, 766, "Courier-Bold",
       "/Courier-Bold findfont 766 scalefont setfont 78 1 moveto } def\r\n" + end_of_prolog},
      {0, 539, "Times-Roman",
       "/Times-Roman findfont 539 scalefont setfont 42 1 moveto } def\r\n" + end_of_prolog},
  };
  for (const Case& c : cases) {
    opt_.portrait = c.portrait;
    opt_.fontsize = c.fontsize;
    opt_.fontname = c.fontname;
    std::string written = header();
    // rfind finds the last mention of the font, which is the body font line inside Pagesetup, near
    // the prolog's end. The substring from there through %%EndProlog is compared whole.
    size_t font_line = written.rfind(std::string("/") + c.fontname);
    ASSERT_NE(font_line, std::string::npos) << c.expected;
    EXPECT_EQ(written.substr(font_line), c.expected);
  }
}

// A single blank prints with two spaces after the colon, and an empty name with one.
TEST_F(SendPsHeader, LoginNameIsShownOrASingleBlank) {
  EXPECT_NE(header().find("(Logname:  ) show "), std::string::npos);

  // The name sits in the portrait Logname cell at 462 63.
  login_ = "ann";
  EXPECT_NE(header().find("462 63 moveto (Logname: ann) show "), std::string::npos);

  login_ = "";
  EXPECT_NE(header().find("462 63 moveto (Logname: ) show "), std::string::npos);
}

// Each title-block text is put through the same escaping: backslashes and both parentheses get a
// backslash in front, balanced or not. A text cannot close its string and add PostScript of its
// own.
TEST_F(SendPsHeader, EveryTitleBlockTextIsEscaped) {
  login_ = "x)y\\(z";
  std::string written =
      header("C:\\A(1\\B).TXT", "((title\\", "N) 2 (", ") showpage (\\");
  EXPECT_NE(written.find("80 33 moveto (FILE: C:\\\\A\\(1\\\\B\\).TXT) show "), std::string::npos)
      << written;
  EXPECT_NE(written.find("381 51 moveto (\\(\\(title\\\\) center show\r\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("308 78 moveto (Doc #: N\\) 2 \\() show "), std::string::npos) << written;
  EXPECT_NE(written.find("462 63 moveto (Logname: x\\)y\\\\\\(z) show "), std::string::npos)
      << written;
  EXPECT_NE(written.find("80 20 moveto (\\) showpage \\(\\\\) show\r\n"), std::string::npos)
      << written;
  // The %%Title comment is escaped the same way as the title shown in the block.
  EXPECT_TRUE(written.starts_with("%!PS-Adobe-3.0\r\n%%Title: (\\(\\(title\\\\)\r\n")) << written;

  // Control bytes are written in octal, bytes from 0x80 on as they are: no
  // byte that a printer channel acts on and no line break stands in a string.
  login_ = "\x11\x13";
  // Here 0x04 becomes \004, the line feed \012, ESC \033, 0x11 and 0x13 \021 and \023, DEL \177
  // and 0x03 \003. Byte 0x80 is written raw.
  written = header("C:\\A\x04.TXT", "t\nu", "\x1b[0m", "\x7f\x80\x03");
  EXPECT_NE(written.find("80 33 moveto (FILE: C:\\\\A\\004.TXT) show "), std::string::npos)
      << written;
  EXPECT_TRUE(written.starts_with("%!PS-Adobe-3.0\r\n%%Title: (t\\012u)\r\n")) << written;
  EXPECT_NE(written.find("381 51 moveto (t\\012u) center show\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("308 78 moveto (Doc #: \\033[0m) show "), std::string::npos) << written;
  EXPECT_NE(written.find("462 63 moveto (Logname: \\021\\023) show "), std::string::npos)
      << written;
  EXPECT_NE(written.find("80 20 moveto (\\177\x80\\003) show\r\n"), std::string::npos) << written;
  // The whole prolog is scanned. The only control bytes allowed anywhere are the CR and LF of its
  // own line ends.
  for (size_t i = 0; i < written.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(written[i]);
    if (b < 0x20 || b == 0x7F) {
      ASSERT_TRUE(b == '\r' || b == '\n') << "byte " << int{b} << " at " << i;
    }
  }
}

// A path with no backslash needs no doubling. The title's balanced parentheses still get escaped,
// and that leaves the printed text unchanged.
TEST_F(SendPsHeader, BalancedParenthesesAndPlainPathsAreEscapedToo) {
  // Escaping a balanced pair changes nothing that prints; a path without
  // backslashes is written as it is.
  std::string written = header("README", "A(B).TXT");
  EXPECT_NE(written.find("(FILE: README) show "), std::string::npos);
  EXPECT_NE(written.find("381 51 moveto (A\\(B\\).TXT) center show"), std::string::npos);
}

TEST_F(SendPsHeader, TextsThatFitTheirCellsAreWrittenAsBefore) {
  // Widths in Helvetica units: the title 4 x 556 + 3 x 944 + 5 x 222 + 5 x 500
  // = 8666, 155.988 points at 18, within the 156 its cell gives (158 less a
  // point each side); the path 37 x 556 + 500 + 15 x 944 = 35232 after
  // "FILE: " (2668), 379 points at 10, up to a point before the line at 460.
  const std::string title = "aaaaWWWiiiiikkkkk";
  const std::string path = std::string(37, 'a') + "k" + std::string(15, 'W');
  // Both texts sit exactly at their cells' limits. They must keep the block's font, with no gsave
  // or smaller scalefont around them.
  const std::string written = header(path, title);
  EXPECT_NE(written.find("/Helvetica findfont 18 scalefont setfont 381 51 moveto (" + title +
                         ") center show\r\n} def\r\n"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("\r\n80 33 moveto (FILE: " + path + ") show 462 48 moveto "),
            std::string::npos)
      << written;
}

// The title sums to 8667 units, 156.006 points at 18, over the 156 of its cell. The path with
// "FILE: " sums to 37901 units, 379.01 points at 10.
TEST_F(SendPsHeader, TextsTooWideForTheirCellsAreSetSmaller) {
  // One unit wider than above: a tenth of a point smaller.
  std::string written = header(std::string(39, 'a') + "r" + std::string(14, 'W'),
                               "aaaaaWWWrikkkkk");
  EXPECT_NE(written.find("/Helvetica findfont 17.9 scalefont setfont 381 51 moveto "
                         "(aaaaaWWWrikkkkk) center show\r\n} def\r\n"),
            std::string::npos)
      << written;
  // A smaller FILE item is wrapped in gsave and grestore. The Page item after it sets no font of
  // its own, so it must still print at the block's 10 points.
  EXPECT_NE(written.find("\r\n80 33 moveto gsave /Helvetica findfont 9.9 scalefont setfont "
                         "(FILE: " + std::string(39, 'a') + "r" + std::string(14, 'W') +
                         ") show grestore 462 48 moveto "),
            std::string::npos)
      << written;

  // A 37-byte title, 15841 units wide, in each title cell: 156, 178, 139 and
  // 228 points less the padding, so 9.8, 11.2, 8.7 and 14.3 points.
  struct Case { paper_size paper; bool portrait; const char* expected; };
  const Case cases[] = {
      {paper_size::letter, true, "/Helvetica findfont 9.8 scalefont setfont 381 51 moveto "},
      {paper_size::letter, false, "/Helvetica findfont 11.2 scalefont setfont 550 53 moveto "},
      {paper_size::a4, true, "/Helvetica findfont 8.7 scalefont setfont 372.5 51 moveto "},
      {paper_size::a4, false, "/Helvetica findfont 14.3 scalefont setfont 575 53 moveto "},
  };
  // Sizes are cut down to a tenth, not rounded. 139 * 1000 / 15841 is 8.77, which is written as
  // 8.7.
  for (const Case& c : cases) {
    opt_.paper = c.paper;
    opt_.portrait = c.portrait;
    written = header("C:\\DOCS\\README.TXT", "Quarterly report for the finance dept");
    EXPECT_NE(written.find(std::string(c.expected) +
                           "(Quarterly report for the finance dept) center show\r\n} def\r\n"),
              std::string::npos)
        << c.expected << written;
  }
}

// Six points is the floor: below it a text keeps only what fits whole, plus the ellipsis.
TEST_F(SendPsHeader, TextsTooWideAtSixPointsAreShortened) {
  // At 6 points a cell of r tenths holds r * 1000 / 60 units: the label, the
  // ellipsis (1000, written \274) and as much of the text as fits whole.
  login_ = std::string(100, 'a');  // 1130 tenths: 18833 - 4725 - 1000 = 23 x 556
  // The path is 3 + 400 + 8 = 411 bytes, far past what the FILE cell holds at six points.
  std::string path = "C:\\";
  for (int i = 0; i < 100; ++i) path += "DIR\\";
  path += "NAME.TXT";
  // Each title-block text is made too wide for its cell at six points, to test every cell's
  // shortening at once.
  const std::string written =
      header(path, std::string(39, '@'), std::string(39, 'W'), std::string(253, 'x'));

  // The path keeps its end: 63166 - 2668 - 1000 leaves 59498 units, NAME.TXT
  // (5056), 27 times DIR\ (2000 each) and one more backslash.
  std::string tail = "\\\\";
  // Each kept backslash appears doubled in the output, by the string escaping that runs after
  // shortening.
  for (int i = 0; i < 27; ++i) tail += "DIR\\\\";
  tail += "NAME.TXT";
  // For the path, the ellipsis comes first, so the end of the path stays visible.
  EXPECT_NE(written.find("\r\n80 33 moveto gsave /Helvetica findfont 6 scalefont setfont (FILE: \\274" +
                         tail + ") show grestore 462 48 moveto "),
            std::string::npos)
      << written;
  // The others keep their start: 1510 tenths hold "Doc #: " (3168) and 22 W
  // (944 each); the message line, 4950 tenths, 163 x (500 each).
  EXPECT_NE(written.find("\r\n308 78 moveto gsave /Helvetica findfont 6 scalefont setfont (Doc #: " +
                         std::string(22, 'W') + "\\274) show grestore 462 63 moveto gsave "
                         "/Helvetica findfont 6 scalefont setfont (Logname: " +
                         std::string(23, 'a') + "\\274) show grestore 462 78 moveto (Size: 987)"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("\r\n80 20 moveto gsave /Helvetica findfont 6 scalefont setfont (" +
                         std::string(163, 'x') + "\\274) show grestore\r\n"),
            std::string::npos)
      << written;
  // The title: 1560 tenths hold the ellipsis and 24 @ (1015 each). The job's
  // title comment keeps the whole title.
  EXPECT_NE(written.find("\r\n/Helvetica findfont 6 scalefont setfont 381 51 moveto (" +
                         std::string(24, '@') + "\\274) center show\r\n} def\r\n"),
            std::string::npos)
      << written;
  // Only the block's drawing is shortened. The %%Title comment is not measured.
  EXPECT_TRUE(written.starts_with("%!PS-Adobe-3.0\r\n%%Title: (" + std::string(39, '@') + ")\r\n"));
}

// With only ASCII texts and body, every character set must give the exact portrait_readme bytes:
// no encoding vector and no re-encoded font.
TEST_F(SendPsHeader, AsciiJobsAreTheSameInEveryCharacterSet) {
  for (char_set set : {char_set::raw, char_set::utf8, char_set::latin1, char_set::cp437}) {
    opt_.charset = set;
    EXPECT_EQ(header(), portrait_readme) << int(set);
  }
}

TEST_F(SendPsHeader, TitleBlockTextsAreShownInTheirCharacterSet) {
  opt_.charset = char_set::utf8;
  // Under UTF-8, é becomes byte 0xE9 in the Latin encoding. The curly quotes become 0x93 and 0x94.
  const std::string written = header("C:\\DOCS\\CAF\xC3\xA9.TXT", "Caf\xC3\xA9", "n/a",
                                     "\xE2\x80\x9C" "Draft\xE2\x80\x9D");
  // The Latin encoding, and Helvetica re-encoded with it for the title block.
  EXPECT_NE(written.find("\r\n/zvlatin [/Euro /.notdef /quotesinglbase /florin /quotedblbase "
                         "/ellipsis /dagger /daggerdbl /circumflex /perthousand /Scaron "
                         "/guilsinglleft /OE /.notdef /Zcaron /.notdef\r\n/.notdef /quoteleft "),
            std::string::npos);
  EXPECT_NE(written.find(" /ydieresis] def\r\n/zvrecode {findfont dup length dict begin"),
            std::string::npos);
  // The Latin Helvetica is defined once, before titleblock, which then sets it wherever the plain
  // block font would be set.
  EXPECT_NE(written.find("definefont pop} bind def\r\n/ZvLatinHelvetica /Helvetica zvrecode\r\n/titleblock {"),
            std::string::npos);
  EXPECT_NE(written.find("stroke /ZvLatinHelvetica findfont 10 scalefont setfont\r\n"
                         "80 33 moveto (FILE: C:\\\\DOCS\\\\CAF\xE9.TXT) show "),
            std::string::npos);
  EXPECT_NE(written.find("\r\n80 20 moveto (\x93" "Draft\x94) show\r\n"
                         "/ZvLatinHelvetica findfont 18 scalefont setfont 381 51 moveto (Caf\xE9) "
                         "center show\r\n"),
            std::string::npos);
  // The body's font is not re-encoded: its text is ASCII.
  EXPECT_EQ(written.find("ZvLatinBody"), std::string::npos);
  // The body font stays plain Courier, because counts_.characters says the body needs nothing
  // beyond ASCII.
  EXPECT_NE(written.find("/Courier findfont 10 scalefont setfont 78 757 moveto } def"),
            std::string::npos);
  // The job's title comment keeps the title's bytes.
  EXPECT_NE(written.find("%%Title: (Caf\xC3\xA9)\r\n"), std::string::npos);
  // Nothing drawn, nothing in pieces.
  EXPECT_EQ(written.find("ZvDrawn"), std::string::npos);
  EXPECT_EQ(written.find("zvcenter"), std::string::npos);
}

// Here the re-encoding depends on the body's character usage, not on the title-block texts.
TEST_F(SendPsHeader, BodyFontIsReencodedWhenTheTextNeedsIt) {
  opt_.charset = char_set::latin1;
  counts_.characters.latin = true;
  std::string written = header();
  EXPECT_NE(written.find("definefont pop} bind def\r\n/ZvLatinBody /Courier zvrecode\r\n/titleblock {"),
            std::string::npos);
  EXPECT_NE(written.find("\r\n/ZvLatinBody findfont 10 scalefont setfont 78 757 moveto } def\r\n"),
            std::string::npos);
  // The title block's texts are ASCII: Helvetica as it is.
  EXPECT_NE(written.find("stroke /Helvetica findfont 10 scalefont setfont\r\n"), std::string::npos);
  EXPECT_EQ(written.find("ZvLatinHelvetica"), std::string::npos);

  // A font name with a space cannot be written as a literal name. It is written as a string and
  // turned into a name with cvn.
  opt_.fontname = "My Font";
  written = header();
  EXPECT_NE(written.find("/ZvLatinBody (My Font) cvn zvrecode\r\n"), std::string::npos);
}

// Ł and ź have no place in the Latin encoding, so they are shown by glyph name. A single
// stringwidth cannot measure the mix, so zvcenter runs the pieces once on the null device to get
// their width, then moves back half of it and runs them again.
TEST_F(SendPsHeader, TitleShownInPiecesIsCentredByMeasuringThem) {
  opt_.charset = char_set::utf8;
  const std::string written =
      header("C:\\DOCS\\README.TXT", "\xC5\x81\xC3\xB3" "d\xC5\xBA");  // Łódź
  EXPECT_NE(written.find("\r\n/zvcenter {gsave nulldevice 0 0 moveto dup exec currentpoint pop "
                         "grestore\r\n2 div neg 0 rmoveto exec} bind def\r\n"),
            std::string::npos);
  // The pieces begin and end with a string show, empty when no encoded text stands there. ó
  // becomes 0xF3 inside the middle string.
  EXPECT_NE(written.find("/ZvLatinHelvetica findfont 18 scalefont setfont 381 51 moveto "
                         "{() show /Lslash glyphshow (\xF3" "d) show /zacute glyphshow () show} "
                         "zvcenter\r\n} def\r\n"),
            std::string::npos);
}

// ─ has a drawn glyph. The two-byte character in the document number has none, so it becomes the
// replacement mark.
TEST_F(SendPsHeader, DrawnAndReplacedCharactersInTitleBlockTexts) {
  opt_.charset = char_set::utf8;
  const std::string written =
      header("C:\\DOCS\\README.TXT", "README.TXT", "\xD0\x96", "\xE2\x94\x80 x");
  // The drawn glyphs live in a Type 3 font of their own. Each glyph takes a byte code: 63 ('?')
  // for the replacement mark and 96 ('`') for ─.
  EXPECT_NE(written.find("\r\n/ZvDrawn 8 dict dup begin /FontType 3 def"), std::string::npos);
  // The replacement mark is always among the drawn font's glyphs.
  EXPECT_NE(written.find("\r\nEncoding 63 /uniFFFD put\r\nEncoding 96 /uni2500 put\r\n/Glyphs 3 "
                         "dict def Glyphs begin /.notdef {} def\r\n/uniFFFD {"),
            std::string::npos);
  // The box line is filled with two rectangles.
  EXPECT_NE(written.find("\r\n/uni2500 {[300 245 320 60 -20 245 320 60] rectfill} def\r\n"),
            std::string::npos);
  EXPECT_NE(written.find("308 78 moveto (Doc #: ) show (?) zvdraw () show "), std::string::npos);
  EXPECT_NE(written.find("80 20 moveto () show (`) zvdraw ( x) show\r\n"), std::string::npos);
  // Nothing here needs the Latin encoding, so no zvlatin vector is written.
  EXPECT_EQ(written.find("zvlatin"), std::string::npos);
}

// Raw mode does no decoding. UTF-8 bytes reach the string unchanged and are measured as single
// bytes.
TEST_F(SendPsHeader, RawShowsTheBytesAsTheyStand) {
  opt_.charset = char_set::raw;
  const std::string written = header("C:\\DOCS\\README.TXT", "Caf\xC3\xA9\xE2\x94\x80");
  EXPECT_NE(written.find("/Helvetica findfont 18 scalefont setfont 381 51 moveto (Caf\xC3\xA9"
                         "\xE2\x94\x80) center show"),
            std::string::npos);
  EXPECT_EQ(written.find("zvlatin"), std::string::npos);
  EXPECT_EQ(written.find("ZvDrawn"), std::string::npos);
}

// Width is taken per decoded character: each two-byte Ä counts as one 667-unit glyph, not two
// bytes.
TEST_F(SendPsHeader, TextsAreMeasuredCharacterByCharacter) {
  opt_.charset = char_set::utf8;
  // The title cell holds 156 points: twelve Adieresis (667 units each) fit
  // at 18 points, thirteen are set at 17.9.
  std::string twelve, thirteen;
  for (int i = 0; i < 12; ++i) twelve += "\xC3\x84";
  thirteen = twelve + "\xC3\x84";
  // Twelve take 8004 units, 144.07 points at 18. Thirteen take 8671 units, 156.08 points, over the
  // cell's 156.
  EXPECT_NE(header("C:\\A", twelve).find("/ZvLatinHelvetica findfont 18 scalefont setfont 381 51 moveto ("),
            std::string::npos);
  EXPECT_NE(header("C:\\A", thirteen).find("/ZvLatinHelvetica findfont 17.9 scalefont setfont 381 51 moveto ("),
            std::string::npos);
  // A path too long even at six points keeps its end, behind the Latin
  // encoding's ellipsis (Latin-1's 0xBC is one quarter).
  std::string path = "C:\\";
  for (int i = 0; i < 200; ++i) path += "\xC3\xA9";
  path += "\\A.TXT";
  const std::string written = header(path);
  // \205 is 0x85, the ellipsis in the zvlatin vector: it comes after /Euro at 0x80 and four more
  // names. The é bytes that follow are the path's end.
  EXPECT_NE(written.find("80 33 moveto gsave /ZvLatinHelvetica findfont 6 scalefont setfont "
                         "(FILE: \\205\xE9\xE9"),
            std::string::npos);
  EXPECT_NE(written.find("\xE9\\\\A.TXT) show grestore "), std::string::npos);
}

// The loop writes each job twice: once with no kept pieces, and once with the prolog_pieces object
// carried over from the jobs before. Any piece reused after what it depends on has changed makes
// the two differ.
TEST_F(SendPsHeader, PiecesKeptForTheRunWriteWhatAFreshPrologWrites) {
  // One run's jobs, one after another, with what they show changing under
  // the kept pieces: each prolog is the one written with nothing kept.
  struct Job {
    const char* name;
    std::string docnum, msg, login;
    bool latin_body;  // the text has a Latin letter beyond ASCII
  };
  const Job jobs[] = {
      {"first", "n/a", "Internal use only", " ", false},
      {"all as before", "n/a", "Internal use only", " ", false},
      {"a new document number", "Doc 7", "Internal use only", " ", false},
      {"a message in the Latin title font", "Doc 7", "Caf\xC3\xA9 only", " ", false},
      {"a new login name", "Doc 7", "Caf\xC3\xA9 only", "ann", false},
      {"a body font re-encoded", "Doc 7", "Caf\xC3\xA9 only", "ann", true},
      {"plain again", "n/a", "Internal use only", " ", false},
      {"a drawn character", "n/a", "Box \xE2\x94\x80", " ", false},
      {"a message too wide for its cell", "n/a", std::string(200, 'W'), " ", false},
  };
  opt_.charset = char_set::utf8;
  // Quick mode is on, so the page total does not enter the prolog and cannot mask a stale piece.
  opt_.quick_mode = true;
  prolog_pieces kept;
  for (const Job& job : jobs) {
    const title_block_texts texts{"C:\\DOCS\\README.TXT", "README.TXT", job.docnum, job.msg,
                                  job.login};
    char_usage body;
    body.latin = job.latin_body;
    // The fonts are worked out per job, so a new body usage or a drawn character changes what the
    // kept pieces must cover.
    const char_fonts fonts = job_char_fonts(opt_, body, texts);
    std::string fresh, from_kept;
    for (std::string* written : {&fresh, &from_kept}) {
      text_output out;
      out.capture(written);
      send_ps_header(opt_, frame_for(opt_), entry_, counts_, texts, artwork_, fonts, out,
                     written == &from_kept ? &kept : nullptr);
      out.flush();
    }
    // Only the bytes are compared. How much the pieces saved is not checked.
    EXPECT_EQ(from_kept, fresh) << job.name;
  }
}

// 5000000000 is above 2^32, so a 32-bit field would print a wrapped value in both Chars and Size.
TEST_F(SendPsHeader, SizeAndCharsShowTheWhole64BitSize) {
  entry_.size = 5000000000ull;  // above 4 GiB
  std::string written = header();
  EXPECT_NE(written.find("224 78 moveto (Chars: 5000000000) show\r\n"), std::string::npos);
  EXPECT_NE(written.find("462 78 moveto (Size: 5000000000) show\r\n"), std::string::npos);

  // A value just above 65535 is checked too, so a 16-bit field would also show wrong.
  entry_.size = 70000;
  written = header();
  EXPECT_NE(written.find("(Chars: 70000) show"), std::string::npos);
  EXPECT_NE(written.find("(Size: 70000) show"), std::string::npos);
}

TEST_F(SendPsHeader, CountsAbove65535AreShownWhole) {
  counts_.line_count = 70000;
  counts_.word_count = 4000000000u;
  // The page total 65536 needs more than 16 bits. It appears in " of 65536" after the page number.
  counts_.page_count = 65536;
  std::string written = header();
  EXPECT_NE(written.find("cpage str cvs show( of 65536) show\r\n"), std::string::npos);
  EXPECT_NE(written.find("(Lines: 70000) show "), std::string::npos);
  EXPECT_NE(written.find("(Words: 4000000000) show "), std::string::npos);
}

// The year prints as two digits up to 2099 without padding (2000 gives 0, 2005 gives 5). 2105 and
// 2107 give 105 and 107. Month and day are not padded, while hour, minute and second are.
TEST_F(SendPsHeader, DateAndTimeFromTheDosWords) {
  struct Case { unsigned year, month, day, hour, min, sec_field; const char* expected; };
  const Case cases[] = {
      {1994, 5, 10, 18, 59, 25, "(Date: 5/10/94 18:59:50) show "},
      {1980, 1, 1, 0, 0, 0, "(Date: 1/1/80 00:00:00) show "},
      {1999, 12, 31, 23, 59, 29, "(Date: 12/31/99 23:59:58) show "},
      {2000, 1, 2, 3, 4, 5, "(Date: 1/2/0 03:04:10) show "},
      {2005, 6, 7, 9, 8, 1, "(Date: 6/7/5 09:08:02) show "},
      {2099, 2, 28, 12, 30, 0, "(Date: 2/28/99 12:30:00) show "},
      {2105, 3, 4, 5, 6, 7, "(Date: 3/4/105 05:06:14) show "},
      {2107, 12, 31, 23, 59, 29, "(Date: 12/31/107 23:59:58) show "},
      // No field is checked: whatever the words hold is shown.
      {1980, 15, 0, 31, 63, 31, "(Date: 15/0/80 31:63:62) show "},
  };
  for (const Case& c : cases) {
    // The year is stored as an offset from 1980 in seven bits, so 2107 (offset 127) is the last
    // year a case can pack.
    entry_.date = static_cast<uint16_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
    // The seconds field is half the shown value: 29 shows as 58.
    entry_.time = static_cast<uint16_t>((c.hour << 11) | (c.min << 5) | c.sec_field);
    EXPECT_NE(header().find(std::string("462 33 moveto ") + c.expected), std::string::npos)
        << c.expected;
  }
}

// LF line ends become CR LF. A Ctrl-Z byte ends the copy wherever it stands, even mid-line. An
// empty file still gets one line end before %%EndDocument.
TEST_F(SendPsHeader, ArtworkIsCopiedUnchangedAfterTheDefault) {
  // The copy stands between the comments that mark it as a document of its
  // own; a line end is added when the copy does not end in one.
  const std::string long_line(300, 'x');
  struct Case { const char* name; std::string content; std::string expected; };
  const Case cases[] = {
      {"final line end", "/zvltitle { 0 0 moveto (Mine) show } def\n",
       "/zvltitle { 0 0 moveto (Mine) show } def\r\n%%EndDocument\r\n/titleblock { "},
      {"no final line end", "% one\n% two",
       "% one\r\n% two\r\n%%EndDocument\r\n/titleblock { "},
      {"dos line ends", "% one\r\n% two\r\n",
       "% one\r\n% two\r\n%%EndDocument\r\n/titleblock { "},
      {"lines longer than 149 bytes", "%" + long_line + "\n%" + long_line,
       "%" + long_line + "\r\n%" + long_line + "\r\n%%EndDocument\r\n/titleblock { "},
      {"ctrl-z ends the text", "% kept\n\x1a% dropped\n",
       "% kept\r\n%%EndDocument\r\n/titleblock { "},
      {"ctrl-z right after text", "% kept\x1a\n",
       "% kept\r\n%%EndDocument\r\n/titleblock { "},
      {"empty file", "", "\r\n%%EndDocument\r\n/titleblock { "},
  };
  // The default zvltitle is always defined first. The copied artwork follows it, so the artwork
  // can redefine zvltitle or leave the default in place.
  const std::string default_artwork =
      "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Custom Title) show } def\r\n"
      "%%BeginDocument: titlebox\r\n";
  for (const Case& c : cases) {
    // Each case rewrites the same file and resolves it again, so the header sees only that case's
    // content.
    set_artwork(tree_.write("titlebox.ps", c.content));
    EXPECT_NE(header().find(default_artwork + c.expected), std::string::npos) << c.name;
  }
}

// The artwork is resolved once, but its copy must appear in each header written, not only the
// first.
TEST_F(SendPsHeader, ArtworkIsCopiedIntoEveryJob) {
  set_artwork(tree_.write("art.ps", "% art\n"));
  for (int job = 0; job < 2; ++job) {
    EXPECT_NE(header().find("show } def\r\n%%BeginDocument: titlebox\r\n% art\r\n"
                            "%%EndDocument\r\n/titleblock { "),
              std::string::npos)
        << job;
  }
}

// The path is given in DOS form: a drive, backslashes and letter case unlike the names on disk
// ("ART\titlebox.ps" for Art/TitleBox.PS). The file must still be found and copied.
TEST_F(SendPsHeader, ArtworkPathIsADosPath) {
  tree_.write("Art/TitleBox.PS", "% found\n");
  std::string dos_path = "C:" + tree_.path() + "\\ART\\titlebox.ps";
  for (char& c : dos_path) {
    if (c == '/') c = '\\';
  }
  set_artwork(dos_path);
  EXPECT_NE(header().find("show } def\r\n%%BeginDocument: titlebox\r\n% found\r\n"
                          "%%EndDocument\r\n/titleblock { "),
            std::string::npos);
}

// In each case the prolog has the default zvltitle followed directly by titleblock, with no
// %%BeginDocument block.
TEST_F(SendPsHeader, MissingOrEmptyArtworkPathGivesTheDefaultOnly) {
  const std::string without_artwork =
      "(Custom Title) show } def\r\n/titleblock { 0 setgray";
  EXPECT_NE(header().find(without_artwork), std::string::npos);  // missing file

  set_artwork("");  // ZVLTITLE set to an empty value
  EXPECT_NE(header().find(without_artwork), std::string::npos);

  // A directory is not copied as artwork.
  set_artwork(tree_.make_dir("a-directory"));
  EXPECT_NE(header().find(without_artwork), std::string::npos);

  set_artwork("C:\\dev\\null");  // a device, not a regular file
  EXPECT_NE(header().find(without_artwork), std::string::npos);
  // The device case is also checked for the absence of the opening comment itself.
  EXPECT_EQ(header().find("%%BeginDocument"), std::string::npos);

  // A drive letter other than C: finds no file here, so only the default title is written.
  set_artwork("D:\\titlebox.ps");  // no such drive
  EXPECT_NE(header().find(without_artwork), std::string::npos);
}

}  // namespace
