// Switches: every letter, number reading, the three forms of -D, text values
// cut to their capacity, unrecognised switches, and the splitting of ZVLCMD.
#include "job/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job/run_end.h"
#include "job/settings.h"
#include "platform/text_stream.h"
#include "support/scoped_state.h"

namespace {

// The status a run ended with, or none when the switch was applied.
struct switch_outcome {
  std::optional<int> status;
  std::string out;  // what reached standard output
};

switch_outcome apply_switch(std::string_view token, print_options& options) {
  switch_outcome outcome;
  scoped_capture capture(standard_output());
  try {
    process_cmdline_option(token, options);
  } catch (const run_ended& ended) {
    outcome.status = ended.status;
  }
  outcome.out = capture.text();
  return outcome;
}

switch_outcome apply_environ(print_options& options) {
  switch_outcome outcome;
  scoped_capture capture(standard_output());
  try {
    process_environ_options(options);
  } catch (const run_ended& ended) {
    outcome.status = ended.status;
  }
  outcome.out = capture.text();
  return outcome;
}

// Sets ZVLCMD (or unsets it) for one test and restores it afterwards.
class zvlcmd_value {
 public:
  explicit zvlcmd_value(const char* value) {
    if (const char* old = std::getenv("ZVLCMD")) saved_ = old;
    if (value) {
      setenv("ZVLCMD", value, 1);
    } else {
      unsetenv("ZVLCMD");
    }
  }
  ~zvlcmd_value() {
    if (saved_) {
      setenv("ZVLCMD", saved_->c_str(), 1);
    } else {
      unsetenv("ZVLCMD");
    }
  }

 private:
  std::optional<std::string> saved_;
};

class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    send_messages_to_standard_error(false);
    title_text.clear();
    set_default_options(options);
  }
  void TearDown() override { set_default_options(options); }

  print_options options;
};

using SetDefaultOptions = SwitchTest;
using ProcessCmdlineOption = SwitchTest;
using ProcessEnvironOptions = SwitchTest;

TEST_F(SetDefaultOptions, GivesEveryDefault) {
  options.portrait = 0;
  options.fontsize = 3;
  outfn = "x";
  verbose = 1;
  title = 1;
  title_text = "kept";
  set_default_options(options);
  EXPECT_EQ(options.portrait, 1);
  EXPECT_EQ(options.wrap_mode, 0);
  EXPECT_EQ(options.repeat_title, 0);
  EXPECT_EQ(options.kill_formfeeds, 0);
  EXPECT_EQ(options.quick_mode, 0);
  EXPECT_EQ(options.fontsize, 10);
  EXPECT_EQ(options.fontname, "Courier");
  EXPECT_EQ(options.word_count, 0u);
  EXPECT_EQ(options.line_count, 0u);
  EXPECT_EQ(options.page_count, 0u);
  EXPECT_EQ(options.tab_width, 8);
  EXPECT_EQ(outfn, "LPT1");
  EXPECT_EQ(docnum_text, "n/a");
  EXPECT_EQ(message, "Printed with ZORVEL 2.2");
  EXPECT_EQ(verbose, 0);
  EXPECT_EQ(title, 0);
  EXPECT_EQ(title_text, "kept");  // not a default: the driver owns it
}

TEST_F(ProcessCmdlineOption, EveryLetterWithDashOrSlashInEitherCase) {
  struct Case {
    char letter;
    const char* value;
    std::function<bool(const print_options&)> applied;
  };
  const Case cases[] = {
      {'d', "3", [](const print_options&) { return outfn == "LPT3"; }},
      {'e', "4", [](const print_options& o) { return o.tab_width == 4; }},
      {'f', "Times-Roman", [](const print_options& o) { return o.fontname == "Times-Roman"; }},
      {'k', "", [](const print_options& o) { return o.kill_formfeeds == 1; }},
      {'l', "", [](const print_options& o) { return o.portrait == 0; }},
      {'m', "Draft", [](const print_options&) { return message == "Draft"; }},
      {'n', "DOC-7", [](const print_options&) { return docnum_text == "DOC-7"; }},
      {'q', "", [](const print_options& o) { return o.quick_mode == 1; }},
      {'s', "12", [](const print_options& o) { return o.fontsize == 12; }},
      {'t', "Report", [](const print_options&) { return title == 1 && title_text == "Report"; }},
      {'v', "", [](const print_options&) { return verbose == 1; }},
      {'w', "", [](const print_options& o) { return o.wrap_mode == 1; }},
  };
  for (const Case& c : cases) {
    const char upper = static_cast<char>(c.letter - 'a' + 'A');
    for (char lead : {'-', '/'}) {
      for (char letter : {c.letter, upper}) {
        const std::string token = std::string{lead, letter} + c.value;
        set_default_options(options);
        title_text.clear();
        ASSERT_FALSE(c.applied(options)) << token << " already holds before the switch";
        switch_outcome outcome = apply_switch(token, options);
        EXPECT_FALSE(outcome.status) << token;
        EXPECT_EQ(outcome.out, "") << token;
        EXPECT_TRUE(c.applied(options)) << token;
      }
    }
  }
}

TEST_F(ProcessCmdlineOption, FirstCharacterIsNotExamined) {
  for (const char* token : {"xq", "+Q", "QQ", "\tq"}) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(token, options).status) << token;
    EXPECT_EQ(options.quick_mode, 1) << token;
  }
}

TEST_F(ProcessCmdlineOption, SwitchesWithoutValueIgnoreTrailingText) {
  EXPECT_FALSE(apply_switch("-Lxyz", options).status);
  EXPECT_FALSE(apply_switch("-V12", options).status);
  EXPECT_FALSE(apply_switch("-K-Q", options).status);
  EXPECT_EQ(options.portrait, 0);
  EXPECT_EQ(verbose, 1);
  EXPECT_EQ(options.kill_formfeeds, 1);
  EXPECT_EQ(options.quick_mode, 0);
  EXPECT_EQ(options.fontsize, 10);
}

TEST_F(ProcessCmdlineOption, ReadsNumbers) {
  struct Case {
    const char* token;
    unsigned expected;
  };
  const Case cases[] = {
      {"-S12", 12},
      {"-S12pt", 12},
      {"-S0012", 12},
      {"-S0", 0},  // a number, even an unusable one, is taken
      {"-S", 10},
      {"-Sx", 10},
      {"-Spt12", 10},
      {"-S+7", 7},
      {"-S +7", 7},
      {"-S \t\n\v\f\r9", 9},
      {"-S1 2", 1},
      {"-S1e3", 1},
      {"-S-1", 65535},
      {"-S-0", 0},
      {"-S+", 10},
      {"-S-", 10},
      {"-S- 5", 10},  // white space only before the sign
      {"-S++5", 10},
      {"-S+-5", 10},
      {"-S\x01" "5", 10},  // not white space
      {"-S65535", 65535},
      {"-S65536", 0},
      {"-S65537", 1},
      {"-S65546", 10},
      {"-S131072", 0},
      {"-S-65537", 65535},
      {"-S4294967297", 1},           // 2^32 + 1
      {"-S18446744073709551617", 1}, // 2^64 + 1
      {"-S99999999999999999999", 65535},  // 10^20 - 1, and 2^16 divides 10^20
      {"-S00000000000000000000000000000000000000042", 42},
      {"-s8", 8},
      {"/S9", 9},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(options.fontsize, c.expected) << c.token;
  }
}

TEST_F(ProcessCmdlineOption, ReadsTabWidthsLikeFontSizes) {
  struct Case {
    const char* token;
    unsigned expected;
  };
  const Case cases[] = {
      {"-E", 8},      {"-E4", 4},      {"-E4x", 4},        {"-Ex4", 8},
      {"-E 3", 3},    {"-E-8", 65528}, {"-E65540", 4},     {"/e2", 2},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(options.tab_width, c.expected) << c.token;
    EXPECT_EQ(options.fontsize, 10) << c.token;
  }
}

TEST_F(ProcessCmdlineOption, MalformedNumberKeepsAnEarlierValue) {
  apply_switch("-S14", options);
  apply_switch("-Sbig", options);
  apply_switch("-E3", options);
  apply_switch("-E", options);
  EXPECT_EQ(options.fontsize, 14);
  EXPECT_EQ(options.tab_width, 3);
}

TEST_F(ProcessCmdlineOption, OutputNameForms) {
  struct Case {
    const char* token;
    const char* expected;
  };
  const Case cases[] = {
      {"-D2", "LPT2"},
      {"-D12", "LPT1"},  // only the first digit counts
      {"-D0", "LPT0"},
      {"-D9x", "LPT9"},
      {"-d3", "LPT3"},
      {"/D3", "LPT3"},
      {"-D-", ""},
      {"-D-x", ""},
      {"-D--", ""},
      {"-D", ""},
      {"-Dc:\\jobs\\out.ps", "c:\\jobs\\out.ps"},
      {"-Dout.ps", "out.ps"},
      {"-D out.ps", " out.ps"},
      {"-DLPT2", "LPT2"},
      {"-Dx-", "x-"},
      {"-D/dev/null", "/dev/null"},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(outfn, c.expected) << c.token;
  }
}

TEST_F(ProcessCmdlineOption, OutputNameIsNeverCut) {
  const std::string name(300, 'o');
  apply_switch("-D" + name, options);
  EXPECT_EQ(outfn, name);
}

TEST_F(ProcessCmdlineOption, TextValuesAreTakenAsTheyStand) {
  apply_switch("-F Courier-Bold", options);
  apply_switch("-M\"quoted\" (and \\ escaped)", options);
  apply_switch("-N", options);
  EXPECT_EQ(options.fontname, " Courier-Bold");
  EXPECT_EQ(message, "\"quoted\" (and \\ escaped)");
  EXPECT_EQ(docnum_text, "");
}

TEST_F(ProcessCmdlineOption, EmptyTitleStillSetsTheFlag) {
  title_text = "before";
  apply_switch("-T", options);
  EXPECT_EQ(title, 1);
  EXPECT_EQ(title_text, "");
}

TEST_F(ProcessCmdlineOption, LaterSwitchWins) {
  apply_switch("-S8", options);
  apply_switch("-S12", options);
  apply_switch("-D2", options);
  apply_switch("-Dfile.ps", options);
  apply_switch("-Tone", options);
  apply_switch("/ttwo", options);
  EXPECT_EQ(options.fontsize, 12);
  EXPECT_EQ(outfn, "file.ps");
  EXPECT_EQ(title_text, "two");
}

TEST_F(ProcessCmdlineOption, TextValuesAreCutToTheirCapacity) {
  const std::string bytes39(39, 'a');
  const std::string bytes40 = bytes39 + "b";
  const std::string bytes253(253, 'm');
  const std::string bytes300 = bytes253 + std::string(47, 'z');
  // Bytes above 0x7F count one each.
  const std::string high(45, '\xE9');

  struct Case {
    std::string token;
    std::function<const std::string&()> field;
    std::string expected;
  };
  const Case cases[] = {
      {"-F" + bytes39, [this]() -> const std::string& { return options.fontname; }, bytes39},
      {"-F" + bytes40, [this]() -> const std::string& { return options.fontname; }, bytes39},
      {"-T" + bytes39, [] () -> const std::string& { return title_text; }, bytes39},
      {"-T" + bytes40, [] () -> const std::string& { return title_text; }, bytes39},
      {"-T" + high, [] () -> const std::string& { return title_text; }, std::string(39, '\xE9')},
      {"-N" + bytes40, [] () -> const std::string& { return docnum_text; }, bytes39},
      {"-N" + bytes39, [] () -> const std::string& { return docnum_text; }, bytes39},
      {"-M" + bytes253, [] () -> const std::string& { return message; }, bytes253},
      {"-M" + bytes253 + "x", [] () -> const std::string& { return message; }, bytes253},
      {"-M" + bytes300, [] () -> const std::string& { return message; }, bytes253},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    title_text.clear();
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(c.field(), c.expected) << c.token;
  }
}

TEST_F(ProcessCmdlineOption, UnrecognisedSwitchEndsTheRun) {
  struct Case {
    std::string token;
    std::string message;
  };
  const Case cases[] = {
      {"-X", "Switch -X not recognized [-X]\r\n"},
      {"-x", "Switch -x not recognized [-x]\r\n"},
      {"-A5", "Switch -A not recognized [-A5]\r\n"},
      {"/readme.txt", "Switch -r not recognized [/readme.txt]\r\n"},
      {"notes.txt", "Switch -o not recognized [notes.txt]\r\n"},
      {"--help", "Switch -- not recognized [--help]\r\n"},
      {"-1", "Switch -1 not recognized [-1]\r\n"},
      {"- ", "Switch -  not recognized [- ]\r\n"},
      {"-\xC3\xA9", "Switch -\xC3 not recognized [-\xC3\xA9]\r\n"},
      // No letter at all: the byte 0x00 stands where the letter would.
      {"-", std::string("Switch -\0 not recognized [-]\r\n", 30)},
      {"/", std::string("Switch -\0 not recognized [/]\r\n", 30)},
      {"q", std::string("Switch -\0 not recognized [q]\r\n", 30)},
      {"", std::string("Switch -\0 not recognized []\r\n", 29)},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    switch_outcome outcome = apply_switch(c.token, options);
    EXPECT_EQ(outcome.status, 255) << c.token;
    EXPECT_EQ(outcome.out, c.message) << c.token;
  }
}

TEST_F(ProcessCmdlineOption, UnrecognisedSwitchMessageGoesToStandardErrorWhenAsked) {
  // Once the jobs go to standard output, messages keep out of their way.
  send_messages_to_standard_error(true);
  scoped_capture err(standard_error());
  switch_outcome outcome = apply_switch("-Z", options);
  send_messages_to_standard_error(false);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(err.text(), "Switch -Z not recognized [-Z]\r\n");
}

TEST(SplitEnvironSwitches, SplitsAtUnquotedBlanksAndAtEveryTab) {
  using tokens = std::vector<std::string>;
  struct Case {
    std::string value;
    tokens expected;
  };
  const Case cases[] = {
      // The two examples: a quoted token with a blank, and a quoted part
      // inside a token.
      {"-L  \"-MSales report\" -S9", {"-L", "-MSales report", "-S9"}},
      {"-T\"Year end\"", {"-TYear end"}},
      {"-L", {"-L"}},
      {"-L -Q", {"-L", "-Q"}},
      {"", {}},
      {"   ", {}},
      {"\t\t", {}},
      {"\"\"", {}},
      {"\" \"", {" "}},
      {"  -L  ", {"-L"}},
      {"\t-L\t\t-Q\t", {"-L", "-Q"}},
      {"-L\t-Q", {"-L", "-Q"}},
      // A tab splits even inside quotes, also right after a backslash.
      {"\"-Ma\tb\"", {"-Ma", "b"}},
      {"\"-Ma\\\tb\"", {"-Ma", "b"}},
      // Inside quotes a backslash takes the next character as it is.
      {"\"-Ma\\\"b\"", {"-Ma\"b"}},
      {"\"-Ma\\\\b\"", {"-Ma\\b"}},
      {"\"-Ma\\ b\"", {"-Ma b"}},
      {"\"-Ma\\xb\"", {"-Maxb"}},
      {"\"-M\\\\\" -L", {"-M\\", "-L"}},
      // Outside quotes a backslash is an ordinary character.
      {"-Dc:\\jobs\\out.ps", {"-Dc:\\jobs\\out.ps"}},
      {"-Mx\\ -L", {"-Mx\\", "-L"}},
      {"-Mx\\", {"-Mx\\"}},
      {"-Ma\\\"b c\"", {"-Ma\\b c"}},
      // A quote left open is no error; a final backslash inside quotes ends the copy.
      {"\"-Mopen ended", {"-Mopen ended"}},
      {"\"-Mx\\", {"-Mx"}},
      {"-L \"-Mx\\", {"-L", "-Mx"}},
      {"-L\"\"-Q", {"-L-Q"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"-Ma\" \"-Nb\"", {"-Ma", "-Nb"}},
      {"\"-Ma\"\"-Nb\"", {"-Ma-Nb"}},
      {"readme.txt notes.txt", {"readme.txt", "notes.txt"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_environ_switches(c.value), c.expected) << "[" << c.value << "]";
  }
}

TEST(SplitEnvironSwitches, LongValueIsNotCut) {
  const std::string name(400, 'n');
  EXPECT_EQ(split_environ_switches("-L -D" + name + " -Q"),
            (std::vector<std::string>{"-L", "-D" + name, "-Q"}));
}

TEST_F(ProcessEnvironOptions, UnsetVariableChangesNothing) {
  zvlcmd_value unset(nullptr);
  environ_str = "stale";
  switch_outcome outcome = apply_environ(options);
  EXPECT_FALSE(outcome.status);
  EXPECT_FALSE(environ_str.has_value());
  EXPECT_EQ(options.fontsize, 10);
  EXPECT_EQ(outfn, "LPT1");
}

TEST_F(ProcessEnvironOptions, EmptyVariableIsSetButHoldsNoSwitch) {
  zvlcmd_value empty("");
  switch_outcome outcome = apply_environ(options);
  EXPECT_FALSE(outcome.status);
  ASSERT_TRUE(environ_str.has_value());
  EXPECT_EQ(*environ_str, "");
  EXPECT_EQ(outcome.out, "");
}

TEST_F(ProcessEnvironOptions, AppliesEveryTokenInOrder) {
  zvlcmd_value value("-L  \"-MSales report\" -S9 -S11 \"-TYear end\" -Dc:\\out.ps");
  switch_outcome outcome = apply_environ(options);
  EXPECT_FALSE(outcome.status);
  EXPECT_EQ(*environ_str, "-L  \"-MSales report\" -S9 -S11 \"-TYear end\" -Dc:\\out.ps");
  EXPECT_EQ(options.portrait, 0);
  EXPECT_EQ(message, "Sales report");
  EXPECT_EQ(options.fontsize, 11);
  EXPECT_EQ(title, 1);
  EXPECT_EQ(title_text, "Year end");
  EXPECT_EQ(outfn, "c:\\out.ps");
}

TEST_F(ProcessEnvironOptions, TokensNeedNoSwitchCharacter) {
  // xq is -Q; readme.txt is -E with a value that holds no digit.
  zvlcmd_value value("xq readme.txt");
  EXPECT_FALSE(apply_environ(options).status);
  EXPECT_EQ(options.quick_mode, 1);
  EXPECT_EQ(options.tab_width, 8);
}

TEST_F(ProcessEnvironOptions, UnrecognisedTokenEndsTheRun) {
  zvlcmd_value value("-L notes.txt -Q");
  switch_outcome outcome = apply_environ(options);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, "Switch -o not recognized [notes.txt]\r\n");
  EXPECT_EQ(options.portrait, 0);    // applied before the bad token
  EXPECT_EQ(options.quick_mode, 0);  // never reached
}

TEST_F(ProcessEnvironOptions, OneCharacterTokenHasNoLetter) {
  zvlcmd_value value("-L x");
  switch_outcome outcome = apply_environ(options);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.out, std::string("Switch -\0 not recognized [x]\r\n", 30));
}

TEST_F(ProcessEnvironOptions, CommandLineComesAfter) {
  zvlcmd_value value("-S8 -E3");
  apply_environ(options);
  apply_switch("-S12", options);
  EXPECT_EQ(options.fontsize, 12);
  EXPECT_EQ(options.tab_width, 3);
}

}  // namespace
