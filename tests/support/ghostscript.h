// Ghostscript, the PostScript interpreter our tests print on: renders what we
// write and reports errors, page counts and the text on each page.
#pragma once

#include <string>
#include <vector>

// True when a `gs` command is on the PATH.
bool ghostscript_available();

struct rendering {
  int status = -1;                 // gs's exit status; 0 when everything rendered
  std::string log;                 // what gs printed (errors land here)
  std::vector<std::string> pages;  // text of each rendered page, as txtwrite extracts it
};

// How the sheet lies under the device. txtwrite reads text only along the
// device's rows, so a landscape job (which turns its coordinates by 90
// degrees) is read from a sheet turned the same way: 792 x 612 points for
// Letter, 842 x 595 for A4.
enum class sheet_layout { portrait, landscape, a4_portrait, a4_landscape };

// Renders a PostScript file with the txtwrite device: one text per page.
rendering render_text(const std::string& ps_path,
                      sheet_layout layout = sheet_layout::portrait);

// One glyph as txtwrite places it: its advance from x0 to x1 along the
// baseline, in points in the job's own coordinates (landscape ones for a
// landscape layout), and the character it stands for.
struct placed_glyph {
  double x0, x1;
  std::string c;
};
// One run of text drawn by one operator in one font: its baseline y, its size.
struct placed_span {
  double y = 0;
  double size = 0;
  std::string font;
  std::vector<placed_glyph> glyphs;
};
struct placed_text {
  int status = -1;
  std::string log;
  std::vector<std::vector<placed_span>> pages;  // the spans of each page, in drawing order
};

// Renders a PostScript file with txtwrite at 720 dpi and gives where every
// glyph stands, to a tenth of a point.
placed_text render_glyph_places(const std::string& ps_path, sheet_layout layout);

// The box of everything drawn on one page, in points on the sheet.
struct marks_box {
  double left = 0, bottom = 0, right = 0, top = 0;
};
// Renders a PostScript file on a portrait sheet of the layout's paper with
// the bbox device: the box that the marks of each page fill.
std::vector<marks_box> render_marks_boxes(const std::string& ps_path, sheet_layout layout);

// Runs the job files (which lie under `dir`) one after another in one
// Ghostscript session, which rasterises every page they show at a low
// resolution, and gives the pages each job printed as the device counts them;
// -1 where a job stopped on a PostScript error (also reported as a failure).
std::vector<int> pages_per_job(const std::string& dir, const std::vector<std::string>& job_paths);

// A page rendered in grey: one byte a pixel, 0 black to 255 white, rows from
// the sheet's top edge down.
struct grey_page {
  int width = 0, height = 0;
  int dpi = 0;
  std::vector<unsigned char> pixels;
  // The pixel that holds the point (x, y), in points from the sheet's lower
  // left corner.
  unsigned char at_point(double x, double y) const;
};

// Renders a PostScript file's first page in grey on a Letter portrait sheet
// at the given resolution; empty (width 0) when it fails.
grey_page render_grey(const std::string& ps_path, int dpi);

// Renders a PostScript file's first page to a PNG at the given resolution.
int render_png(const std::string& ps_path, const std::string& png_path, int dpi);

// Skips the current test when Ghostscript is missing, saying why.
#define REQUIRE_GHOSTSCRIPT()                                           \
  do {                                                                  \
    if (!ghostscript_available()) GTEST_SKIP() << "gs is not installed"; \
  } while (0)
