// The character set of a run, as the built program meets it: -C by name,
// in ZVLCMD too, an unknown name refused before anything is printed, the
// locale's default, and ASCII text printed byte for byte alike in every set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ghostscript.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

using env_list = std::vector<std::pair<std::string, std::string>>;

// The job the program writes to standard output for `file`.
program_result job_of(temp_tree& tree, const std::vector<std::string>& switches,
                      const env_list& env = {}) {
  std::vector<std::string> args = {"-D-"};
  args.insert(args.end(), switches.begin(), switches.end());
  args.push_back("text.txt");
  return run_program(args, {.env = env, .cwd = tree.path()});
}

TEST(CharacterSet, UnknownNameEndsTheRunBeforeAnythingIsPrinted) {
  temp_tree tree;
  tree.write("text.txt", "abc\n");
  struct Case {
    std::vector<std::string> args;
    env_list env;
    std::string message;
  };
  const Case cases[] = {
      {{"-Ckoi8-r", "-Dout.ps", "text.txt"}, {}, "Unknown character set \"koi8-r\" (utf8, latin1, cp437 or raw)\r\n"},
      {{"-Dout.ps", "text.txt", "/Cutf-8"}, {}, "Unknown character set \"utf-8\" (utf8, latin1, cp437 or raw)\r\n"},
      {{"-Dout.ps", "text.txt"}, {{"ZVLCMD", "-C"}}, "Unknown character set \"\" (utf8, latin1, cp437 or raw)\r\n"},
  };
  for (const Case& c : cases) {
    const program_result r = run_program(c.args, {.env = c.env, .cwd = tree.path()});
    EXPECT_EQ(r.status, 255) << c.message;
    EXPECT_EQ(r.out, c.message);
    EXPECT_EQ(r.err, "");
    // The output was never opened.
    EXPECT_EQ(read_file(tree.at("out.ps")), "");
  }
  // With the jobs on standard output the message goes to standard error.
  const program_result r = job_of(tree, {"-Cebcdic"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Unknown character set \"ebcdic\" (utf8, latin1, cp437 or raw)\r\n");
}

TEST(CharacterSet, TheLocaleGivesTheDefaultAndSwitchesOverrideIt) {
  temp_tree tree;
  tree.write("text.txt", "Caf\xC3\xA9\n");
  const std::string as_utf8 = "(Caf\xE9) show";
  const std::string as_raw = "(Caf\xC3\xA9) show";
  struct Case {
    const char* what;
    std::vector<std::string> switches;
    env_list env;
    std::string shown;
  };
  const Case cases[] = {
      {"no locale", {}, {}, as_raw},
      {"a UTF-8 LANG", {}, {{"LANG", "en_US.UTF-8"}}, as_utf8},
      {"C.UTF-8", {}, {{"LANG", "C.UTF-8"}}, as_utf8},
      {"a Latin-1 LANG", {}, {{"LANG", "de_DE.ISO-8859-1"}}, as_raw},
      {"LC_ALL before LANG", {}, {{"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, as_raw},
      {"LC_CTYPE before LANG", {}, {{"LC_CTYPE", "fr_FR.UTF-8"}, {"LANG", "C"}}, as_utf8},
      {"-Craw in a UTF-8 locale", {"-Craw"}, {{"LANG", "C.UTF-8"}}, as_raw},
      {"-Cutf8 without one", {"-Cutf8"}, {}, as_utf8},
      {"ZVLCMD", {}, {{"ZVLCMD", "-Cutf8"}}, as_utf8},
      {"the command line after ZVLCMD", {"-CRAW"}, {{"ZVLCMD", "-Cutf8"}}, as_raw},
      {"-Clatin1 reads each byte", {"-Clatin1"}, {{"LANG", "C.UTF-8"}}, "(Caf\xC3\xA9) show"},
  };
  for (const Case& c : cases) {
    const program_result r = job_of(tree, c.switches, c.env);
    EXPECT_EQ(r.status, 0) << c.what << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.what;
  }
}

TEST(CharacterSet, AsciiTextPrintsByteForByteAlikeInEverySet) {
  temp_tree tree;
  // Every ASCII byte but 0x1A, which ends the text, with lines, tabs, form
  // feeds and the escaped bytes, and a long line.
  std::string text;
  for (int b = 0; b < 0x80; ++b) {
    if (b != 0x1A) text += static_cast<char>(b);
  }
  text += "\n(a) \\ b\tc\n" + std::string(300, 'x') + "\n\fend\n";
  tree.write("text.txt", text);
  for (bool quick : {false, true}) {
    std::vector<std::string> switches = {"-Craw"};
    if (quick) switches.push_back("-Q");
    const program_result raw = job_of(tree, switches);
    ASSERT_EQ(raw.status, 0);
    for (const char* set : {"-Cutf8", "-Clatin1", "-Ccp437"}) {
      switches[0] = set;
      EXPECT_EQ(job_of(tree, switches).out, raw.out) << set << (quick ? " -Q" : "");
    }
    switches.erase(switches.begin());
    EXPECT_EQ(job_of(tree, switches, {{"LANG", "en_US.UTF-8"}}).out, raw.out) << "UTF-8 locale";
  }
}

TEST(CharacterSet, QuickModeFindsTheFontsTheTextNeeds) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // The box drawing and the named glyph come last: quick mode still reads the
  // whole text before the prolog.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "plain line\n";
  text += "\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x94\x82 \xF0\x9F\x98\x80\n";
  tree.write("text.txt", text);
  const program_result r = job_of(tree, {"-Q", "-Cutf8"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("/ZvLatinBody /Courier zvrecode"), std::string::npos);
  EXPECT_NE(r.out.find("/ZvDrawn 8 dict"), std::string::npos);
  tree.write("out.ps", r.out);
  const rendering pages = render_text(tree.at("out.ps"));
  EXPECT_EQ(pages.status, 0) << pages.log;
  ASSERT_FALSE(pages.pages.empty());
  EXPECT_NE(pages.pages.back().find("Łódź │ \xEF\xBF\xBD"), std::string::npos) << pages.pages.back();
}

}  // namespace
