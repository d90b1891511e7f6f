// Directives as the built program shows them: the title-block texts of each
// job, how they carry from file to file, and their escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// The text between the first `prefix` and the next `suffix` after it.
std::string between(const std::string& text, const std::string& prefix,
                    const std::string& suffix) {
  // A missing prefix or suffix gives a marker naming it rather than an error, so a failed
  // comparison prints what the job lacked.
  size_t at = text.find(prefix);
  if (at == std::string::npos) return "<no " + prefix + ">";
  at += prefix.size();
  // The suffix is searched only after the prefix, so the value ends at the nearest suffix that
  // follows it.
  size_t end = text.find(suffix, at);
  if (end == std::string::npos) return "<no " + suffix + ">";
  return text.substr(at, end - at);
}

// What the title block of one portrait job shows.
struct block_texts {
  std::string title;
  std::string docnum;
  std::string message;
};

// Equality and printing let EXPECT_EQ compare whole vectors of these and show both sides when they
// differ.
bool operator==(const block_texts& a, const block_texts& b) {
  return a.title == b.title && a.docnum == b.docnum && a.message == b.message;
}

std::ostream& operator<<(std::ostream& os, const block_texts& t) {
  return os << "{title \"" << t.title << "\", docnum \"" << t.docnum << "\", message \""
            << t.message << "\"}";
}

// Each text is cut from the PostScript of one job: the title from the centred string drawn at 381
// 51, the number from the "Doc #: " string, and the message from the string drawn at 80 20 at the
// start of a line.
block_texts texts_of(const std::string& job) {
  return {between(job, "381 51 moveto (", ") center show\r\n"),
          between(job, "(Doc #: ", ") show "), between(job, "\r\n80 20 moveto (", ") show\r\n")};
}

class Persistence : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file sets different directives (a only the number, b the title and message, c only the
    // number), so each job shows which texts carry over and which are reset.
    tree_.write("a.txt", "$DOCNUM:D-1$ first file\n");
    tree_.write("b.txt", "second file $TITLE:Beta$ $MSG:second msg$\n");
    tree_.write("c.txt", "$DOCNUM:D-3$ third file\n");
  }

  std::vector<block_texts> run(std::vector<std::string> switches) {
    // The caller's switches come first; "*.txt" lists a, b and c in name order, so job i of the
    // output belongs to file i.
    switches.push_back("-Dout.ps");
    switches.push_back("*.txt");
    program_result r = run_program(switches, {.cwd = tree_.path()});
    EXPECT_EQ(r.status, 0) << r.out;
    // Standard output stays empty because -D sends the jobs to out.ps.
    EXPECT_EQ(r.out, "");
    std::vector<block_texts> seen;
    for (const std::string& job : whole_jobs(read_file(tree_.at("out.ps")))) {
      seen.push_back(texts_of(job));
    }
    return seen;
  }

  temp_tree tree_;
};

TEST_F(Persistence, DocumentNumberAndMessageCarryOverTitleDoesNot) {
  // Without switches the first title is the file name and the first message is the program's own
  // default, since a.txt sets no message.
  const std::vector<block_texts> expected = {
      {"a.txt", "D-1", "Printed with ZORVEL 2.2"},
      {"Beta", "D-1", "second msg"},
      {"c.txt", "D-3", "second msg"},
  };
  EXPECT_EQ(run({}), expected);
}

TEST_F(Persistence, WithTitleSwitchTheTitleCarriesOverToo) {
  const std::vector<block_texts> expected = {
      {"Fixed", "D-1", "From switch"},
      {"Beta", "D-1", "second msg"},
      {"Beta", "D-3", "second msg"},
  };
  // The -N number never shows: a.txt's own directive replaces it in the first job. The -T title is
  // replaced by b.txt's directive and, with -T given, that title then stays for c.txt.
  EXPECT_EQ(run({"-TFixed", "-NNo 9", "-MFrom switch"}), expected);
}

TEST(SearchForTokensProgram, ValuesPrintAsTyped) {
  temp_tree tree;
  // The values hold parentheses, backslashes and, in the message, text that would close the string
  // and add a show if it were left unescaped.
  tree.write("s.txt", "$TITLE:a(b)\\c$DOCNUM:(1)$MSG:x\\y) show (z$\n");
  program_result r = run_program({"-Dout.ps", "s.txt"}, {.cwd = tree.path()});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string job = read_file(tree.at("out.ps"));
  // Each '(', ')' and '\' of a value gains a backslash, so "a(b)\c" becomes "a\(b\)\\c" inside the
  // PostScript string.
  EXPECT_NE(job.find("381 51 moveto (a\\(b\\)\\\\c) center show\r\n"), std::string::npos);
  EXPECT_NE(job.find("\r\n%%Title: (a\\(b\\)\\\\c)\r\n"), std::string::npos);
  EXPECT_NE(job.find("(Doc #: \\(1\\)) show "), std::string::npos);
  // Escaped, the whole message value, including its ") show (", stays inside one string.
  EXPECT_NE(job.find("\r\n80 20 moveto (x\\\\y\\) show \\(z) show\r\n"), std::string::npos);
  // The directives stay in the printed text.
  EXPECT_NE(job.find("\r\n%%Page: 1 1\r\n0 /cpage exch def Pagesetup\r\n"
                     "($TITLE:a\\(b\\)\\\\c$DOCNUM:\\(1\\)$MSG:x\\\\y\\) show \\(z$) show\r\n"),
            std::string::npos);
}

}  // namespace
