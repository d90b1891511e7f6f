// The usage screen and the version line.
#include "job/usage.h"

#include <string>

#include "platform/text_stream.h"
#include "settings/settings.h"

namespace {

// Writes help text to standard output: print_usage writes the switch list, print_help writes that
// list and then the host's extra switches, and print_version writes a single version line. The
// usage screen's first line gets its version at compile time, because ZORVEL_VERSION is joined
// into the literal by adjacent-string concatenation; print_version reads program_version when it
// runs.
constexpr const char* usage_text =
    "ZORVEL version " ZORVEL_VERSION " \n"
    "Prints text files on PostScript printers, one job per file.\n"
    "Usage: zorvel [switches] filename(s)\n"
    "       -Dx     Select line printer LPTx (default=1)\n"
    "       -Dstr   Select output filename\n"
    "       -E      Expand Tabs to Spaces (default=8)\n"
    "       -F      Font name for listing (default=Courier)\n"
    "       -K      Kill Formfeeds when printing\n"
    "       -L      Landscape orientation\n"
    "       -M      Replace copyright message\n"
    "       -N      Document Number\n"
    "       -Q      Quick Fast (no 'WC' or page total)\n"
    "       -S      Font Size in points (default=10pts)\n"
    "       -T      Title (default is filename)\n"
    "       -V      Verbose mode\n";

// What this host adds to the switches above.
constexpr const char* host_additions_text =
    "On Linux also:\n"
    "       -Cset   Character set: utf8, latin1, cp437 or raw (default: the locale's)\n"
    "       -D-     Write the jobs to standard output\n"
    "       -Pname  Print on CUPS destination name (-P: the default destination)\n"
    "       -W      Wrap long lines at the frame\n"
    "       -       Print standard input\n"
    "       --      Take every later argument as a file name\n"
    "       --help  Show this screen\n"
    "       --version  Show the version\n"
    "A file may be named by its absolute path: /home/ann/notes.txt\n";

}  // namespace

void print_usage() { standard_output().write(usage_text); }

// The base screen comes first, so the host list, which opens with "On Linux also:", reads as its
// continuation.
void print_help() {
  print_usage();
  standard_output().write(host_additions_text);
}

// Starting from std::string makes each + an append, so the whole line goes out in one write.
void print_version() {
  standard_output().write(std::string("ZORVEL version ") + program_version + "\n");
}
