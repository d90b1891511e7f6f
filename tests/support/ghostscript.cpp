// Ghostscript helpers for tests.
#include "support/ghostscript.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

// A PostScript string literal of the text.
std::string ps_string(const std::string& text) {
  // Each parenthesis and backslash gets a backslash before it, so "a(b" gives "(a\(b)"; every
  // other byte is copied as it stands.
  std::string s = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    s += c;
  }
  return s + ")";
}

// The sheet's size in points, portrait.
struct sheet_points {
  int width, height;
};
// Only the two A4 layouts give A4; portrait and landscape both give Letter, 612 x 792 points.
sheet_points sheet_of(sheet_layout layout) {
  const bool a4 = layout == sheet_layout::a4_portrait || layout == sheet_layout::a4_landscape;
  return a4 ? sheet_points{595, 842} : sheet_points{612, 792};
}
bool is_landscape(sheet_layout layout) {
  return layout == sheet_layout::landscape || layout == sheet_layout::a4_landscape;
}

// Ghostscript's options that put the job on its sheet: the sheet's size, and
// for a landscape job the sheet turned under it, each page starting turned
// back by 90 degrees so that the job's own turn leaves its text running along
// the device rows.
std::string sheet_options(sheet_layout layout, bool turned) {
  const sheet_points sheet = sheet_of(layout);
  // A turned landscape sheet swaps the sizes, so Letter gives [792 612]; BeginPage pops the page
  // count it is handed, moves the origin up by the sheet's width (612) and turns by -90 degrees.
  // With `turned` false, every layout gets a portrait sheet of its paper.
  if (turned && is_landscape(layout)) {
    return " -c '<< /PageSize [" + std::to_string(sheet.height) + " " +
           std::to_string(sheet.width) + "] /BeginPage {pop 0 " + std::to_string(sheet.width) +
           " translate -90 rotate} >> setpagedevice' -f";
  }
  // The -f after the -c commands makes Ghostscript read the next operand as a file again.
  return " -c '<< /PageSize [" + std::to_string(sheet.width) + " " +
         std::to_string(sheet.height) + "] >> setpagedevice' -f";
}

// The value of the attribute `name` in an XML-like tag; empty when absent.
std::string attribute(const std::string& tag, const std::string& name) {
  // The leading space and the `="` make the key match only a whole attribute name, so asking for
  // "c" does not match the end of another name.
  const std::string key = " " + name + "=\"";
  size_t at = tag.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  // A character that is itself a quote is written as the entity.
  const size_t end = tag.find("\"", at);
  return end == std::string::npos ? "" : tag.substr(at, end - at);
}

}  // namespace

bool ghostscript_available() { return have_command("gs"); }

rendering render_text(const std::string& ps_path, sheet_layout layout) {
  temp_tree work;
  rendering r;
  const std::string log_path = work.at("gs.log");
  // Portrait passes no sheet options, so Ghostscript's own paper size applies; a4_portrait still
  // gets its A4 size through sheet_options.
  const std::string turn = layout == sheet_layout::portrait ? "" : sheet_options(layout, true);
  // The %05d pattern makes txtwrite write one file per page; stdout and stderr both go to the log,
  // and the status is that of the shell command.
  r.status = run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" +
                       quoted(work.at("page-%05d.txt")) + turn + " " + quoted(ps_path) + " >" +
                       quoted(log_path) + " 2>&1").status;
  r.log = read_file(log_path);
  // Pages are read from 1 up to the first missing number, so a run that wrote nothing gives no
  // pages.
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%05d.txt", page);
    if (!std::filesystem::exists(work.at(name))) break;
    r.pages.push_back(read_file(work.at(name)));
  }
  return r;
}

placed_text render_glyph_places(const std::string& ps_path, sheet_layout layout) {
  temp_tree work;
  placed_text r;
  const std::string log_path = work.at("gs.log");
  // At 720 dpi a device pixel is a tenth of a point, which is why the bbox values below are
  // divided by 10.
  r.status = run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -r720 -dTextFormat=0 "
                       "-sOutputFile=" + quoted(work.at("page-%05d.xml")) +
                       sheet_options(layout, true) + " " + quoted(ps_path) + " >" +
                       quoted(log_path) + " 2>&1").status;
  r.log = read_file(log_path);
  const sheet_points sheet = sheet_of(layout);
  // Device rows run down from the top edge of the (turned) sheet.
  const double height = is_landscape(layout) ? sheet.width : sheet.height;
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%05d.xml", page);
    if (!std::filesystem::exists(work.at(name))) break;
    const std::string text = read_file(work.at(name));
    std::vector<placed_span>& spans = r.pages.emplace_back();
    // Each tag is cut out from '<' to '>'; a tag without a four-number bbox is skipped, a span tag
    // opens a new span, and a char tag joins the latest span (one before any span is dropped).
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos;) {
      const size_t end = text.find('>', at);
      if (end == std::string::npos) break;
      const std::string tag = text.substr(at, end + 1 - at);
      at = end + 1;
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (std::sscanf(attribute(tag, "bbox").c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) {
        continue;
      }
      if (tag.rfind("<span ", 0) == 0) {
        placed_span& span = spans.emplace_back();
        // Rows count down from the top, so on a Letter portrait sheet a y0 of 6000 gives 792 - 600
        // = 192 points up from the bottom edge.
        span.y = height - y0 / 10;
        span.size = std::atof(attribute(tag, "size").c_str());
        span.font = attribute(tag, "font");
      } else if (tag.rfind("<char ", 0) == 0 && !spans.empty()) {
        spans.back().glyphs.push_back({x0 / 10, x1 / 10, attribute(tag, "c")});
      }
    }
  }
  return r;
}

// The bbox device prints one %%HiResBoundingBox line per page on stderr, which 2>&1 folds into the
// captured output.
std::vector<marks_box> render_marks_boxes(const std::string& ps_path, sheet_layout layout) {
  const shell_result r =
      run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox" + sheet_options(layout, false) +
                " " + quoted(ps_path) + " 2>&1");
  // A failing run is recorded as a test failure, but the boxes found are still returned.
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<marks_box> boxes;
  const std::string tag = "%%HiResBoundingBox: ";
  for (size_t at = 0; (at = r.out.find(tag, at)) != std::string::npos; at += tag.size()) {
    marks_box& box = boxes.emplace_back();
    // A box whose numbers cannot be read keeps its zeros.
    std::sscanf(r.out.c_str() + at + tag.size(), "%lf %lf %lf %lf", &box.left, &box.bottom,
                &box.right, &box.top);
  }
  return boxes;
}

unsigned char grey_page::at_point(double x, double y) const {
  // Points become pixels at dpi/72 a point; at 72 dpi on a 792-row page, (10, 20) gives column 10,
  // row 771. A point off the page reads as white.
  const int column = static_cast<int>(x * dpi / 72);
  const int row = height - 1 - static_cast<int>(y * dpi / 72);
  if (column < 0 || column >= width || row < 0 || row >= height) return 255;
  return pixels[static_cast<size_t>(row) * width + column];
}

grey_page render_grey(const std::string& ps_path, int dpi) {
  temp_tree work;
  const std::string pgm = work.at("page.pgm");
  grey_page page;
  const int status = run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 "
                               "-sDEVICE=pgmraw -r" + std::to_string(dpi) + " -sOutputFile=" +
                               quoted(pgm) + sheet_options(sheet_layout::portrait, false) + " " +
                               quoted(ps_path) + " >/dev/null 2>&1").status;
  // On failure the page stays empty, with width 0.
  if (status != 0) return page;
  // "P5", width, height, 255 (comment lines between them), one white-space
  // byte, then the rows.
  const std::string data = read_file(pgm);
  std::vector<std::string> fields;
  size_t at = 0;
  // Exactly four header fields are gathered, skipping white space and comment lines; each field
  // must be followed by a white-space byte.
  while (fields.size() < 4 && at < data.size()) {
    const char c = data[at];
    if (c == '#') {
      at = data.find('\n', at);
      if (at == std::string::npos) return page;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      ++at;
    } else {
      const size_t end = data.find_first_of(" \n\r\t", at);
      if (end == std::string::npos) return page;
      fields.push_back(data.substr(at, end - at));
      at = end;
    }
  }
  // Only raw 8-bit greys with a maximum of 255 are accepted.
  if (fields.size() != 4 || fields[0] != "P5" || fields[3] != "255") return page;
  const int width = std::atoi(fields[1].c_str());
  const int height = std::atoi(fields[2].c_str());
  // `at` stands on the single white-space byte after "255", so the rows begin one byte later.
  const size_t start = at + 1;
  const size_t size = static_cast<size_t>(width) * height;
  // A file shorter than width x height bytes after the header gives an empty page.
  if (data.size() < start + size) return page;
  page.width = width;
  page.height = height;
  page.dpi = dpi;
  page.pixels.assign(data.begin() + static_cast<long>(start),
                     data.begin() + static_cast<long>(start + size));
  return page;
}

int render_png(const std::string& ps_path, const std::string& png_path, int dpi) {
  return run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r" +
                   std::to_string(dpi) + " -sOutputFile=" + quoted(png_path) + " " +
                   quoted(ps_path) + " >/dev/null 2>&1").status;
}

std::vector<int> pages_per_job(const std::string& dir, const std::vector<std::string>& job_paths) {
  temp_tree tree;
  std::string driver;
  for (const std::string& path : job_paths) {
    // Each job runs inside `stopped`, so an error prints its error line instead of ending the
    // session; the page count is the device's PageCount after the job less the count before it,
    // and erasepage initgraphics resets the state for the next job.
    driver += "/zorvel_test_before currentpagedevice /PageCount get def\n{ " + ps_string(path) +
              " run } stopped { (zorvel-test: error) = } { (zorvel-test: pages ) print "
              "currentpagedevice /PageCount get zorvel_test_before sub = } ifelse flush\n"
              "erasepage initgraphics\n";
  }
  write_file(tree.at("driver.ps"), driver);
  const std::string log = tree.at("gs.log");
  // -dSAFER forbids reading files, so reading is allowed under `dir` alone; the raster at 9 dpi is
  // thrown away, since only the counts matter.
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE --permit-file-read=" +
                        quoted(dir + "/") +
                        " -sDEVICE=pgmraw -r9 -sOutputFile=/dev/null " +
                        quoted(tree.at("driver.ps")) + " >" + quoted(log) + " 2>&1";
  EXPECT_EQ(run_shell(command).status, 0) << read_file(log);

  std::vector<int> pages;
  const std::string text = read_file(log);
  const std::string pages_tag = "zorvel-test: pages ";
  size_t at = 0;
  // Only lines that end in a line feed are read; lines with neither marker are ignored, so the
  // counts follow job_paths in order.
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = text.substr(at, end - at);
    if (line.rfind(pages_tag, 0) == 0) {
      pages.push_back(std::stoi(line.substr(pages_tag.size())));
    } else if (line == "zorvel-test: error") {
      pages.push_back(-1);
      ADD_FAILURE() << text;
    }
  }
  return pages;
}
