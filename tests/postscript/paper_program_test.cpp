// Paper sizes, as the built program meets them: the size libpaper gives
// (PAPERSIZE, then the file PAPERCONF names, standing in for /etc/papersize)
// chooses the layout; A4 gets its own, every other size and none the Letter
// layout, byte for byte. On Ghostscript an A4 job fills A4 sheets with the
// margins Letter has, and its page total is the pages printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

// The two header lines an A4 job carries, in this order; 595 by 842 points is the A4 sheet. The A4
// test counts them glued between %%Pages and %%EndComments, so any change in order or line ends
// breaks the match.
constexpr const char* a4_comments =
    "%%BoundingBox: 0 0 595 842\r\n%%DocumentMedia: A4 595 842 0 () ()\r\n";

// 150 numbered lines.
std::string numbered_lines(unsigned count = 150) {
  std::string text;
  for (unsigned n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\n";
  return text;
}

// Runs the program on `file` with the jobs on standard output.
program_result print_to_stdout(const std::vector<std::string>& switches, const std::string& file,
                               const program_setup& setup) {
  std::vector<std::string> args = {"-D-"};
  args.insert(args.end(), switches.begin(), switches.end());
  // The case's switches sit between -D- and "--", so every switch comes before the file name.
  args.insert(args.end(), {"--", file});
  return run_program(args, setup);
}

// At the default size 150 lines fill 3 A4 portrait pages (69, 69, 12) and 4 landscape ones (42,
// 42, 42, 24), which is where the expected %%Pages counts come from.
TEST(PaperSize, A4FromPapersizeOrTheConfigurationFile) {
  temp_tree tree;
  const std::string file = tree.write("notes.txt", numbered_lines());
  // `unset` removes a variable from the child's environment; the file cases need it because a
  // PAPERSIZE inherited from the test's own shell would win over PAPERCONF.
  struct Case { const char* name; program_setup setup; };
  const Case cases[] = {
      {"PAPERSIZE=a4", {.env = {{"PAPERSIZE", "a4"}}}},
      {"PAPERSIZE=A4", {.env = {{"PAPERSIZE", "A4"}}}},
      // PAPERSIZE holds over the file.
      {"PAPERSIZE=a4 over a letter file",
       {.env = {{"PAPERSIZE", "a4"}, {"PAPERCONF", tree.write("letter", "letter\n")}}}},
      {"the file says a4",
       {.env = {{"PAPERCONF", tree.write("a4", "# this host\na4\n")}}, .unset = {"PAPERSIZE"}}},
  };
  for (const Case& c : cases) {
    for (bool portrait : {true, false}) {
      const program_result r =
          print_to_stdout(portrait ? std::vector<std::string>{} : std::vector<std::string>{"-L"},
                          file, c.setup);
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_EQ(r.err, "") << c.name;
      // Counting the whole run as exactly one match checks both that the A4 comments appear once
      // and that they sit right after %%Pages.
      EXPECT_EQ(count_of(r.out, "%%Pages: " + std::string(portrait ? "3" : "4") + "\r\n" +
                                    a4_comments + "%%EndComments\r\n"),
                1u)
          << c.name;
      // The A4 frame is the Letter frame grown by the sheet difference: 576 - 559 = 17 = 612 - 595
      // across, 817 - 767 = 50 = 842 - 792 up; landscape swaps the two (807 - 757 = 50, 600 - 583
      // = 17) and turns about the A4 width, 595.
      EXPECT_EQ(count_of(r.out, portrait ? "0  0  moveto 559 817 box clip"
                                         : "595 0 translate 90 rotate 0  0  moveto 807 583 box clip"),
                1u)
          << c.name;
    }
  }
}

TEST(PaperSize, EveryOtherSizeKeepsTheLetterBytes) {
  temp_tree tree;
  const std::string file = tree.write("notes.txt", numbered_lines());
  const std::vector<std::vector<std::string>> switch_sets = {{}, {"-L"}, {"-Q"}, {"-L", "-Q"}};
  struct Case { const char* name; program_setup setup; };
  const Case cases[] = {
      {"PAPERSIZE=Letter", {.env = {{"PAPERSIZE", "Letter"}}}},
      {"PAPERSIZE=legal", {.env = {{"PAPERSIZE", "legal"}}}},
      {"PAPERSIZE=a5", {.env = {{"PAPERSIZE", "a5"}}}},
      // Unknown and empty names fall back to Letter without a word.
      {"PAPERSIZE=b5x", {.env = {{"PAPERSIZE", "b5x"}}}},
      {"PAPERSIZE=''", {.env = {{"PAPERSIZE", ""}}}},
      {"PAPERSIZE='a4 '", {.env = {{"PAPERSIZE", "a4 "}}}},
      // Nothing set: no variable and no configuration file.
      {"unset, no file",
       {.env = {{"PAPERCONF", tree.at("no-such-papersize")}}, .unset = {"PAPERSIZE"}}},
      {"unset, the file says letter",
       {.env = {{"PAPERCONF", tree.write("letter", "letter\n")}}, .unset = {"PAPERSIZE"}}},
      {"unset, the file names an unknown size",
       {.env = {{"PAPERCONF", tree.write("odd", "octavo\n")}}, .unset = {"PAPERSIZE"}}},
  };
  for (const std::vector<std::string>& switches : switch_sets) {
    // One Letter reference per switch set; every case below must reproduce it byte for byte.
    const program_result letter = print_to_stdout(switches, file, {.env = {{"PAPERSIZE", "letter"}}});
    ASSERT_EQ(letter.status, 0);
    // Landscape is recognised only by -L as the first switch, which holds for each set listed.
    const bool portrait = switches.empty() || switches[0] != "-L";
    // The Letter layout, as it has always been printed.
    EXPECT_EQ(count_of(letter.out, "%%Creator: ZORVEL 2.2\r\n%%Pages: "), 1u);
    EXPECT_EQ(count_of(letter.out, "%%BoundingBox"), 0u);
    EXPECT_EQ(count_of(letter.out, "%%DocumentMedia"), 0u);
    // Landscape Letter turns about 8.5 in, the Letter width, where A4 uses 595.
    EXPECT_EQ(count_of(letter.out, portrait ? "/Pagesetup { 0  0  moveto 576 767 box clip newpath"
                                            : "/Pagesetup { 8.5 in 0 translate 90 rotate "
                                              "0  0  moveto 757 600 box clip newpath"),
              1u);
    for (const Case& c : cases) {
      const program_result r = print_to_stdout(switches, file, c.setup);
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_EQ(r.err, "") << c.name;
      // Equal output and an empty error stream show the fallback to Letter is silent.
      EXPECT_EQ(r.out, letter.out) << c.name;
    }
  }
}

// The limits differ by orientation: 816 in portrait, 522 in landscape; one point more exits with
// 255 and the CR LF message.
TEST(PaperSize, FontSizesRangeUpToTheTopOfTheA4Frame) {
  temp_tree tree;
  const std::string file = tree.write("a.txt", "a\n");
  struct Case { std::vector<std::string> switches; int status; const char* err; };
  const Case cases[] = {
      {{"-S816"}, 0, ""},
      {{"-S817"}, 255, "Font size 817 out of range (1-816)\r\n"},
      {{"-L", "-S522"}, 0, ""},
      {{"-L", "-S523"}, 255, "Font size 523 out of range (1-522)\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"-D" + tree.at("out.ps"), "--", file});
    const program_result r = run_program(args, {.env = {{"PAPERSIZE", "a4"}}});
    // The last switch, the -S one, names the case.
    EXPECT_EQ(r.status, c.status) << c.switches.back();
    EXPECT_EQ(r.out, c.err) << c.switches.back();
  }
}

// The pages of a job as ps2pdf makes them on a host set up for A4: each page's
// media box and turn.
struct pdf_page {
  // The text from "/MediaBox [" through the next "]".
  std::string media_box;
  // Stays -1 when no /Rotate follows the media box.
  int rotate = -1;
};
std::vector<pdf_page> pdf_pages(const std::string& ps_path, const std::string& pdf_path) {
  // ps2pdf runs under PAPERSIZE=a4 so the host default is A4; a non-zero status is recorded but
  // the PDF is still read.
  const shell_result r = run_shell("PAPERSIZE=a4 ps2pdf " + quoted(ps_path) + " " + quoted(pdf_path));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string pdf = read_file(pdf_path);
  std::vector<pdf_page> pages;
  // Each /MediaBox found is taken as one page; stepping `at` by one moves the search past it.
  for (size_t at = 0; (at = pdf.find("/MediaBox [", at)) != std::string::npos; ++at) {
    pdf_page& page = pages.emplace_back();
    page.media_box = pdf.substr(at, pdf.find(']', at) + 1 - at);
    const size_t rotate = pdf.find("/Rotate ", at);
    // Eight is the length of "/Rotate "; atoi reads the number after it, and the first /Rotate
    // after the media box is taken.
    if (rotate != std::string::npos) page.rotate = std::atoi(pdf.c_str() + rotate + 8);
  }
  return pages;
}

// Portrait gives 3 pages at rotation 0, landscape 4 at 90, and every page must keep the A4 media
// box.
TEST(PaperSize, A4PagesPrintOnA4SheetsTurnedForLandscape) {
  REQUIRE_GHOSTSCRIPT();
  if (!have_command("ps2pdf")) GTEST_SKIP() << "ps2pdf is not installed";
  temp_tree tree;
  const std::string file = tree.write("notes.txt", numbered_lines());
  struct Case { std::vector<std::string> switches; size_t pages; int rotate; };
  const Case cases[] = {
      {{}, 3, 0},
      {{"-L"}, 4, 90},
  };
  for (const Case& c : cases) {
    const program_result r = print_to_stdout(c.switches, file, {.env = {{"PAPERSIZE", "a4"}}});
    ASSERT_EQ(r.status, 0);
    const std::vector<pdf_page> pages =
        pdf_pages(tree.write("job.ps", r.out), tree.at("job.pdf"));
    ASSERT_EQ(pages.size(), c.pages);
    for (const pdf_page& page : pages) {
      EXPECT_EQ(page.media_box, "/MediaBox [0 0 595 842]");
      EXPECT_EQ(page.rotate, c.rotate);
    }
  }
}

TEST(PaperSize, A4KeepsTheMarginsOfLetter) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string file = tree.write("notes.txt", numbered_lines());
  for (bool portrait : {true, false}) {
    const std::vector<std::string> switches =
        portrait ? std::vector<std::string>{} : std::vector<std::string>{"-L"};
    const program_result letter = print_to_stdout(switches, file, {.env = {{"PAPERSIZE", "letter"}}});
    const program_result a4 = print_to_stdout(switches, file, {.env = {{"PAPERSIZE", "a4"}}});
    // Letter output is rendered on a Letter portrait sheet and A4 output on an A4 portrait one,
    // each in both orientations.
    const std::vector<marks_box> on_letter =
        render_marks_boxes(tree.write("letter.ps", letter.out), sheet_layout::portrait);
    const std::vector<marks_box> on_a4 =
        render_marks_boxes(tree.write("a4.ps", a4.out), sheet_layout::a4_portrait);
    ASSERT_FALSE(on_letter.empty());
    ASSERT_FALSE(on_a4.empty());
    for (const marks_box& box : on_a4) {
      // The first Letter page is the reference for every A4 page.
      const marks_box& l = on_letter[0];
      SCOPED_TRACE(portrait ? "portrait" : "landscape");
      // Everything drawn lies on the sheet, at Letter's distances from its edges.
      EXPECT_NEAR(box.left, l.left, 0.05);
      EXPECT_NEAR(box.bottom, l.bottom, 0.05);
      // Right and top margins are measured from each sheet's own edge: 612 by 792 for Letter, 595
      // by 842 for A4, within 0.05 points.
      EXPECT_NEAR(595 - box.right, 612 - l.right, 0.05);
      EXPECT_NEAR(842 - box.top, 792 - l.top, 0.05);
      EXPECT_GT(box.left, 0);
      EXPECT_GT(box.bottom, 0);
      EXPECT_LT(box.right, 595);
      EXPECT_LT(box.top, 842);
    }
  }
}

TEST(PaperSize, A4LinesPerPageAndPageTotalsAreWhatGhostscriptPrints) {
  REQUIRE_GHOSTSCRIPT();
  // Lines the A4 frame holds at a size; the source has two pages and a line.
  struct Case { std::vector<std::string> switches; unsigned per_page; sheet_layout layout; };
  const Case cases[] = {
      {{}, 69, sheet_layout::a4_portrait},
      {{"-S5"}, 138, sheet_layout::a4_portrait},
      {{"-S15"}, 46, sheet_layout::a4_portrait},
      {{"-L"}, 42, sheet_layout::a4_landscape},
      {{"-L", "-S37"}, 11, sheet_layout::a4_landscape},
  };
  temp_tree tree;
  for (const Case& c : cases) {
    const std::string what = c.switches.empty() ? "10 pt portrait" : c.switches.back();
    // One line over two full pages forces exactly 3 pages; at 69 lines a page that is 139 lines: 1
    // to 69, 70 to 138 and 139 alone.
    const unsigned lines = 2 * c.per_page + 1;
    const std::string file = tree.write("lines.txt", numbered_lines(lines));
    const program_result r = print_to_stdout(c.switches, file, {.env = {{"PAPERSIZE", "a4"}}});
    ASSERT_EQ(r.status, 0) << what;
    EXPECT_EQ(count_of(r.out, "%%Pages: 3\r\n"), 1u) << what;
    // The title block's total must agree with the %%Pages comment.
    EXPECT_EQ(count_of(r.out, "cpage str cvs show( of 3) show"), 1u) << what;

    const std::string job = tree.write("job.ps", r.out);
    // Ghostscript's own page count for the job must also be 3.
    EXPECT_EQ(pages_per_job(tree.path(), {job}), std::vector<int>{3}) << what;
    // Each page shows its lines: the first and last of the page, in order.
    const rendering printed = render_text(job, c.layout);
    EXPECT_EQ(printed.status, 0) << what << printed.log;
    ASSERT_EQ(printed.pages.size(), 3u) << what;
    for (unsigned page = 0; page < 3; ++page) {
      const unsigned first = page * c.per_page + 1;
      // min clips the last page: for 69 a page, page 3 starts at 139 and min(139, 207) gives 139.
      const unsigned last = std::min(lines, first + c.per_page - 1);
      const std::string& text = printed.pages[page];
      const size_t first_at = text.find("line " + std::to_string(first) + "\r\n");
      const size_t last_at = text.find("line " + std::to_string(last) + "\r\n");
      EXPECT_NE(first_at, std::string::npos) << what << " page " << page + 1;
      EXPECT_NE(last_at, std::string::npos) << what << " page " << page + 1;
      EXPECT_LE(first_at, last_at) << what << " page " << page + 1;
      // The line after `last` must be missing, so the page stops where the frame count says it
      // does.
      EXPECT_EQ(text.find("line " + std::to_string(last + 1) + "\r\n"), std::string::npos)
          << what << " page " << page + 1;
      EXPECT_NE(text.find("Page " + std::to_string(page + 1) + " of 3"), std::string::npos)
          << what;
    }
  }
}

}  // namespace
