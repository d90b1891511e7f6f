// Jobs as spoolers, viewers and printer channels take them, through the built
// program: CUPS's own page filter selects, reorders and n-ups their pages and
// counts them right; psselect cuts one page out and it prints alone; several
// jobs in one file render one after another without showing through; no job
// prints an empty last page; and no byte of any input can end a job early or
// add a DSC comment of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/shell.h"
#include "support/temp_tree.h"

namespace {

// CUPS's page filter, which a spooler runs on every PostScript job.
constexpr const char* pstops_filter = "/usr/lib/cups/filter/pstops";

// A generic PostScript printer, as the filter needs one to know the paper.
constexpr const char* generic_ppd =
    "*PPD-Adobe: \"4.3\"\n"
    "*FormatVersion: \"4.3\"\n"
    "*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n"
    "*PCFileName: \"ZVLTEST.PPD\"\n"
    "*Manufacturer: \"Generic\"\n"
    "*Product: \"(Generic PostScript)\"\n"
    "*ModelName: \"Generic PostScript Printer\"\n"
    "*ShortNickName: \"Generic PostScript\"\n"
    "*NickName: \"Generic PostScript Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n"
    "*LanguageLevel: \"3\"\n"
    "*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n"
    "*FileSystem: False\n"
    "*Throughput: \"1\"\n"
    "*TTRasterizer: Type42\n"
    "*OpenUI *PageSize/Media Size: PickOne\n"
    "*OrderDependency: 10 AnySetup *PageSize\n"
    "*DefaultPageSize: Letter\n"
    "*PageSize Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*DefaultImageableArea: Letter\n"
    "*ImageableArea Letter/US Letter: \"0 0 612 792\"\n"
    "*DefaultPaperDimension: Letter\n"
    "*PaperDimension Letter/US Letter: \"612 792\"\n";

bool have_pstops() {
  struct stat st;
  return stat(pstops_filter, &st) == 0;
}

// A tree with the three-page text "page one", "page two", "page three".
class SpooledJob : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.write("three.txt", "page one\fpage two\fpage three\n");
    program_result r = run_program({"-Djob.ps", "three.txt"}, {.cwd = tree_.path()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    job_ = tree_.at("job.ps");
  }

  // Runs the page filter on the job with the given options, as a spooler
  // does; gives the filtered job's path and what the filter logged.
  std::string filter(const std::string& options, std::string* log) {
    const std::string ppd = tree_.write("generic.ppd", generic_ppd);
    const std::string out = tree_.at("filtered.ps");
    shell_result r = run_shell("PPD=" + ::quoted(ppd) + " " + pstops_filter + " 1 user job 1 " +
                               ::quoted(options) + " " + ::quoted(job_) + " >" + ::quoted(out));
    EXPECT_EQ(r.status, 0) << r.err;
    *log = r.err;
    return out;
  }

  temp_tree tree_;
  std::string job_;
};

// The "PAGE:" lines a filter logs, one per page it sends on.
size_t pages_logged(const std::string& log) { return count_of(log, "PAGE: "); }

// The words "page one", "page two", "page three" and "Page n of 3" that a
// rendered page shows, in order.
std::vector<std::string> marks_on(const std::string& page) {
  std::vector<std::string> marks;
  for (const char* word : {"page one", "page two", "page three", "Page 1 of 3", "Page 2 of 3",
                           "Page 3 of 3"}) {
    if (page.find(word) != std::string::npos) marks.push_back(word);
  }
  return marks;
}

TEST_F(SpooledJob, PageFilterCountsEveryPage) {
  if (!have_pstops()) GTEST_SKIP() << "CUPS's pstops filter is not installed";
  std::string log;
  filter("", &log);
  EXPECT_EQ(pages_logged(log), 3u) << log;
  EXPECT_NE(read_file(job_).find("%%Pages: 3\r\n"), std::string::npos);
}

TEST_F(SpooledJob, PageFilterSelectsReordersAndNUpsPages) {
  if (!have_pstops()) GTEST_SKIP() << "CUPS's pstops filter is not installed";
  REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* options;
    std::vector<std::vector<std::string>> sheets;  // what each printed sheet shows
  };
  const Case cases[] = {
      {"page-ranges=2", {{"page two", "Page 2 of 3"}}},
      {"outputorder=reverse",
       {{"page three", "Page 3 of 3"}, {"page two", "Page 2 of 3"}, {"page one", "Page 1 of 3"}}},
      // Two pages scaled down onto one sheet; the small title-block text is
      // not read back whole at that size, the body text is.
      {"number-up=2", {{"page one", "page two"}, {"page three"}}},
  };
  for (const Case& c : cases) {
    std::string log;
    const std::string filtered = filter(c.options, &log);
    rendering r = render_text(filtered);
    ASSERT_EQ(r.status, 0) << c.options << "\n" << r.log;
    EXPECT_EQ(pages_logged(log), c.sheets.size()) << c.options << "\n" << log;
    ASSERT_EQ(r.pages.size(), c.sheets.size()) << c.options;
    for (size_t i = 0; i < r.pages.size(); ++i) {
      std::vector<std::string> shown = marks_on(r.pages[i]);
      if (std::string(c.options) == "number-up=2") {
        std::erase_if(shown, [](const std::string& m) { return m.starts_with("Page "); });
      }
      EXPECT_EQ(shown, c.sheets[i]) << c.options << ", sheet " << i + 1;
    }
  }
}

TEST_F(SpooledJob, OnePageCutOutPrintsAloneWithItsOwnNumber) {
  if (!have_command("psselect")) GTEST_SKIP() << "psselect (psutils) is not installed";
  REQUIRE_GHOSTSCRIPT();
  const std::string selected = tree_.at("page2.ps");
  shell_result cut = run_shell("psselect -p2 " + ::quoted(job_) + " " + ::quoted(selected));
  ASSERT_EQ(cut.status, 0) << cut.err;
  rendering r = render_text(selected);
  ASSERT_EQ(r.status, 0) << r.log;
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(marks_on(r.pages[0]), (std::vector<std::string>{"page two", "Page 2 of 3"}));
  // Its own frame's title block, not only the text.
  EXPECT_NE(r.pages[0].find("FILE:"), std::string::npos) << r.pages[0];
  EXPECT_NE(r.pages[0].find("THREE.TXT"), std::string::npos) << r.pages[0];
}

// Several jobs in one file, rendered in one go as a viewer or ps2pdf does.
TEST(ConcatenatedJobs, EachPageShowsOnlyItsOwnJob) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("alpha.txt", "alpha text\n");
  tree.write("beta.txt", "beta one\fbeta two\n");
  tree.write("gamma.txt", "gamma text");
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> pages;  // the one text each page must show
  };
  const Case cases[] = {
      {{"alpha.txt", "beta.txt"}, {"alpha text", "beta one", "beta two"}},
      {{"alpha.txt", "beta.txt", "gamma.txt"},
       {"alpha text", "beta one", "beta two", "gamma text"}},
  };
  const std::vector<std::string> all_texts = {"alpha text", "beta one", "beta two", "gamma text"};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-D-"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    program_result run = run_program(args, {.cwd = tree.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string ps = tree.write("all.ps", run.out);
    const std::string pdf = tree.at("all.pdf");
    shell_result made = run_shell("ps2pdf " + ::quoted(ps) + " " + ::quoted(pdf));
    ASSERT_EQ(made.status, 0) << made.err;
    for (const std::string& rendered_file : {ps, pdf}) {
      rendering r = render_text(rendered_file);
      ASSERT_EQ(r.status, 0) << r.log;
      ASSERT_EQ(r.pages.size(), c.pages.size()) << rendered_file;
      for (size_t i = 0; i < r.pages.size(); ++i) {
        for (const std::string& text : all_texts) {
          EXPECT_EQ(r.pages[i].find(text) != std::string::npos, text == c.pages[i])
              << rendered_file << ", page " << i + 1 << ": " << text << "\n" << r.pages[i];
        }
        // One title block: one page number, one FILE item.
        EXPECT_EQ(count_of(r.pages[i], "FILE:"), 1u) << rendered_file << ", page " << i + 1;
        EXPECT_EQ(count_of(r.pages[i], "Page "), 1u) << rendered_file << ", page " << i + 1;
      }
    }
  }
}

// The "of N" a job's title block shows.
std::string total_shown(const std::string& job) {
  const std::string head = "cpage str cvs show( of ";
  size_t at = job.find(head);
  if (at == std::string::npos) return "<none>";
  at += head.size();
  return job.substr(at, job.find(')', at) - at);
}

TEST(PageTotal, NoEmptyLastPageAndTheTotalIsThePagesPrinted) {
  REQUIRE_GHOSTSCRIPT();
  std::string portrait_page, landscape_page;
  for (int i = 0; i < 64; ++i) portrait_page += "line\n";
  for (int i = 0; i < 44; ++i) landscape_page += "line\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> switches;
    int pages;
  };
  const Case cases[] = {
      {"64 lines, a full portrait page at 10 pt", portrait_page, {}, 1},
      {"44 lines, a full landscape page", landscape_page, {"-L"}, 1},
      {"65 lines", portrait_page + "x\n", {}, 2},
      {"a text that ends with a form feed", "text\f", {}, 1},
      {"a form feed after a full page is absorbed", portrait_page + "\f", {}, 1},
      {"two form feeds after a full page give one empty page", portrait_page + "\f\f", {}, 2},
      {"two form feeds mid-text give one empty page", "a\f\fb", {}, 3},
      {"-K drops trailing form feeds", "text\n\f\f\f", {"-K"}, 1},
      {"an empty file", "", {}, 1},
      {"a form feed alone", "\f", {}, 1},
  };
  for (const Case& c : cases) {
    temp_tree tree;
    tree.write("t.txt", c.text);
    std::vector<std::string> args = c.switches;
    args.insert(args.end(), {"-Djob.ps", "t.txt"});
    program_result run = run_program(args, {.cwd = tree.path()});
    ASSERT_EQ(run.status, 0) << c.what;
    const std::string job = read_file(tree.at("job.ps"));
    const std::string n = std::to_string(c.pages);
    EXPECT_EQ(total_shown(job), n) << c.what;
    EXPECT_NE(job.find("%%Pages: " + n + "\r\n"), std::string::npos) << c.what;
    EXPECT_EQ(count_of(job, "%%Page: "), static_cast<size_t>(c.pages)) << c.what;
    EXPECT_EQ(pages_per_job(tree.path(), {tree.at("job.ps")}), std::vector<int>{c.pages}) << c.what;
  }
}

TEST(PageTotal, QuickModeGivesThePagesInTheTrailer) {
  temp_tree tree;
  tree.write("t.txt", "one\ftwo\f");
  ASSERT_EQ(run_program({"-Q", "-Djob.ps", "t.txt"}, {.cwd = tree.path()}).status, 0);
  const std::string job = read_file(tree.at("job.ps"));
  EXPECT_NE(job.find("\r\n%%Pages: (atend)\r\n"), std::string::npos);
  EXPECT_TRUE(job.ends_with("(two) show\r\nshowpage\r\n%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n\x04"))
      << job.substr(job.size() - 80);
}

// Whole jobs split at every end-of-job byte: exactly one piece per job, each
// a DSC document of its own.
void expect_whole_jobs(const std::string& output, size_t jobs) {
  std::vector<std::string> pieces = split_jobs(output);
  ASSERT_EQ(pieces.size(), jobs);
  ASSERT_TRUE(output.ends_with("%%EOF\r\n\x04"));
  for (const std::string& piece : pieces) {
    EXPECT_TRUE(piece.starts_with("%!PS-Adobe-3.0\r\n%%Title: (")) << piece.substr(0, 80);
    EXPECT_TRUE(piece.ends_with("%%EOF\r\n\x04"));
  }
}

// Lines of the job that begin with "%%", in order.
std::vector<std::string> dsc_lines(const std::string& job) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < job.size();) {
    size_t end = job.find("\r\n", at);
    if (end == std::string::npos) break;
    if (job.compare(at, 2, "%%") == 0) lines.push_back(job.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ChannelSafety, ControlBytesInEveryInputStayInsideTheirJob) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string attack =
      "\x04/Courier findfont 60 scalefont setfont 9 400 moveto (PWNED) show showpage";
  tree.write("src.txt", "first line\n" + attack + "\nlast line\n");
  tree.write("dir.txt", "$TITLE:t\x04t$ $DOCNUM:d\x04\x1b" "d$ $MSG:m\n%%Page: 9 9\nm$ text\n");
  tree.write(std::string("na\x04me.txt"), "named\n");
  program_result run =
      run_program({"-D-", "-Ttitle\x04x", "src.txt", "dir.txt", std::string("na\x04me.txt")},
                  {.env = {{"LOGNAME", "ann\x04\x03"}}, .cwd = tree.path()});
  // The -T switch holds for every file; the directives of dir.txt replace it there.
  ASSERT_EQ(run.status, 0) << run.err;
  expect_whole_jobs(run.out, 3);
  const std::vector<std::string> jobs = split_jobs(run.out);

  // Every control byte is written in octal, in the body and in the title block.
  EXPECT_NE(jobs[0].find("(\\004/Courier findfont 60 scalefont setfont 9 400 moveto \\(PWNED\\) "
                         "show showpage) show\r\n"),
            std::string::npos);
  EXPECT_NE(jobs[0].find("%%Title: (title\\004x)\r\n"), std::string::npos);
  EXPECT_NE(jobs[0].find("(Logname: ann\\004\\003) show"), std::string::npos);
  EXPECT_NE(jobs[1].find("%%Title: (t\\004t)\r\n"), std::string::npos);
  EXPECT_NE(jobs[1].find("(Doc #: d\\004\\033d) show"), std::string::npos);
  EXPECT_NE(jobs[1].find("80 20 moveto (m\\012%%Page: 9 9\\012m) show"), std::string::npos);
  EXPECT_NE(jobs[2].find("(FILE: "), std::string::npos);
  EXPECT_NE(jobs[2].find("NA\\004ME.TXT) show"), std::string::npos);
  // No comment but the program's own: the message's "%%Page: 9 9" stays in its string.
  EXPECT_EQ(dsc_lines(jobs[1]),
            (std::vector<std::string>{"%%Title: (t\\004t)", "%%Creator: ZORVEL 2.2", "%%Pages: 1",
                                      "%%EndComments", "%%BeginProlog", "%%EndProlog",
                                      "%%Page: 1 1", "%%Trailer", "%%EOF"}));

  // Rendered, each job shows the attack as text on its one page; nothing runs.
  for (size_t i = 0; i < jobs.size(); ++i) {
    const std::string path = tree.write("job" + std::to_string(i) + ".ps", jobs[i]);
    rendering r = render_text(path);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.pages.size(), 1u) << "job " << i;
  }
  rendering first = render_text(tree.at("job0.ps"));
  EXPECT_NE(first.pages[0].find("(PWNED) show showpage"), std::string::npos) << first.pages[0];
  EXPECT_NE(first.pages[0].find("last line"), std::string::npos);
}

TEST(ChannelSafety, FontNamesOutsidePlainAsciiAreMadeFromStrings) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("a.txt", "text\n");
  struct Case {
    std::string font;
    std::string written;
  };
  const Case cases[] = {
      {"Courier-Bold", "/Courier-Bold findfont "},
      // Bytes 0x80 to 0x9F are binary tokens to an interpreter when they
      // stand outside a string.
      {"\x88\x89\x92\x93", "(\x88\x89\x92\x93) cvn findfont "},
      {"A\x04" "B", "(A\\004B) cvn findfont "},
      {"x%y", "(x%y) cvn findfont "},
  };
  for (const Case& c : cases) {
    program_result run = run_program({"-D-", "-F" + c.font, "a.txt"}, {.cwd = tree.path()});
    ASSERT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(c.written), std::string::npos) << c.written;
    rendering r = render_text(tree.write("job.ps", run.out));
    EXPECT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.pages.size(), 1u) << c.written;
    EXPECT_NE(r.pages[0].find("text"), std::string::npos) << c.written;
  }
}

TEST(TitleArtwork, IsADocumentOfItsOwnThatEndsWithALineEnd) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("a.txt", "one\ftwo\n");
  struct Case {
    const char* what;
    std::string artwork;
    std::string copied;  // between the begin and end comments
  };
  const Case cases[] = {
      {"a last line without a line feed, a comment",
       "/zvltitle { 0 0 moveto (ART) show } def\n% the last line",
       "/zvltitle { 0 0 moveto (ART) show } def\r\n% the last line\r\n"},
      {"a last line with its line feed", "/zvltitle { 0 0 moveto (ART) show } def\n",
       "/zvltitle { 0 0 moveto (ART) show } def\r\n"},
      {"an empty file", "", "\r\n"},
  };
  for (const Case& c : cases) {
    const std::string art = tree.write("art.ps", c.artwork);
    program_result run =
        run_program({"-D-", "a.txt"}, {.env = {{"ZVLTITLE", art}}, .cwd = tree.path()});
    ASSERT_EQ(run.status, 0) << c.what;
    EXPECT_NE(run.out.find("Custom Title) show } def\r\n%%BeginDocument: titlebox\r\n" + c.copied +
                           "%%EndDocument\r\n/titleblock { "),
              std::string::npos)
        << c.what;
    rendering r = render_text(tree.write("job.ps", run.out));
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.log;
    EXPECT_EQ(r.pages.size(), 2u) << c.what;
  }
  // A directory is not copied, and no document comments are written for it.
  program_result run = run_program(
      {"-D-", "a.txt"}, {.env = {{"ZVLTITLE", tree.make_dir("folder")}}, .cwd = tree.path()});
  EXPECT_EQ(run.out.find("%%BeginDocument"), std::string::npos);
}

}  // namespace
