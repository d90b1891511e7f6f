// What the built program writes, printed on Ghostscript: every job renders
// without error, the pages rendered are the pages the body broke, and the
// text on each page is the source's text, in order, tabs expanded, with the
// title-block texts exactly as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// One run of the program with its jobs written to standard output.
struct printed_run {
  program_result result;
  std::vector<std::string> jobs;  // each job's bytes, its 0x04 included
};

printed_run print(const std::vector<std::string>& args, const program_setup& setup = {}) {
  std::vector<std::string> all = {"-D-"};
  all.insert(all.end(), args.begin(), args.end());
  printed_run run{run_program(all, setup), {}};
  const std::string& out = run.result.out;
  for (size_t start = 0; start < out.size();) {
    size_t end = out.find('\x04', start);
    end = end == std::string::npos ? out.size() : end + 1;
    run.jobs.push_back(out.substr(start, end - start));
    start = end;
  }
  return run;
}

// Renders one job alone, as a printer that takes it as one job would.
rendering render_job(const std::string& job, sheet_layout layout = sheet_layout::portrait) {
  temp_tree work;
  return render_text(work.write("job.ps", job), layout);
}

// The pages a job's body begins, each with its page comment and page number,
// numbered from 1 in order; -1 when the comments are not that sequence or a
// page is not ended by exactly one showpage.
int pages_broken(const std::string& job) {
  int pages = 0;
  for (size_t at = 0;; ++pages) {
    const std::string n = std::to_string(pages + 1);
    const std::string begin = "\r\n%%Page: " + n + " " + n + "\r\n" + std::to_string(pages) +
                              " /cpage exch def Pagesetup\r\n(";
    at = job.find(begin, at);
    if (at == std::string::npos) break;
    ++at;
  }
  if (count_of(job, "%%Page: ") != static_cast<size_t>(pages)) return -1;
  if (count_of(job, "showpage\r\n") != static_cast<size_t>(pages)) return -1;
  return pages;
}

// The lines of a page's text, without leading blanks, line-end bytes or
// trailing blanks; lines with no text left out.
std::vector<std::string> text_lines(const std::string& page) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string::npos) end = page.size();
    std::string line = page.substr(start, end - start);
    start = end + 1;
    size_t first = line.find_first_not_of(" \r");
    size_t last = line.find_last_not_of(" \r");
    if (first != std::string::npos) lines.push_back(line.substr(first, last + 1 - first));
  }
  return lines;
}

bool shows(const std::string& page, const std::string& text) {
  return page.find(text) != std::string::npos;
}

// 150 lines, the first three with tabs and the bytes that need escaping.
std::string numbered_source() {
  std::string source = "first\tline\na(b)\tc\nback\\slash\tx\n";
  for (int n = 4; n <= 150; ++n) source += "line " + std::to_string(n) + "\n";
  return source;
}
// The same lines as they print.
std::vector<std::string> numbered_lines() {
  std::vector<std::string> lines = {"first   line", "a(b)    c", "back\\slash      x"};
  for (int n = 4; n <= 150; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

TEST(PrintedJob, EachSourceLineShowsOnItsPageInOrder) {
  REQUIRE_GHOSTSCRIPT();
  struct Case { const char* name; std::vector<std::string> switches; sheet_layout layout; size_t lines_per_page; int pages; };
  const Case cases[] = {
      {"portrait", {}, sheet_layout::portrait, 64, 3},
      {"landscape", {"-L"}, sheet_layout::landscape, 44, 4},
  };
  temp_tree tree;
  const std::string file = tree.write("numbered.txt", numbered_source());
  const std::vector<std::string> expected = numbered_lines();
  for (const Case& c : cases) {
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"--", file});
    printed_run run = print(args);
    ASSERT_EQ(run.result.status, 0) << c.name;
    ASSERT_EQ(run.jobs.size(), 1u) << c.name;
    rendering r = render_job(run.jobs[0], c.layout);
    EXPECT_EQ(r.status, 0) << c.name << r.log;
    ASSERT_EQ(static_cast<int>(r.pages.size()), c.pages) << c.name;
    EXPECT_EQ(pages_broken(run.jobs[0]), c.pages) << c.name;

    for (size_t page = 0; page < r.pages.size(); ++page) {
      std::vector<std::string> printed = text_lines(r.pages[page]);
      size_t first = page * c.lines_per_page;
      size_t count = std::min(c.lines_per_page, expected.size() - first);
      ASSERT_GE(printed.size(), count) << c.name << " page " << page + 1;
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(printed[i], expected[first + i]) << c.name << " page " << page + 1;
      }
      EXPECT_TRUE(shows(r.pages[page], "Page " + std::to_string(page + 1) + " of ")) << c.name;
    }
  }
}

TEST(PrintedJob, RendersWithoutErrorAndBreaksPagesAsWritten) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // Tabs, form feeds (one absorbed after a full page), a long line of escaped
  // bytes, bare carriage returns and bytes above 0x7F.
  std::string source = "tab\there\f\fafter two form feeds\n";
  for (int i = 0; i < 70; ++i) source += "line\r\n";
  source += '\f';
  source += std::string(300, '(') + std::string(300, '\\') + "\n";
  source += "cr\rcr\r\r\nhigh \xe9\xff\x80 bytes\n";
  const std::string file = tree.write("mixed.txt", source);
  const std::string artwork = tree.write(
      "titlebox.ps", "/zvltitle { 0 0 moveto 20 circle stroke 140 12 moveto "
                     "/Helvetica findfont 8 scalefont setfont (Acme Works) right show } def\n");

  struct Case { std::vector<std::string> switches; sheet_layout layout; };
  const Case cases[] = {
      {{}, sheet_layout::portrait},
      {{"-L"}, sheet_layout::landscape},
      {{"-Q"}, sheet_layout::portrait},
      {{"-L", "-Q"}, sheet_layout::landscape},
      {{"-K"}, sheet_layout::portrait},
      {{"-E1"}, sheet_layout::portrait},
      {{"-E39"}, sheet_layout::portrait},
      {{"-S1"}, sheet_layout::portrait},
      {{"-S5"}, sheet_layout::portrait},
      {{"-S15"}, sheet_layout::portrait},
      {{"-S766"}, sheet_layout::portrait},
      {{"-L", "-S539"}, sheet_layout::landscape},
      {{"-FTimes-Roman", "-S12"}, sheet_layout::portrait},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& s : c.switches) name += s + " ";
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"--", file});
    printed_run run = print(args, {.env = {{"ZVLTITLE", artwork}}});
    ASSERT_EQ(run.result.status, 0) << name;
    ASSERT_EQ(run.jobs.size(), 1u) << name;
    rendering r = render_job(run.jobs[0], c.layout);
    EXPECT_EQ(r.status, 0) << name << r.log;
    EXPECT_EQ(r.log.find("Error"), std::string::npos) << name << r.log;
    EXPECT_EQ(static_cast<int>(r.pages.size()), pages_broken(run.jobs[0])) << name;
    for (const std::string& page : r.pages) {
      EXPECT_TRUE(shows(page, "Acme Works")) << name;
      EXPECT_FALSE(shows(page, "Custom Title")) << name;
    }
  }
}

TEST(PrintedJob, FormFeedsAndFullPagesGiveTheExpectedPages) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  std::string full_page;
  for (int i = 0; i < 64; ++i) full_page += "x\n";
  struct Case { const char* name; std::string source; int pages; };
  const Case cases[] = {
      {"empty file", "", 1},
      {"a full page and a form feed", full_page + "\fnext", 2},
      {"a full page and two form feeds", full_page + "\f\fnext", 3},
      {"form feed first", "\fnext", 2},
      {"two form feeds in a text", "a\f\fb", 3},
      // A page is begun only by a byte after the break: no empty last page.
      {"a full page alone", full_page, 1},
      {"a full page and an absorbed form feed", full_page + "\f", 1},
      {"a text that ends with a form feed", "a\f", 1},
      {"a text that ends with two form feeds", "a\f\f", 2},
      {"a form feed alone", "\f", 1},
  };
  for (const Case& c : cases) {
    printed_run run = print({"--", tree.write("ff.txt", c.source)});
    ASSERT_EQ(run.jobs.size(), 1u) << c.name;
    rendering r = render_job(run.jobs[0]);
    EXPECT_EQ(r.status, 0) << c.name << r.log;
    EXPECT_EQ(static_cast<int>(r.pages.size()), c.pages) << c.name;
    EXPECT_EQ(pages_broken(run.jobs[0]), c.pages) << c.name;
  }
}

TEST(PrintedJob, TitleBlockTextsPrintExactlyAsTyped) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // The name reaches the title (as it stands) and the FILE item (upper-cased).
  tree.write("q\\)r((.txt", "body (text\n");
  const std::string dir = shown_path_of(tree.path());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"switches and the file name",
       {"-M) showpage (\\", "-N\\)(", "q*"},
       {"FILE: " + dir + "\\Q\\)R((.TXT", "q\\)r((.txt", ") showpage (\\", "Doc #: \\)(",
        "Logname: ((\\", "body (text"}},
      {"title switch", {"-T((\\x))) (", "q*"}, {"((\\x))) ("}},
  };
  for (const Case& c : cases) {
    printed_run run = print(c.args, {.env = {{"LOGNAME", "((\\"}}, .cwd = tree.path()});
    ASSERT_EQ(run.result.status, 0) << c.name << run.result.err;
    ASSERT_EQ(run.jobs.size(), 1u) << c.name;
    rendering r = render_job(run.jobs[0]);
    EXPECT_EQ(r.status, 0) << c.name << r.log;
    ASSERT_EQ(r.pages.size(), 1u) << c.name;
    for (const std::string& text : c.shown) {
      EXPECT_TRUE(shows(r.pages[0], text)) << c.name << ": " << text << "\n" << r.pages[0];
    }
  }
}

TEST(PrintedJob, DirectivesCannotAddCode) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string file = tree.write(
      "d.txt", "$TITLE:) show erasepage ($ $DOCNUM:\\$ $MSG:(((\\) quit$\nbody\n");
  printed_run run = print({"--", file});
  ASSERT_EQ(run.jobs.size(), 1u);
  rendering r = render_job(run.jobs[0]);
  EXPECT_EQ(r.status, 0) << r.log;
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(shows(r.pages[0], ") show erasepage (")) << r.pages[0];
  EXPECT_TRUE(shows(r.pages[0], "Doc #: \\")) << r.pages[0];
  EXPECT_TRUE(shows(r.pages[0], "(((\\) quit")) << r.pages[0];
  EXPECT_TRUE(shows(r.pages[0], "body")) << r.pages[0];
}

TEST(PrintedJob, TwoFilesGiveTwoCompleteJobsInOneOutput) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  std::string first;
  for (int i = 1; i <= 70; ++i) first += "first " + std::to_string(i) + "\n";
  tree.write("a.txt", first);
  tree.write("b.txt", "second file\n");
  printed_run run = print({"-L", "a.txt", "b.txt"}, {.cwd = tree.path()});
  ASSERT_EQ(run.result.status, 0);
  ASSERT_EQ(run.jobs.size(), 2u);
  const std::string dir = shown_path_of(tree.path());
  const char* const names[] = {"A.TXT", "B.TXT"};
  const char* const first_lines[] = {"first 1", "second file"};
  const size_t pages[] = {2, 1};
  for (size_t j = 0; j < 2; ++j) {
    const std::string& job = run.jobs[j];
    EXPECT_TRUE(job.starts_with("%!PS-Adobe-3.0\r\n")) << j;
    EXPECT_TRUE(job.ends_with(") show showpage\r\n%%Trailer\r\n%%EOF\r\n\x04")) << j;
    rendering r = render_job(job, sheet_layout::landscape);
    EXPECT_EQ(r.status, 0) << j << r.log;
    ASSERT_EQ(r.pages.size(), pages[j]) << j;
    EXPECT_EQ(text_lines(r.pages[0]).front(), first_lines[j]) << j;
    for (size_t p = 0; p < r.pages.size(); ++p) {
      EXPECT_TRUE(shows(r.pages[p], "FILE: " + dir + "\\" + names[j])) << j;
      EXPECT_TRUE(shows(r.pages[p], "Page " + std::to_string(p + 1) + " of ")) << j;
    }
  }
  // The whole output, both jobs in one stream, renders too.
  rendering whole = render_text(tree.write("all.ps", run.result.out), sheet_layout::landscape);
  EXPECT_EQ(whole.status, 0) << whole.log;
  EXPECT_EQ(whole.pages.size(), 3u);
}

TEST(PrintedJob, EveryByteValueRenders) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // Every byte but 0x1A, sixteen to a line, then 0x1A, which ends the text.
  std::string source;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x1a) source += static_cast<char>(b);
    if (b % 16 == 15) source += '\n';
  }
  source += "!\"#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_abcdefghijklmnopqrstuvwxyz{|}~\n";
  source += "\x1a" "after the end\n";
  const std::string file = tree.write("bytes.txt", source);
  for (const char* orientation : {"-E8", "-L"}) {
    // The source's own 0x04 byte is written in octal, so the output holds
    // one end-of-job byte, its last.
    printed_run run = print({orientation, "--", file});
    ASSERT_EQ(run.result.status, 0) << orientation;
    ASSERT_TRUE(run.result.out.ends_with(") show showpage\r\n%%Trailer\r\n%%EOF\r\n\x04"))
        << orientation;
    EXPECT_EQ(count_of(run.result.out, "\x04"), 1u) << orientation;
    EXPECT_EQ(run.jobs.size(), 1u) << orientation;
    rendering r = render_job(run.result.out, orientation[1] == 'L' ? sheet_layout::landscape
                                                                     : sheet_layout::portrait);
    EXPECT_EQ(r.status, 0) << orientation << r.log;
    // The form feed among the first sixteen bytes starts page 2.
    ASSERT_EQ(r.pages.size(), 2u) << orientation;
    EXPECT_EQ(pages_broken(run.result.out), 2) << orientation;
    EXPECT_TRUE(shows(r.pages[1],
                      "!\"#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                      "abcdefghijklmnopqrstuvwxyz{|}~"))
        << orientation << r.pages[1];
    EXPECT_FALSE(shows(r.pages[1], "after the end")) << orientation;
  }
}

}  // namespace
