// The usage screen and the version line, as the built program writes them.
#include <gtest/gtest.h>

#include <string>

#include "support/program.h"

namespace {

// Expected bytes of the plain screen, every line ending in CR LF; the first line carries a space
// before its CR LF that the --version line lacks, so the two are compared separately.
const char* const usage_screen =
    "ZORVEL version 2.2 \r\n"
    "Prints text files on PostScript printers, one job per file.\r\n"
    "Usage: zorvel [switches] filename(s)\r\n"
    "       -Dx     Select line printer LPTx (default=1)\r\n"
    "       -Dstr   Select output filename\r\n"
    "       -E      Expand Tabs to Spaces (default=8)\r\n"
    "       -F      Font name for listing (default=Courier)\r\n"
    "       -K      Kill Formfeeds when printing\r\n"
    "       -L      Landscape orientation\r\n"
    "       -M      Replace copyright message\r\n"
    "       -N      Document Number\r\n"
    "       -Q      Quick Fast (no 'WC' or page total)\r\n"
    "       -S      Font Size in points (default=10pts)\r\n"
    "       -T      Title (default is filename)\r\n"
    "       -V      Verbose mode\r\n";

TEST(PrintUsage, NoArgumentsShowsTheScreenAndReadsNoEnvironment) {
  // A bad switch in ZVLCMD would end the run if the environment were read.
  program_result r = run_program({}, {.env = {{"ZVLCMD", "-X"}}});
  // Status 0 and an empty standard error, where a lone bad switch in ZVLCMD ends other runs with
  // 255, show the variable was never parsed.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, usage_screen);
  EXPECT_EQ(r.err, "");
}

TEST(PrintUsage, HelpAddsWhatThisHostAdds) {
  program_result help = run_program({"--help"});
  EXPECT_EQ(help.status, 0);
  // The --help output is the plain screen byte for byte followed by the extra block, so any change
  // to usage_screen also changes what this test expects.
  EXPECT_EQ(help.out, std::string(usage_screen) +
                          "On Linux also:\r\n"
                          "       -Cset   Character set: utf8, latin1, cp437 or raw (default: the "
                          "locale's)\r\n"
                          "       -D-     Write the jobs to standard output\r\n"
                          "       -Pname  Print on CUPS destination name (-P: the default "
                          "destination)\r\n"
                          "       -W      Wrap long lines at the frame\r\n"
                          "       -       Print standard input\r\n"
                          "       --      Take every later argument as a file name\r\n"
                          "       --help  Show this screen\r\n"
                          "       --version  Show the version\r\n"
                          "A file may be named by its absolute path: /home/ann/notes.txt\r\n");
  EXPECT_EQ(help.err, "");
}

// --version prints just the single version line and exits 0; standard error is not checked in this
// case.
TEST(PrintUsage, VersionOnTheCommandLine) {
  program_result version = run_program({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ZORVEL version 2.2\r\n");
}

}  // namespace
