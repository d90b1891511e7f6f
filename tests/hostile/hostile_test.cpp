// Hostile inputs against the built program: binary and enormous sources, names
// and texts that try to end a PostScript string early, outputs that cannot take
// the jobs, sources that vanish, odd ZVLCMD values and very many files. Each
// case checks the exit status, the message, and that what was written prints.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/dos_names.h"
#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

constexpr char end_of_job = '\x04';

// The end of a job whose last page is open, quick mode off.
const std::string job_closing = ") show showpage\r\n%%Trailer\r\n%%EOF\r\n\x04";

// A host path as a file argument: a leading "/" would make it a switch.
std::string file_arg(const temp_tree& tree, std::string_view relative) {
  return "C:" + tree.at(relative);
}

// Renders a PostScript file and checks that every page printed without error.
rendering render_cleanly(const std::string& ps_path) {
  rendering r = render_text(ps_path);
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(r.log.find("Error"), std::string::npos) << r.log;
  return r;
}

// Everything on all pages, with the blanks txtwrite puts between items taken out.
std::string squeezed_text(const rendering& r) {
  std::string all;
  for (const std::string& page : r.pages) {
    for (char c : page) {
      if (c != ' ' && c != '\n' && c != '\r') all += c;
    }
  }
  return all;
}

std::string without_blanks(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ') kept += c;
  }
  return kept;
}

// Writes `megabytes` MiB of one byte and no line end, in pieces, so that the
// test itself never holds the file in memory.
void write_long_line(const std::string& path, size_t megabytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string piece(1 << 20, 'x');
  for (size_t i = 0; i < megabytes; ++i) std::fwrite(piece.data(), 1, piece.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(HostileInput, BinarySourceWithNulAndFFPrintsEveryByte) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  std::string binary;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) binary += static_cast<char>(b == 0x1A ? 0x1B : b);
  }
  binary += std::string(300, '\0') + std::string(300, '\xff') + "\nend\n";
  tree.write("bin.dat", binary);
  const std::string out = tree.at("out.ps");

  program_result r = run_program({"-D" + out, file_arg(tree, "bin.dat")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  std::string job = read_file(out);
  EXPECT_EQ(job.back(), end_of_job);
  EXPECT_NE(job.find(std::string(99, '\xff') + ") show"), std::string::npos);
  // Zero bytes are written in octal, four units each: 25 fill a string.
  std::string zeros;
  for (int i = 0; i < 25; ++i) zeros += "\\000";
  EXPECT_NE(job.find("\r\n(" + zeros + ") show\r\n"), std::string::npos);
  // No byte of the source that a printer channel acts on reaches the output:
  // the one end-of-job byte is the job's own.
  EXPECT_EQ(count_of(job, "\x04"), 1u);
  EXPECT_EQ(job.find('\0'), std::string::npos);
  // Form feeds among the bytes break pages; every page the job shows prints.
  rendering pages = render_cleanly(out);
  EXPECT_EQ(pages.pages.size(), count_of(job, "showpage"));
  EXPECT_EQ(pages.pages.size(), count_of(job, "\r\n%%Page: "));
}

TEST(HostileInput, HundredMegabyteLineStreamsInFlatMemory) {
  temp_tree tree;
  write_long_line(tree.at("small.txt"), 1);
  write_long_line(tree.at("huge.txt"), 100);

  program_result small = run_program({"-D/dev/null", file_arg(tree, "small.txt")});
  program_result huge = run_program({"-D/dev/null", file_arg(tree, "huge.txt")});
  ASSERT_EQ(small.status, 0) << small.out;
  ASSERT_EQ(huge.status, 0) << huge.out;
  EXPECT_EQ(huge.out, "");
  RecordProperty("peak_rss_kb_1MiB", static_cast<int>(small.peak_rss_kb));
  RecordProperty("peak_rss_kb_100MiB", static_cast<int>(huge.peak_rss_kb));
  // A hundred times the text costs no more memory than one time.
  EXPECT_LT(huge.peak_rss_kb - small.peak_rss_kb, 16 * 1024)
      << "1 MiB: " << small.peak_rss_kb << " KiB, 100 MiB: " << huge.peak_rss_kb << " KiB";
}

TEST(HostileInput, HundredMegabyteLineMakesOneCompleteJob) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  write_long_line(tree.at("huge.txt"), 100);
  const std::string out = tree.at("out.ps");

  program_result r = run_program({"-Q", "-D" + out, file_arg(tree, "huge.txt")});
  ASSERT_EQ(r.status, 0) << r.out;
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // 104857600 bytes: one string of 99 and then strings of 100, each closed
  // with ") show" and reopened with "(" on the next line.
  const std::string closing = ") show showpage\r\n%%Trailer\r\n%%Pages: 1\r\n%%EOF\r\n\x04";
  std::FILE* f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, -static_cast<long>(closing.size() + 1), SEEK_END);
  std::string tail(closing.size() + 1, '\0');
  ASSERT_EQ(std::fread(tail.data(), 1, tail.size(), f), tail.size());
  std::fclose(f);
  EXPECT_EQ(tail, "x" + closing);
}

TEST(HostileInput, ParenthesesAndBackslashesPrintAsTyped) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string line = "((( ))) \\( \\) \\\\ ) show quit ( (\\ \\\\\\(";
  std::string text;
  for (int i = 0; i < 40; ++i) text += line + "\n";
  text += std::string(150, '(') + std::string(150, ')') + std::string(150, '\\') + "\n";
  tree.write("parens.txt", text);
  const std::string out = tree.at("out.ps");

  program_result r = run_program({"-D" + out, "-T((\\))", "-M) show quit (", "-N\\", file_arg(tree, "parens.txt")});
  EXPECT_EQ(r.status, 0);
  rendering pages = render_cleanly(out);
  ASSERT_EQ(pages.pages.size(), 1u);
  const std::string shown = squeezed_text(pages);
  EXPECT_NE(shown.find(without_blanks(line)), std::string::npos);
  EXPECT_NE(shown.find(std::string(150, '(') + std::string(150, ')') + std::string(150, '\\')),
            std::string::npos);
  EXPECT_NE(shown.find("((\\))"), std::string::npos);
  EXPECT_NE(shown.find(")showquit("), std::string::npos);
  EXPECT_NE(shown.find("Doc#:\\"), std::string::npos);
}

TEST(HostileInput, FileNamesWithAnyBytesPrintOneJobEach) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::vector<std::string> names = {
      "a(b.txt", "c)d.txt", "e\\f.txt", "g h  i.txt", "j\nk.txt", "l\xff\xfe.txt", ") show quit (.txt",
  };
  for (const std::string& name : names) tree.write("src/" + name, "text of " + name + "\n");
  const std::string out = tree.at("out.ps");

  program_setup in_src;
  in_src.cwd = tree.at("src");
  program_result r = run_program({"-D" + out, "*.txt"}, in_src);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  const std::string jobs = read_file(out);
  EXPECT_EQ(count_of(jobs, "%!PS-Adobe-3.0"), names.size());
  EXPECT_EQ(jobs.back(), end_of_job);
  rendering pages = render_cleanly(out);
  ASSERT_EQ(pages.pages.size(), names.size());
  const std::string shown = squeezed_text(pages);
  EXPECT_NE(shown.find(")showquit(.txt"), std::string::npos);
  EXPECT_NE(shown.find("textofa(b.txt"), std::string::npos);
  EXPECT_NE(shown.find("textofe\\f.txt"), std::string::npos);
}

TEST(HostileInput, DirectivesThatTryToRunPostScriptArePrintedAsText) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("inject.txt",
             "$TITLE:) show quit (x$ $DOCNUM:) quit ($ $MSG:\\) show erasepage quit (\\$\nbody\n");
  const std::string out = tree.at("out.ps");
  program_setup login;
  login.env = {{"LOGNAME", ") show quit (x"}};

  program_result r = run_program({"-D" + out, file_arg(tree, "inject.txt")}, login);
  EXPECT_EQ(r.status, 0);
  rendering pages = render_cleanly(out);
  ASSERT_EQ(pages.pages.size(), 1u);  // quit would have ended the job before its page
  const std::string shown = squeezed_text(pages);
  EXPECT_NE(shown.find("Logname:)showquit(x"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Doc#:)quit("), std::string::npos) << shown;
  EXPECT_NE(shown.find("\\)showerasepagequit(\\"), std::string::npos) << shown;
  EXPECT_NE(shown.find(")showquit(x"), std::string::npos) << shown;
  EXPECT_NE(shown.find("body"), std::string::npos) << shown;
}

TEST(HostileInput, OutputFileThatHoldsJobsKeepsThemAndGetsTheNewOnes) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("one.txt", "first run\n");
  tree.write("two.txt", "second run\n");
  const std::string out = tree.at("out.ps");

  ASSERT_EQ(run_program({"-D" + out, file_arg(tree, "one.txt")}).status, 0);
  const std::string before = read_file(out);
  program_result r = run_program({"-D" + out, file_arg(tree, "two.txt")});
  EXPECT_EQ(r.status, 0);
  const std::string after = read_file(out);
  ASSERT_GT(after.size(), before.size());
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(count_of(after, "%!PS-Adobe-3.0"), 2u);
  rendering pages = render_cleanly(out);
  ASSERT_EQ(pages.pages.size(), 2u);
  EXPECT_NE(without_blanks(pages.pages[0]).find("firstrun"), std::string::npos);
  EXPECT_NE(without_blanks(pages.pages[1]).find("secondrun"), std::string::npos);
}

TEST(HostileInput, OutputFileAmongTheSourcesIsPrintedAsItStoodBefore) {
  temp_tree tree;
  std::string text;
  while (text.size() < 2 * 1024 * 1024) text += "a line of text that fills the jobs file\n";
  tree.write("src/big.txt", text);
  program_setup in_src;
  in_src.cwd = tree.at("src");
  ASSERT_EQ(run_program({"-Djobs.ps", "big.txt"}, in_src).status, 0);
  const std::string before = read_file(tree.at("src/jobs.ps"));
  ASSERT_GT(before.size(), 2u * 1024 * 1024);  // more than any buffer holds

  // "*.*" now also finds jobs.ps, the output itself. Bounded, in case the job
  // reads itself back: at most 200 MB of output and one minute.
  const std::string command = "cd '" + tree.at("src") + "' && ulimit -f 400000 && timeout 60 '" +
                              program_path() + "' -Djobs.ps -Q '*.*' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string after = read_file(tree.at("src/jobs.ps"));
  EXPECT_EQ(after.substr(0, before.size()), before);
  // The new job shows the old file to its last byte, the end-of-job byte (in
  // octal), and nothing that was written after it.
  const size_t shown_end = after.rfind("(\\004) show showpage\r\n%%Trailer\r\n%%Pages: ");
  ASSERT_NE(shown_end, std::string::npos);
  EXPECT_TRUE(std::regex_match(after.substr(shown_end),
                               std::regex("\\(\\\\004\\) show showpage\r\n%%Trailer\r\n"
                                          "%%Pages: [1-9][0-9]*\r\n%%EOF\r\n\x04")))
      << after.substr(shown_end);
  // The old job, then big.txt's and jobs.ps's.
  EXPECT_EQ(count_of(after, "\x04%!PS-Adobe-3.0\r\n") + after.starts_with("%!PS-Adobe-3.0\r\n"), 3u);
  EXPECT_LT(after.size(), 6 * before.size());
}

TEST(HostileInput, ArtworkThatIsTheOutputFileIsCopiedAsItStood) {
  temp_tree tree;
  std::string text;
  while (text.size() < 2 * 1024 * 1024) text += "% a comment line that fills the jobs file\n";
  tree.write("art.ps", text);
  const std::string out = tree.at("jobs.ps");
  tree.write("a.txt", "one\n");
  write_file(out, text);

  // Bounded, in case the copy reads itself back: 200 MB and a minute.
  const std::string command = "ulimit -f 400000 && ZVLTITLE='" + out + "' timeout 60 '" +
                              program_path() + "' '-D" + out + "' '" + file_arg(tree, "a.txt") +
                              "' >/dev/null 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string after = read_file(out);
  EXPECT_EQ(after.substr(0, text.size()), text);
  std::string copied;
  for (char c : text) copied += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(count_of(after, "%%BeginDocument: titlebox\r\n" + copied + "%%EndDocument\r\n/titleblock"),
            1u);
  EXPECT_TRUE(after.ends_with("(one) show\r\n78 746.50 moveto\r\n(" + job_closing));
}

TEST(HostileInput, OutputThatCannotBeWrittenEndsWith254) {
  temp_tree tree;
  tree.write("a.txt", "text\n");
  tree.write("b.txt", "more\n");
  struct Case {
    std::string output;
    std::string message;
  };
  const Case cases[] = {
      {"/dev/full", "Can't write output device /dev/full\r\n"},
      {tree.path(), "Can't open output device " + tree.path() + "\r\n"},
      {tree.at("no/such/dir/out.ps"), "Can't open output device " + tree.at("no/such/dir/out.ps") + "\r\n"},
  };
  for (const Case& c : cases) {
    program_result r = run_program({"-D" + c.output, file_arg(tree, "a.txt"), file_arg(tree, "b.txt")});
    EXPECT_EQ(r.status, 254) << c.output;
    EXPECT_EQ(r.out, c.message) << c.output;
    EXPECT_EQ(r.err, "") << c.output;
  }
}

TEST(HostileInput, StandardOutputThatCannotBeWrittenEndsWith254) {
  temp_tree tree;
  tree.write("a.txt", "text\n");
  // The jobs go to standard output, which is /dev/full here; the message goes
  // to standard error.
  std::string command = std::string("'") + program_path() + "' -D- '" + file_arg(tree, "a.txt") + "' >/dev/full 2>'" +
                        tree.at("err") + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 254);
  EXPECT_EQ(read_file(tree.at("err")), "Can't write output device stdout\r\n");
}

TEST(HostileInput, SourceRemovedAfterTheSearchEndsWithCouldNotOpen) {
  temp_tree tree;
  // The first job is larger than a pipe holds, so the program waits on the
  // output with the second file still unopened until the test reads.
  std::string first;
  while (first.size() < 512 * 1024) first += "a line of the first file\n";
  tree.write("a.txt", first);
  tree.write("b.txt", "never printed\n");
  const std::string fifo = tree.at("out.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  program_result r;
  std::thread program([&] { r = run_program({"-D" + fifo, file_arg(tree, "a.txt"), file_arg(tree, "b.txt")}); });
  // The program opens its output only after the search has listed both files.
  int reader = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(unlink(tree.at("b.txt").c_str()), 0);
  std::string jobs;
  char buf[65536];
  for (ssize_t got; (got = read(reader, buf, sizeof buf)) > 0;) jobs.append(buf, got);
  close(reader);
  program.join();

  const std::string b_path = shown_path_of(tree.at("b.txt"));
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "\r\nCould not open source file " + b_path + "\r\n");
  // The first job is whole; nothing of the second was written.
  EXPECT_EQ(count_of(jobs, "%!PS-Adobe-3.0"), 1u);
  EXPECT_EQ(jobs.back(), end_of_job);
}

TEST(HostileInput, HugeArtworkIsCopiedWholeIntoEveryJob) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  std::string artwork;
  while (artwork.size() < 8 * 1024 * 1024) artwork += "% a comment line of the artwork, repeated\n";
  artwork += "/zvltitle { 28 10 moveto 16 /Helvetica EPSfont (Big Art) show } def\n";
  tree.write("art.ps", artwork);
  tree.write("a.txt", "one\n");
  tree.write("b.txt", "two\n");
  const std::string out = tree.at("out.ps");
  program_setup art;
  art.env = {{"ZVLTITLE", tree.at("art.ps")}};

  program_result r = run_program({"-D" + out, file_arg(tree, "a.txt"), file_arg(tree, "b.txt")}, art);
  EXPECT_EQ(r.status, 0);
  const std::string jobs = read_file(out);
  EXPECT_EQ(count_of(jobs, "% a comment line of the artwork, repeated\r\n"),
            2 * count_of(artwork, "% a comment line of the artwork, repeated\n"));
  rendering pages = render_cleanly(out);
  ASSERT_EQ(pages.pages.size(), 2u);
  EXPECT_NE(without_blanks(pages.pages[1]).find("BigArt"), std::string::npos);
}

TEST(HostileInput, BinaryArtworkIsCopiedAsItStandsAndTheBodyFollowsIntact) {
  temp_tree tree;
  std::string artwork;
  for (int b = 0; b < 256; ++b) artwork += static_cast<char>(b == 0x1A || b == '\r' ? 'r' : b);
  artwork += std::string(1000, '\0') + "\xff\xfe tail";
  tree.write("art.bin", artwork);
  tree.write("a.txt", "body text\n");
  const std::string out = tree.at("out.ps");
  program_setup art;
  art.env = {{"ZVLTITLE", tree.at("art.bin")}};

  program_result r = run_program({"-D" + out, file_arg(tree, "a.txt")}, art);
  EXPECT_EQ(r.status, 0);
  std::string copied;
  for (char c : artwork) copied += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string job = read_file(out);
  // As it stands, and a line end added, since it ends without one.
  EXPECT_NE(job.find("%%BeginDocument: titlebox\r\n" + copied + "\r\n%%EndDocument\r\n"),
            std::string::npos);
  EXPECT_NE(job.find("(body text) show\r\n"), std::string::npos);
  EXPECT_TRUE(job.ends_with(job_closing));
}

TEST(HostileInput, ZvlcmdWithUnbalancedQuotesAndTrailingBackslashes) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  tree.write("a.txt", "text\n");
  struct Case {
    std::string zvlcmd;
    std::string shown;  // on the page, blanks taken out
  };
  const Case cases[] = {
      {"-T\"Year end", "Yearend"},
      {"\"-MSales \\", "Sales"},
      {"-Nx\\ \"-Mquoted \\\"q\\\" part", "quoted\"q\"part"},
      {"-Ttrailing\\", "trailing\\"},
      {"\"-T\\) show quit \\(\\", ")showquit("},
  };
  for (const Case& c : cases) {
    const std::string out = tree.at("out.ps");
    std::remove(out.c_str());
    program_setup env;
    env.env = {{"ZVLCMD", c.zvlcmd}};
    program_result r = run_program({"-D" + out, file_arg(tree, "a.txt")}, env);
    EXPECT_EQ(r.status, 0) << c.zvlcmd;
    EXPECT_EQ(r.out, "") << c.zvlcmd;
    rendering pages = render_cleanly(out);
    ASSERT_EQ(pages.pages.size(), 1u) << c.zvlcmd;
    EXPECT_NE(squeezed_text(pages).find(c.shown), std::string::npos) << c.zvlcmd;
  }
}

TEST(HostileInput, TenThousandFilesInOneRun) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  constexpr int files = 10000;
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "src/f%05d.txt", i);
    tree.write(name, std::string("file ") + name + "\n");
  }
  const std::string out = tree.at("out.ps");
  program_setup in_src;
  in_src.cwd = tree.at("src");

  program_result r = run_program({"-D" + out, "*.txt"}, in_src);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string jobs = read_file(out);
  EXPECT_EQ(count_of(jobs, "%!PS-Adobe-3.0"), static_cast<size_t>(files));
  EXPECT_EQ(count_of(jobs, job_closing), static_cast<size_t>(files));
  // In order, and the last job is as whole as the first: print the last one.
  EXPECT_LT(jobs.find("(file src/f00000.txt)"), jobs.find("(file src/f00001.txt)"));
  const size_t last = jobs.rfind("%!PS-Adobe-3.0");
  write_file(tree.at("last.ps"), std::string_view(jobs).substr(last));
  rendering pages = render_cleanly(tree.at("last.ps"));
  ASSERT_EQ(pages.pages.size(), 1u);
  EXPECT_NE(without_blanks(pages.pages[0]).find("filesrc/f09999.txt"), std::string::npos);
}
