// The file list as the built program shows and prints it: the verbose "Found"
// and "Preparing" lines, one job per file in argument order and name order,
// and no output at all when an argument matches nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// Every first group of `pattern` in `text`, in order.
std::vector<std::string> all_matches(const std::string& text, const char* pattern) {
  std::vector<std::string> found;
  // Each match contributes only its first capture group; a pattern without a group would make [1]
  // empty.
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    found.push_back((*it)[1].str());
  }
  return found;
}

// The large title of every job, in the order of the jobs.
std::vector<std::string> job_titles(const std::string& ps) {
  // The title of each job is the string drawn with "center show"; the coordinates before "moveto"
  // may be anything.
  return all_matches(ps, R"(moveto \((.*)\) center show\r\n)");
}

// The first line of text of every job, in the order of the jobs.
std::vector<std::string> first_lines(const std::string& ps) {
  // The first text line of each job is the string shown right after the first page's Pagesetup
  // line.
  return all_matches(ps, R"(Pagesetup\r\n\((.*)\) show\r\n)");
}

class FileListProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree has a name with an upper-case extension, a .md file that "*.txt" must not match,
    // and a directory named dir.txt that a search must leave out.
    tree.write("work/notes/b.txt", "bee\n");
    tree.write("work/notes/A.txt", "ay\n");
    tree.write("work/notes/c.TXT", "sea\n");
    tree.write("work/notes/skip.md", "no\n");
    tree.make_dir("work/notes/dir.txt");
    tree.write("work/other/z.txt", "zed\n");
    // t keeps the host tree's case as on disk, and T upper-cases it, because the messages show
    // either form.
    t = dos_of(tree.path());
    T = upper_ascii(t);
  }
  temp_tree tree;
  std::string t;  // the tree as a DOS path, case as on disk
  std::string T;  // the same, upper-cased
};

TEST_F(FileListProgram, VerboseRunShowsFoundAndPreparingLinesAndPrintsInOrder) {
  // -V before the arguments shows a "Found" line for each listed entry; -Q and -D route the jobs
  // to work/out.ps.
  program_result r =
      run_program({"-V", "-Q", "-Dout.ps", "notes/*.txt", "..\\work\\other\\Z.TXT", "notes\\B.TXT"},
                  {.cwd = tree.at("work")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  // Every "Found" line comes before the first "Preparing" line, so the whole list is built before
  // printing. Within one argument only the first entry shows its directory upper-cased; later ones
  // show it as built. "Found" keeps the name as on disk, while "Preparing" upper-cases the whole
  // path.
  EXPECT_EQ(r.err,
            "Found " + T + "\\WORK\\NOTES\\A.txt\r\n"
            "Found " + t + "\\work\\notes\\b.txt\r\n"
            "Found " + t + "\\work\\notes\\c.TXT\r\n"
            "Found " + T + "\\WORK\\OTHER\\z.txt\r\n"
            "Found " + T + "\\WORK\\NOTES\\b.txt\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\A.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\B.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\C.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\OTHER\\Z.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\B.TXT\r\n...Printing\r\n"
            "Printing complete\r\n");
  const std::string ps = read_file(tree.at("work/out.ps"));
  // The titles keep the names as on disk, and b.txt prints twice because two arguments name it:
  // duplicates stay in the list.
  EXPECT_EQ(job_titles(ps),
            (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "z.txt", "b.txt"}));
  EXPECT_EQ(first_lines(ps), (std::vector<std::string>{"ay", "bee", "sea", "zed", "bee"}));
}

TEST_F(FileListProgram, AbsoluteAndDriveFormsPrintTheSameFiles) {
  // Dropping the leading '/' lets "C:/" or "\" in front of host_root spell the same absolute path
  // in DOS form.
  const std::string host_root = tree.path().substr(1);
  // -D- sends the jobs to standard output. The arguments use a drive with forward slashes, a
  // root-relative path with "." and "..", and a drive-relative name resolved against the working
  // directory.
  program_result r = run_program(
      {"-Q", "-V", "-D-", "C:/" + host_root + "/work/other/z.txt",
       "\\" + host_root + "\\WORK\\.\\notes\\..\\notes\\a.*", "c:notes/C.txt"},
      {.cwd = tree.at("work")});
  EXPECT_EQ(r.status, 0);
  // The "." and ".." segments of the second argument are shown as typed, not collapsed.
  EXPECT_EQ(r.err,
            "Found " + T + "\\WORK\\OTHER\\z.txt\r\n"
            "Found " + T + "\\WORK\\.\\NOTES\\..\\NOTES\\A.txt\r\n"
            "Found " + T + "\\WORK\\NOTES\\c.TXT\r\n"
            "Preparing " + T + "\\WORK\\OTHER\\Z.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\.\\NOTES\\..\\NOTES\\A.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\C.TXT\r\n...Printing\r\n"
            "Printing complete\r\n");
  EXPECT_EQ(job_titles(r.out), (std::vector<std::string>{"z.txt", "A.txt", "c.TXT"}));
  EXPECT_EQ(first_lines(r.out), (std::vector<std::string>{"zed", "ay", "sea"}));
}

TEST_F(FileListProgram, AnArgumentThatMatchesNothingWritesNoOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The cases are: an unmatched later argument, an unmatched earlier argument, a directory,
  // another drive, and a bare directory name. The message shows each argument with its slashes
  // turned into backslashes.
  const Case cases[] = {
      {{"-Dout.ps", "notes/*.txt", "nomatch*.txt"}, "\r\nNo files found in path nomatch*.txt\r\n"},
      {{"-Dout.ps", "x/y.txt", "notes/*.txt"}, "\r\nNo files found in path x\\y.txt\r\n"},
      {{"-Dout.ps", "notes/dir.txt"}, "\r\nNo files found in path notes\\dir.txt\r\n"},
      {{"-Dout.ps", "D:notes\\a.txt"}, "\r\nNo files found in path D:notes\\a.txt\r\n"},
      {{"-Dout.ps", "notes"}, "\r\nNo files found in path notes\r\n"},
  };
  for (const Case& c : cases) {
    program_result r = run_program(c.args, {.cwd = tree.at("work")});
    // The run ends with status 255, the message goes to standard output, and out.ps is never
    // created, even when an earlier argument matched.
    EXPECT_EQ(r.status, 255) << c.message;
    EXPECT_EQ(r.out, c.message);
    EXPECT_EQ(r.err, "") << c.message;
    EXPECT_NE(access(tree.at("work/out.ps").c_str(), F_OK), 0) << "output made for " << c.message;
  }

  // With the jobs on standard output, the message goes to standard error
  // after the progress lines, and standard output stays empty.
  program_result r = run_program({"-V", "-D-", "notes/a.txt", "other/*.c"}, {.cwd = tree.at("work")});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Found " + T + "\\WORK\\NOTES\\A.txt\r\n"
                   "\r\nNo files found in path other\\*.c\r\n");
}

TEST_F(FileListProgram, VerboseShowsFoundLinesOnlyForLaterArguments) {
  // -V placed after the first argument shows a "Found" line only for z.txt, yet both files get
  // "Preparing" lines.
  program_result r = run_program({"-Q", "-Dout.ps", "notes/a.txt", "-V", "other/z.txt"},
                                 {.cwd = tree.at("work")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Found " + T + "\\WORK\\OTHER\\z.txt\r\n"
            "Preparing " + T + "\\WORK\\NOTES\\A.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\WORK\\OTHER\\Z.TXT\r\n...Printing\r\n"
            "Printing complete\r\n");
}

TEST_F(FileListProgram, PrintsTheFileTheSearchFoundWhateverItsCase) {
  // lower.txt and LOWER.TXT differ only in case. Their "Preparing" lines are identical, but the
  // bodies printed for them differ, so each job opens the file the search found and not the
  // upper-cased name.
  tree.write("cases/lower.txt", "lower body\n");
  tree.write("cases/LOWER.TXT", "upper body\n");
  tree.write("cases/only/mixed.Txt", "mixed body\n");
  program_result r = run_program({"-Q", "-V", "-D-", "lower.txt", "ONLY\\*.*", "lower.TXT"},
                                 {.cwd = tree.at("cases")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Found " + T + "\\CASES\\lower.txt\r\n"
            "Found " + T + "\\CASES\\ONLY\\mixed.Txt\r\n"
            "Found " + T + "\\CASES\\LOWER.TXT\r\n"
            "Preparing " + T + "\\CASES\\LOWER.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\CASES\\ONLY\\MIXED.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\CASES\\LOWER.TXT\r\n...Printing\r\n"
            "Printing complete\r\n");
  EXPECT_EQ(first_lines(r.out),
            (std::vector<std::string>{"lower body", "mixed body", "upper body"}));
}

TEST_F(FileListProgram, NamesWithAnyBytesArePrintedLikeOthers) {
  // These names hold a space and parentheses, a backslash, a line feed and non-ASCII bytes.
  tree.write("odd/a b (1).txt", "one\n");
  tree.write("odd/back\\slash.txt", "two\n");
  tree.write("odd/new\nline.txt", "three\n");
  tree.write("odd/\xc3\xa9t\xc3\xa9.txt", "four\n");
  program_result r = run_program({"-Q", "-V", "-D-", "*.txt"}, {.cwd = tree.at("odd")});
  EXPECT_EQ(r.status, 0);
  // A line feed inside a name is written as CR LF, like every line feed on the message stream.
  // Upper-casing touches only ASCII letters, so the non-ASCII bytes stay as they are.
  EXPECT_EQ(r.err,
            "Found " + T + "\\ODD\\a b (1).txt\r\n"
            "Found " + t + "\\odd\\back\\slash.txt\r\n"
            "Found " + t + "\\odd\\new\r\nline.txt\r\n"
            "Found " + t + "\\odd\\\xc3\xa9t\xc3\xa9.txt\r\n"
            "Preparing " + T + "\\ODD\\A B (1).TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\ODD\\BACK\\SLASH.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\ODD\\NEW\r\nLINE.TXT\r\n...Printing\r\n"
            "Preparing " + T + "\\ODD\\\xc3\xa9T\xc3\xa9.TXT\r\n...Printing\r\n"
            "Printing complete\r\n");
  // Files print in byte order of their names: 'a' < 'b' < 'n' < 0xC3.
  EXPECT_EQ(first_lines(r.out), (std::vector<std::string>{"one", "two", "three", "four"}));
}

}  // namespace
