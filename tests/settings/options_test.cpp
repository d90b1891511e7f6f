// Switches: every letter, number reading, the three forms of -D, text values
// cut to their capacity, unrecognised switches, and the splitting of ZVLCMD.
#include "settings/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/status.h"
#include "platform/text_stream.h"
#include "support/scoped_state.h"

namespace {

// The exit status a switch failed with, or none when it was applied.
struct switch_outcome {
  // Left empty when the run_status reports ok, so a test can write EXPECT_FALSE(outcome.status)
  // for success and compare it with 255 for a failure.
  std::optional<int> status;
  std::string message;  // the failure's message, line feeds as '\n'
};

// Turns a run_status into plain values that gtest can compare and print. The exit status is read
// only when the status is not ok, but the message is copied in both cases, so tests can also check
// that a success carries an empty message.
switch_outcome outcome_of(const run_status& status) {
  switch_outcome outcome;
  if (!status.ok()) outcome.status = status.exit_status();
  outcome.message = status.message();
  return outcome;
}

// Passes one token, as it would appear in argv, to process_cmdline_option. The options are changed
// in place, so a case that needs a clean start must call set_default_options first.
switch_outcome apply_switch(std::string_view token, print_options& options) {
  return outcome_of(process_cmdline_option(token, options));
}

// Like apply_switch, but for a whole ZVLCMD value, which process_environ_options splits and
// applies token by token.
switch_outcome apply_environ(std::string_view zvlcmd, print_options& options) {
  return outcome_of(process_environ_options(zvlcmd, options));
}

// Gives each test its own print_options; the three aliases below only group the tests under the
// name of the function they exercise.
class SwitchTest : public ::testing::Test {
 protected:
  print_options options;
};

using SetDefaultOptions = SwitchTest;
using ProcessCmdlineOption = SwitchTest;
using ProcessEnvironOptions = SwitchTest;

// Checks each field against its default value. The label names the case in failure output, because
// loops call this for many tokens.
void expect_defaults(const print_options& o, const char* label) {
  EXPECT_TRUE(o.portrait) << label;
  EXPECT_FALSE(o.wrap_lines) << label;
  EXPECT_EQ(o.charset, char_set::raw) << label;
  EXPECT_FALSE(o.kill_formfeeds) << label;
  EXPECT_FALSE(o.quick_mode) << label;
  EXPECT_EQ(o.fontsize, 10) << label;
  EXPECT_EQ(o.fontname, "Courier") << label;
  EXPECT_EQ(o.tab_width, 8) << label;
  EXPECT_EQ(o.outfn, "LPT1") << label;
  EXPECT_FALSE(o.spooler_destination) << label;
  EXPECT_EQ(o.title_text, "") << label;
  EXPECT_FALSE(o.title) << label;
  EXPECT_EQ(o.docnum_text, "n/a") << label;
  EXPECT_EQ(o.message, "Printed with ZORVEL 2.2") << label;
  EXPECT_FALSE(o.verbose) << label;
}

// Checks two ways of getting defaults: a value-initialised print_options, and set_default_options
// after every field has been moved off its default, so a field it does not reset would show up.
TEST_F(SetDefaultOptions, GivesEveryDefault) {
  expect_defaults(print_options{}, "print_options{}");

  options.portrait = false;
  options.wrap_lines = true;
  options.charset = char_set::cp437;
  options.kill_formfeeds = true;
  options.quick_mode = true;
  options.fontsize = 3;
  options.fontname = "Times-Roman";
  options.tab_width = 2;
  options.outfn = "x";
  options.spooler_destination = true;
  options.title_text = "changed";
  options.title = true;
  options.docnum_text = "DOC-7";
  options.message = "Draft";
  options.verbose = true;
  set_default_options(options);
  expect_defaults(options, "set_default_options");
}

TEST_F(ProcessCmdlineOption, EveryLetterWithDashOrSlashInEitherCase) {
  struct Case {
    char letter;
    const char* value;
    std::function<bool(const print_options&)> applied;
  };
  // Each predicate must be false on defaults, so its being true afterwards proves the switch set
  // the field; for example 'd' with "3" must give "LPT3" because the default is "LPT1".
  const Case cases[] = {
      {'c', "latin1", [](const print_options& o) { return o.charset == char_set::latin1; }},
      {'d', "3", [](const print_options& o) { return o.outfn == "LPT3"; }},
      {'e', "4", [](const print_options& o) { return o.tab_width == 4; }},
      {'f', "Times-Roman", [](const print_options& o) { return o.fontname == "Times-Roman"; }},
      {'k', "", [](const print_options& o) { return o.kill_formfeeds; }},
      {'l', "", [](const print_options& o) { return !o.portrait; }},
      {'m', "Draft", [](const print_options& o) { return o.message == "Draft"; }},
      {'n', "DOC-7", [](const print_options& o) { return o.docnum_text == "DOC-7"; }},
      {'p', "q", [](const print_options& o) { return o.spooler_destination && o.outfn == "q"; }},
      {'q', "", [](const print_options& o) { return o.quick_mode; }},
      {'s', "12", [](const print_options& o) { return o.fontsize == 12; }},
      {'t', "Report", [](const print_options& o) { return o.title && o.title_text == "Report"; }},
      {'v', "", [](const print_options& o) { return o.verbose; }},
      {'w', "", [](const print_options& o) { return o.wrap_lines; }},
  };
  for (const Case& c : cases) {
    // Upper case by offset, which works because every letter in the table is a lowercase a to z.
    const char upper = static_cast<char>(c.letter - 'a' + 'A');
    for (char lead : {'-', '/'}) {
      for (char letter : {c.letter, upper}) {
        // The value follows the letter with no separator: lead '/', letter 'T' and value "Report"
        // give "/TReport".
        const std::string token = std::string{lead, letter} + c.value;
        set_default_options(options);
        // ASSERT rather than EXPECT: if the predicate already held on defaults, the check after
        // the switch would prove nothing.
        ASSERT_FALSE(c.applied(options)) << token << " already holds before the switch";
        switch_outcome outcome = apply_switch(token, options);
        EXPECT_FALSE(outcome.status) << token;
        EXPECT_EQ(outcome.message, "") << token;
        EXPECT_TRUE(c.applied(options)) << token;
      }
    }
  }
}

// The first byte is skipped whatever it is, so a letter, a plus sign or a tab works as the switch
// character, and the second byte picks the switch.
TEST_F(ProcessCmdlineOption, FirstCharacterIsNotExamined) {
  for (const char* token : {"xq", "+Q", "QQ", "\tq"}) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(token, options).status) << token;
    EXPECT_TRUE(options.quick_mode) << token;
  }
}

// Switches without a value ignore what follows the letter: "-K-Q" sets kill_formfeeds but not
// quick_mode, and "-V12" leaves fontsize alone.
TEST_F(ProcessCmdlineOption, SwitchesWithoutValueIgnoreTrailingText) {
  EXPECT_FALSE(apply_switch("-Lxyz", options).status);
  EXPECT_FALSE(apply_switch("-V12", options).status);
  EXPECT_FALSE(apply_switch("-K-Q", options).status);
  EXPECT_FALSE(options.portrait);
  EXPECT_TRUE(options.verbose);
  EXPECT_TRUE(options.kill_formfeeds);
  EXPECT_FALSE(options.quick_mode);
  EXPECT_EQ(options.fontsize, 10);
}

// The cases show the reading: optional white space, then one optional sign, then digits up to the
// first non-digit. With no digits the field keeps its earlier value. Otherwise the result wraps to
// 16 bits: 65537 = 65536 + 1 gives 1, -1 gives 65535, and 2^32 + 1 gives 1, so long digit strings
// wrap rather than saturate.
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

// The tab width is read the same way, with the same 16-bit wrap: -8 gives 65536 - 8 = 65528, and
// 65540 - 65536 gives 4. fontsize is checked as well, so that -E is seen to change only its own
// field.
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

// A value with no digits leaves the earlier setting in place rather than restoring the default: 14
// survives "-Sbig" and 3 survives a bare "-E".
TEST_F(ProcessCmdlineOption, MalformedNumberKeepsAnEarlierValue) {
  apply_switch("-S14", options);
  apply_switch("-Sbig", options);
  apply_switch("-E3", options);
  apply_switch("-E", options);
  EXPECT_EQ(options.fontsize, 14);
  EXPECT_EQ(options.tab_width, 3);
}

// A digit right after -D names a port: only that digit is used, giving "LPT" plus the digit. A '-'
// in that first place, or no value at all, empties the name. Any other value, including one
// starting with a blank, is copied byte for byte, so "x-" stays "x-".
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
    EXPECT_EQ(options.outfn, c.expected) << c.token;
  }
}

// -P stores its whole value as the output name, even digits, and sets spooler_destination; -D
// clears that flag. Whichever of the two comes later decides both the name and the flag.
TEST_F(ProcessCmdlineOption, PrinterSwitchNamesASpoolerDestination) {
  struct Case {
    std::vector<std::string> tokens;
    std::string outfn;
    bool spooler_destination;
  };
  const Case cases[] = {
      {{"-Pq"}, "q", true},
      {{"/plaser"}, "laser", true},
      {{"-P"}, "", true},  // the default destination
      {{"-Poffice/duplex"}, "office/duplex", true},
      {{"-P2"}, "2", true},  // a name, not a port number
      {{"-P-"}, "-", true},
      {{"-Pq", "-D-"}, "", false},  // -D and -P set one output: the later holds
      {{"-Pq", "-D3"}, "LPT3", false},
      {{"-Pq", "-Dout.ps"}, "out.ps", false},
      {{"-Dout.ps", "-Pq"}, "q", true},
      {{"-D-", "-P"}, "", true},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    for (const std::string& token : c.tokens) {
      EXPECT_FALSE(apply_switch(token, options).status) << token;
    }
    // Failure output names only the last token of each sequence.
    EXPECT_EQ(options.outfn, c.outfn) << c.tokens.back();
    EXPECT_EQ(options.spooler_destination, c.spooler_destination) << c.tokens.back();
  }
}

// Unlike the text fields tested further on, outfn keeps all 300 bytes of the name.
TEST_F(ProcessCmdlineOption, OutputNameIsNeverCut) {
  const std::string name(300, 'o');
  apply_switch("-D" + name, options);
  EXPECT_EQ(options.outfn, name);
}

// -F, -M and -N take everything after the letter as it stands: a leading blank stays in the font
// name, and quotes and backslashes have no special meaning on the command line. A bare -N empties
// docnum_text.
TEST_F(ProcessCmdlineOption, TextValuesAreTakenAsTheyStand) {
  apply_switch("-F Courier-Bold", options);
  apply_switch("-M\"quoted\" (and \\ escaped)", options);
  apply_switch("-N", options);
  EXPECT_EQ(options.fontname, " Courier-Bold");
  EXPECT_EQ(options.message, "\"quoted\" (and \\ escaped)");
  EXPECT_EQ(options.docnum_text, "");
}

// A bare -T still sets the title flag, and it replaces earlier title text with the empty value.
TEST_F(ProcessCmdlineOption, EmptyTitleStillSetsTheFlag) {
  options.title_text = "before";
  apply_switch("-T", options);
  EXPECT_TRUE(options.title);
  EXPECT_EQ(options.title_text, "");
}

// Switches are applied in call order to one shared print_options, so each later value overwrites
// the earlier one, whatever the lead character or letter case.
TEST_F(ProcessCmdlineOption, LaterSwitchWins) {
  apply_switch("-S8", options);
  apply_switch("-S12", options);
  apply_switch("-D2", options);
  apply_switch("-Dfile.ps", options);
  apply_switch("-Tone", options);
  apply_switch("/ttwo", options);
  EXPECT_EQ(options.fontsize, 12);
  EXPECT_EQ(options.outfn, "file.ps");
  EXPECT_EQ(options.title_text, "two");
}

TEST_F(ProcessCmdlineOption, TextValuesAreCutToTheirCapacity) {
  // Each field is tested at its exact limit and one byte past it: 39 bytes for fontname,
  // title_text and docnum_text, 253 for message.
  const std::string bytes39(39, 'a');
  const std::string bytes40 = bytes39 + "b";
  const std::string bytes253(253, 'm');
  const std::string bytes300 = bytes253 + std::string(47, 'z');
  // Bytes above 0x7F count one each.
  const std::string high(45, '\xE9');

  struct Case {
    std::string token;
    // The field is read through a lambda after the switch has run; the lambda captures this, so it
    // sees the fixture's options as they are after each reset.
    std::function<const std::string&()> field;
    std::string expected;
  };
  // Longer values are cut, not rejected, and the first bytes are kept: bytes40 loses its final
  // 'b'. The run continues with no failure status.
  const Case cases[] = {
      {"-F" + bytes39, [this]() -> const std::string& { return options.fontname; }, bytes39},
      {"-F" + bytes40, [this]() -> const std::string& { return options.fontname; }, bytes39},
      {"-T" + bytes39, [this]() -> const std::string& { return options.title_text; }, bytes39},
      {"-T" + bytes40, [this]() -> const std::string& { return options.title_text; }, bytes39},
      {"-T" + high, [this]() -> const std::string& { return options.title_text; }, std::string(39, '\xE9')},
      {"-N" + bytes40, [this]() -> const std::string& { return options.docnum_text; }, bytes39},
      {"-N" + bytes39, [this]() -> const std::string& { return options.docnum_text; }, bytes39},
      {"-M" + bytes253, [this]() -> const std::string& { return options.message; }, bytes253},
      {"-M" + bytes253 + "x", [this]() -> const std::string& { return options.message; }, bytes253},
      {"-M" + bytes300, [this]() -> const std::string& { return options.message; }, bytes253},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(c.field(), c.expected) << c.token;
  }
}

// An unrecognised letter fails with status 255 and leaves every option at its default. The message
// shows the letter after a '-' even for '/' or no switch character, then the whole token in
// brackets. Tokens shorter than two bytes report a 0x00 letter, so those messages are built with
// explicit lengths: 29 bytes for a one-byte token, 28 for the empty one.
TEST_F(ProcessCmdlineOption, UnrecognisedSwitchEndsTheRun) {
  struct Case {
    std::string token;
    std::string message;
  };
  const Case cases[] = {
      {"-X", "Switch -X not recognized [-X]\n"},
      {"-x", "Switch -x not recognized [-x]\n"},
      {"-A5", "Switch -A not recognized [-A5]\n"},
      {"/readme.txt", "Switch -r not recognized [/readme.txt]\n"},
      {"notes.txt", "Switch -o not recognized [notes.txt]\n"},
      {"--help", "Switch -- not recognized [--help]\n"},
      {"-1", "Switch -1 not recognized [-1]\n"},
      {"- ", "Switch -  not recognized [- ]\n"},
      {"-\xC3\xA9", "Switch -\xC3 not recognized [-\xC3\xA9]\n"},
      // No letter at all: the byte 0x00 stands where the letter would.
      {"-", std::string("Switch -\0 not recognized [-]\n", 29)},
      {"/", std::string("Switch -\0 not recognized [/]\n", 29)},
      {"q", std::string("Switch -\0 not recognized [q]\n", 29)},
      {"", std::string("Switch -\0 not recognized []\n", 28)},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    switch_outcome outcome = apply_switch(c.token, options);
    EXPECT_EQ(outcome.status, 255) << c.token;
    EXPECT_EQ(outcome.message, c.message) << c.token;
    expect_defaults(options, c.token.c_str());  // nothing changed
  }
}

// The -C value is matched against the four names in any letter case. The field is first set to a
// different set, so a pass cannot come from the starting value.
TEST_F(ProcessCmdlineOption, CharacterSetByNameInAnyCase) {
  struct Case {
    const char* token;
    char_set expected;
  };
  const Case cases[] = {
      {"-Cutf8", char_set::utf8},     {"-CUTF8", char_set::utf8},   {"/cUtf8", char_set::utf8},
      {"-Clatin1", char_set::latin1}, {"-CLATIN1", char_set::latin1},
      {"-Ccp437", char_set::cp437},   {"-CCP437", char_set::cp437}, {"-Craw", char_set::raw},
      {"-CRaw", char_set::raw},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    // raw is the default, so the raw cases start from utf8 and all other cases start from raw.
    options.charset = c.expected == char_set::raw ? char_set::utf8 : char_set::raw;
    EXPECT_FALSE(apply_switch(c.token, options).status) << c.token;
    EXPECT_EQ(options.charset, c.expected) << c.token;
  }
}

// Apart from letter case, the name must match exactly: a hyphen, a trailing blank or an empty
// value all fail with 255. The message quotes the value as given, and the options stay at
// defaults.
TEST_F(ProcessCmdlineOption, UnknownCharacterSetEndsTheRun) {
  struct Case {
    const char* token;
    const char* message;
  };
  const Case cases[] = {
      {"-Ckoi8-r", "Unknown character set \"koi8-r\" (utf8, latin1, cp437 or raw)\n"},
      {"-Cutf-8", "Unknown character set \"utf-8\" (utf8, latin1, cp437 or raw)\n"},
      {"-Cutf8 ", "Unknown character set \"utf8 \" (utf8, latin1, cp437 or raw)\n"},
      {"-C", "Unknown character set \"\" (utf8, latin1, cp437 or raw)\n"},
  };
  for (const Case& c : cases) {
    set_default_options(options);
    switch_outcome outcome = apply_switch(c.token, options);
    EXPECT_EQ(outcome.status, 255) << c.token;
    EXPECT_EQ(outcome.message, c.message) << c.token;
    expect_defaults(options, c.token);  // nothing changed
  }
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides. Its codeset after a
// dot gives utf8 when it reads UTF-8, utf8 or Utf_8 in any case, even with an @ modifier after it.
// Any other value, a value with no dot, or no variable at all gives raw.
TEST(LocaleCharSet, UtfEightOnlyWhenTheFirstSetVariableSaysSo) {
  using value = std::optional<std::string_view>;
  struct Case {
    value lc_all, lc_ctype, lang;
    char_set expected;
  };
  // A disengaged optional stands for an unset variable, which is not the same as one set to an
  // empty value.
  const value unset;
  const Case cases[] = {
      {unset, unset, unset, char_set::raw},
      {unset, unset, "en_US.UTF-8", char_set::utf8},
      {unset, unset, "C.utf8", char_set::utf8},
      {unset, unset, "de_DE.UTF-8@euro", char_set::utf8},
      {unset, unset, "sv_SE.Utf_8", char_set::utf8},
      {unset, unset, "C", char_set::raw},
      {unset, unset, "POSIX", char_set::raw},
      {unset, unset, "en_US", char_set::raw},
      {unset, unset, "de_DE.ISO-8859-1", char_set::raw},
      {unset, unset, "UTF-8", char_set::raw},  // no dot: a name, not a codeset
      {unset, unset, "en_US.UTF-16", char_set::raw},
      // LC_ALL before LC_CTYPE before LANG; an empty value counts as unset.
      {"C", unset, "en_US.UTF-8", char_set::raw},
      {"", unset, "en_US.UTF-8", char_set::utf8},
      {unset, "C", "en_US.UTF-8", char_set::raw},
      {unset, "fr_FR.UTF-8", "C", char_set::utf8},
      {"", "", "C.UTF-8", char_set::utf8},
      {"en_GB.UTF-8", "C", "C", char_set::utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale_char_set(c.lc_all, c.lc_ctype, c.lang), c.expected)
        << c.lc_all.value_or("(unset)") << " " << c.lc_ctype.value_or("(unset)") << " "
        << c.lang.value_or("(unset)");
  }
}

// Standard output and standard error are both captured during the test and must stay empty, both
// for a failing switch and for -V: the message is only returned.
TEST_F(ProcessCmdlineOption, WritesNothingItself) {
  // The message is handed back; the driver decides which stream it goes to
  // (standard error once the jobs go to standard output).
  scoped_capture out(standard_output());
  scoped_capture err(standard_error());
  switch_outcome outcome = apply_switch("-Z", options);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.message, "Switch -Z not recognized [-Z]\n");
  EXPECT_FALSE(apply_switch("-V", options).status);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err.text(), "");
}

// Splitting happens at runs of blanks and tabs outside quotes. A double quote toggles quoting and
// is dropped, so a"b c"d gives "ab cd". Inside quotes a blank is kept, a tab still splits, and a
// backslash copies the next character literally; outside quotes a backslash is an ordinary
// character. No empty tokens are produced.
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

// Splitting applies no length limit: a 400-byte token comes back whole.
TEST(SplitEnvironSwitches, LongValueIsNotCut) {
  const std::string name(400, 'n');
  EXPECT_EQ(split_environ_switches("-L -D" + name + " -Q"),
            (std::vector<std::string>{"-L", "-D" + name, "-Q"}));
}

// A value that splits into no tokens succeeds with no message and leaves the defaults in place.
TEST_F(ProcessEnvironOptions, ValueWithoutSwitchesChangesNothing) {
  // (An unset ZVLCMD is not scanned at all; the driver sees to that.)
  for (const char* value : {"", "   ", "\t\t", "\"\""}) {
    switch_outcome outcome = apply_environ(value, options);
    EXPECT_FALSE(outcome.status) << "[" << value << "]";
    EXPECT_EQ(outcome.message, "") << "[" << value << "]";
    expect_defaults(options, value);
  }
}

// Tokens are applied left to right, so -S11 overrides -S9. Quoted tokens arrive without their
// quotes but with their blanks, and a backslash outside quotes stays in the output name.
TEST_F(ProcessEnvironOptions, AppliesEveryTokenInOrder) {
  switch_outcome outcome =
      apply_environ("-L  \"-MSales report\" -S9 -S11 \"-TYear end\" -Dc:\\out.ps", options);
  EXPECT_FALSE(outcome.status);
  EXPECT_EQ(outcome.message, "");
  EXPECT_FALSE(options.portrait);
  EXPECT_EQ(options.message, "Sales report");
  EXPECT_EQ(options.fontsize, 11);
  EXPECT_TRUE(options.title);
  EXPECT_EQ(options.title_text, "Year end");
  EXPECT_EQ(options.outfn, "c:\\out.ps");
}

// The first byte of each token is skipped, so "readme.txt" selects 'e' with the value "adme.txt".
// That value holds no digit, so the tab width stays 8.
TEST_F(ProcessEnvironOptions, TokensNeedNoSwitchCharacter) {
  // xq is -Q; readme.txt is -E with a value that holds no digit.
  EXPECT_FALSE(apply_environ("xq readme.txt", options).status);
  EXPECT_TRUE(options.quick_mode);
  EXPECT_EQ(options.tab_width, 8);
}

// Processing stops at the first failing token: -L before it stays applied, and -Q after it is
// never reached. The failure comes back with its status and message unchanged.
TEST_F(ProcessEnvironOptions, UnrecognisedTokenEndsTheRun) {
  switch_outcome outcome = apply_environ("-L notes.txt -Q", options);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.message, "Switch -o not recognized [notes.txt]\n");
  EXPECT_FALSE(options.portrait);    // applied before the bad token
  EXPECT_FALSE(options.quick_mode);  // never reached
}

// "x" has no second byte, so the reported letter is the 0x00 byte and the message is 29 bytes
// long.
TEST_F(ProcessEnvironOptions, OneCharacterTokenHasNoLetter) {
  switch_outcome outcome = apply_environ("-L x", options);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.message, std::string("Switch -\0 not recognized [x]\n", 29));
}

// The environment value is applied first and the command line afterwards to the same options: -S12
// overrides the environment's -S8, while -E3, which the command line does not touch, stays.
TEST_F(ProcessEnvironOptions, CommandLineComesAfter) {
  EXPECT_FALSE(apply_environ("-S8 -E3", options).status);
  apply_switch("-S12", options);
  EXPECT_EQ(options.fontsize, 12);
  EXPECT_EQ(options.tab_width, 3);
}

}  // namespace
