// The page total in the title block ("Page n of N") against what a PostScript
// interpreter prints: for sources at and around the page boundaries of many
// font sizes, in both orientations, the total written into each job is the
// number of pages Ghostscript renders for that job.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

std::string lines(unsigned count, std::string_view line = "x\n") {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += line;
  return text;
}

// A source built around a page of `per_page` lines, and the pages it takes
// with form feeds honoured and with them dropped (-K).
struct source_case {
  const char* name;
  std::string (*make)(unsigned per_page);
  unsigned pages;
  unsigned pages_without_form_feeds;
  unsigned pages_at_one_line_per_page = 0;  // both counts when a page holds one line, if other
};

const source_case sources[] = {
    {"one line short of a page", [](unsigned n) { return lines(n - 1); }, 1, 1},
    {"a full page, last line unended", [](unsigned n) { return lines(n - 1) + "x"; }, 1, 1},
    // The line end that completes a page begins no page when nothing follows.
    {"a full page", [](unsigned n) { return lines(n); }, 1, 1},
    {"a full page and an unended line", [](unsigned n) { return lines(n) + "x"; }, 2, 2},
    // With one line to a page, this is one full page and nothing after it.
    {"one line short of two pages", [](unsigned n) { return lines(2 * n - 1); }, 2, 2, 1},
    {"two full pages", [](unsigned n) { return lines(2 * n); }, 2, 2},
    {"a full page of CR LF lines", [](unsigned n) { return lines(n, "x\r\n"); }, 1, 1},
    {"a full page of bare CR lines", [](unsigned n) { return lines(n, "x\r"); }, 1, 1},
    {"form feed after a full page", [](unsigned n) { return lines(n) + "\fy"; }, 2, 2},
    {"form feed after a full page of CR lines",
     [](unsigned n) { return lines(n, "x\r") + "\fy"; }, 2, 2},
    {"two form feeds after a full page", [](unsigned n) { return lines(n) + "\f\fy"; }, 3, 2},
    {"form feed ending the last line of a page",
     [](unsigned n) { return lines(n - 1) + "x\fy"; }, 2, 1},
    {"form feed first, then a full page", [](unsigned n) {
       std::string source = "\f";
       return source.append(lines(n));
     }, 2, 1},
    // The second one begins a page and ends it: one empty page.
    {"form feeds only", [](unsigned) { return std::string("\f\f"); }, 2, 1},
    {"a form feed after a full page, and nothing after it",
     [](unsigned n) { return lines(n) + "\f"; }, 1, 1},
    {"a form feed ending the text", [](unsigned n) { return lines(n - 1) + "x\f"; }, 1, 1},
};

// A font size, an orientation, and how many lines the body sets on a page
// there (the first line, then every step that stays above the bottom edge).
struct size_case {
  bool portrait;
  unsigned fontsize;
  unsigned per_page;
};

const size_case sizes[] = {
    {true, 5, 128},   {true, 10, 64},   {true, 15, 43},  {true, 34, 19},  {true, 38, 17},
    {true, 72, 9},    {true, 108, 6},   {true, 130, 5},  {true, 163, 4},  {true, 218, 3},
    {true, 323, 2},   {true, 330, 2},   {true, 331, 1},  {true, 700, 1},  {true, 766, 1},
    {false, 10, 44},  {false, 37, 12},  {false, 74, 6},  {false, 149, 3}, {false, 222, 2},
    {false, 226, 2},  {false, 227, 1},  {false, 539, 1},
};

std::string describe(const size_case& size, bool kill_formfeeds, const source_case& source) {
  return std::to_string(size.fontsize) + " pt " + (size.portrait ? "portrait" : "landscape") +
         (kill_formfeeds ? ", -K" : "") + ": " + source.name;
}

// The page total a job's title block shows; 0 when there is none.
unsigned page_total_of(const std::string& job) {
  const std::string prefix = "cpage str cvs show( of ";
  size_t at = job.find(prefix);
  if (at == std::string::npos) return 0;
  return static_cast<unsigned>(std::stoul(job.substr(at + prefix.size())));
}

// Prints every source at one size in one run, then every job on Ghostscript.
void check_size(const size_case& size, bool kill_formfeeds) {
  temp_tree tree;
  const size_t count = std::size(sources);
  for (size_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02zu.txt", i);
    tree.write(name, sources[i].make(size.per_page));
  }
  std::vector<std::string> args = {"-Dout.ps", "-S" + std::to_string(size.fontsize)};
  if (!size.portrait) args.push_back("-L");
  if (kill_formfeeds) args.push_back("-K");
  args.push_back("*.txt");
  program_result r = run_program(args, {.cwd = tree.path()});
  ASSERT_EQ(r.status, 0) << r.out;

  std::vector<std::string> jobs = split_jobs(read_file(tree.at("out.ps")));
  ASSERT_EQ(jobs.size(), count);
  std::vector<std::string> job_paths;
  for (size_t i = 0; i < count; ++i) {
    job_paths.push_back(tree.at("job" + std::to_string(i) + ".ps"));
    write_file(job_paths.back(), jobs[i]);
  }
  std::vector<int> printed = pages_per_job(tree.path(), job_paths);
  ASSERT_EQ(printed.size(), count);
  for (size_t i = 0; i < count; ++i) {
    const source_case& source = sources[i];
    const std::string what = describe(size, kill_formfeeds, source);
    const unsigned total = page_total_of(jobs[i]);
    unsigned expected = kill_formfeeds ? source.pages_without_form_feeds : source.pages;
    if (size.per_page == 1 && source.pages_at_one_line_per_page != 0) {
      expected = source.pages_at_one_line_per_page;
    }
    EXPECT_EQ(total, expected) << what;
    EXPECT_EQ(printed[i], static_cast<int>(total)) << what;
  }
}

TEST(PageTotal, EqualsThePagesPrintedAtEverySize) {
  REQUIRE_GHOSTSCRIPT();
  for (const size_case& size : sizes) {
    SCOPED_TRACE(std::to_string(size.fontsize) + (size.portrait ? " pt portrait" : " pt landscape"));
    check_size(size, false);
  }
}

TEST(PageTotal, EqualsThePagesPrintedWithFormFeedsDropped) {
  REQUIRE_GHOSTSCRIPT();
  const size_case some[] = {{true, 10, 64}, {true, 15, 43}, {false, 37, 12}, {true, 700, 1}};
  for (const size_case& size : some) {
    SCOPED_TRACE(std::to_string(size.fontsize) + (size.portrait ? " pt portrait" : " pt landscape"));
    check_size(size, true);
  }
}

std::string repeated(unsigned count, const std::string& piece) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(PageTotal, CountsTheLinesThatWrappingAdds) {
  REQUIRE_GHOSTSCRIPT();
  // With -W a Letter portrait line holds 83 columns at 10 points and 103 at
  // 8, a landscape line 119 at 10; a page holds 64, 80 and 44 lines.
  struct wrap_case {
    const char* name;
    std::string text;
    unsigned pages;
  };
  struct layout_case {
    bool portrait;
    unsigned fontsize;
    std::vector<wrap_case> sources;
  };
  const layout_case layouts[] = {
      {true, 10,
       {
           {"64 lines that fit", repeated(64, std::string(83, 'x') + "\n"), 1},
           {"64 lines that wrap once", repeated(64, std::string(90, 'x') + "\n"), 2},
           {"32 lines of tabs that wrap", repeated(32, repeated(11, "\t") + "ab\n"), 1},
           {"33 lines of tabs that wrap", repeated(33, repeated(11, "\t") + "ab\n"), 2},
           {"83 two-byte letters a line", repeated(64, repeated(83, "\xC3\xA9") + "\n"), 1},
           {"84 two-byte letters a line", repeated(64, repeated(84, "\xC3\xA9") + "\n"), 2},
           {"84 box-drawing characters a line", repeated(64, repeated(84, "\xE2\x94\x80") + "\n"), 2},
           {"one line of 10,000 columns", std::string(10000, 'x'), 2},
           {"wraps around a form feed", std::string(100, 'x') + "\f" + std::string(100, 'y'), 2},
       }},
      {true, 8,
       {
           {"40 lines of 200 columns", repeated(40, std::string(200, 'x') + "\n"), 1},
           {"41 lines of 200 columns", repeated(41, std::string(200, 'x') + "\n"), 2},
       }},
      {false, 10,
       {
           {"44 lines of 120 columns", repeated(44, std::string(120, 'x') + "\n"), 2},
           {"22 lines of 240 columns", repeated(22, std::string(240, 'x') + "\n"), 2},
           {"14 lines of 240 columns", repeated(14, std::string(240, 'x') + "\n"), 1},
       }},
  };
  for (const layout_case& layout : layouts) {
    temp_tree tree;
    const size_t count = layout.sources.size();
    for (size_t i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%02zu.txt", i);
      tree.write(name, layout.sources[i].text);
    }
    std::vector<std::string> args = {"-Dout.ps", "-W", "-Cutf8",
                                      "-S" + std::to_string(layout.fontsize)};
    if (!layout.portrait) args.push_back("-L");
    args.push_back("*.txt");
    program_result r = run_program(args, {.cwd = tree.path()});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> jobs = split_jobs(read_file(tree.at("out.ps")));
    ASSERT_EQ(jobs.size(), count);
    std::vector<std::string> job_paths;
    for (size_t i = 0; i < count; ++i) {
      job_paths.push_back(tree.at("job" + std::to_string(i) + ".ps"));
      write_file(job_paths.back(), jobs[i]);
    }
    const std::vector<int> printed = pages_per_job(tree.path(), job_paths);
    ASSERT_EQ(printed.size(), count);
    for (size_t i = 0; i < count; ++i) {
      const std::string what = std::to_string(layout.fontsize) +
                               (layout.portrait ? " pt portrait: " : " pt landscape: ") +
                               layout.sources[i].name;
      EXPECT_EQ(page_total_of(jobs[i]), layout.sources[i].pages) << what;
      EXPECT_EQ(printed[i], static_cast<int>(layout.sources[i].pages)) << what;
    }
  }
}

}  // namespace
