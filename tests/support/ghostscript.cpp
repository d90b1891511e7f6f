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
  std::string s = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    s += c;
  }
  return s + ")";
}

}  // namespace

bool ghostscript_available() { return have_command("gs"); }

rendering render_text(const std::string& ps_path, sheet_layout layout) {
  temp_tree work;
  rendering r;
  const std::string log_path = work.at("gs.log");
  // Each page starts turned back by 90 degrees on a landscape sheet, so the
  // job's own turn leaves its text running along the device rows.
  const std::string turn =
      layout == sheet_layout::landscape
          ? " -c '<< /PageSize [792 612] /BeginPage {pop 0 612 translate -90 rotate} >> "
            "setpagedevice' -f"
          : "";
  r.status = run_shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" +
                       quoted(work.at("page-%05d.txt")) + turn + " " + quoted(ps_path) + " >" +
                       quoted(log_path) + " 2>&1").status;
  r.log = read_file(log_path);
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%05d.txt", page);
    if (!std::filesystem::exists(work.at(name))) break;
    r.pages.push_back(read_file(work.at(name)));
  }
  return r;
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
    driver += "/zorvel_test_before currentpagedevice /PageCount get def\n{ " + ps_string(path) +
              " run } stopped { (zorvel-test: error) = } { (zorvel-test: pages ) print "
              "currentpagedevice /PageCount get zorvel_test_before sub = } ifelse flush\n"
              "erasepage initgraphics\n";
  }
  write_file(tree.at("driver.ps"), driver);
  const std::string log = tree.at("gs.log");
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE --permit-file-read=" +
                        quoted(dir + "/") +
                        " -sDEVICE=pgmraw -r9 -sOutputFile=/dev/null " +
                        quoted(tree.at("driver.ps")) + " >" + quoted(log) + " 2>&1";
  EXPECT_EQ(run_shell(command).status, 0) << read_file(log);

  std::vector<int> pages;
  const std::string text = read_file(log);
  const std::string pages_tag = "zorvel-test: pages ";
  size_t at = 0;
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
