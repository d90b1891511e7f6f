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
// degrees) is read from a sheet turned the same way, 792 x 612 points.
enum class sheet_layout { portrait, landscape };

// Renders a PostScript file with the txtwrite device: one text per page.
rendering render_text(const std::string& ps_path,
                      sheet_layout layout = sheet_layout::portrait);

// Runs the job files (which lie under `dir`) one after another in one
// Ghostscript session, which rasterises every page they show at a low
// resolution, and gives the pages each job printed as the device counts them;
// -1 where a job stopped on a PostScript error (also reported as a failure).
std::vector<int> pages_per_job(const std::string& dir, const std::vector<std::string>& job_paths);

// Renders a PostScript file's first page to a PNG at the given resolution.
int render_png(const std::string& ps_path, const std::string& png_path, int dpi);

// Skips the current test when Ghostscript is missing, saying why.
#define REQUIRE_GHOSTSCRIPT()                                           \
  do {                                                                  \
    if (!ghostscript_available()) GTEST_SKIP() << "gs is not installed"; \
  } while (0)
