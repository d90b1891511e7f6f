// Installing with `cmake --install`: the program and its manual page land in
// the usual places under the prefix, and the installed program runs.
#include <gtest/gtest.h>

#include <string>

#include "support/shell.h"
#include "support/ghostscript.h"
#include "support/temp_tree.h"

namespace {

TEST(CmakeInstall, InstallsProgramAndManualPageUnderThePrefix) {
  temp_tree prefix;
  // Each test installs into its own fresh temporary prefix, and on failure prints both output
  // streams of the install.
  shell_result install = run_shell(quoted(ZORVEL_CMAKE_COMMAND) + " --install " +
                                   quoted(ZORVEL_BUILD_DIR) + " --prefix " + quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const std::string program = prefix.at("bin/zorvel");
  shell_result version = run_shell(quoted(program) + " --version");
  EXPECT_EQ(version.status, 0);
  // The version line ends with CR LF, not a bare newline.
  EXPECT_EQ(version.out, "ZORVEL version 2.2\r\n");

  std::string page = read_file(prefix.at("share/man/man1/zorvel.1"));
  EXPECT_FALSE(page.empty());
  // The empty check fails on its own, so a blank installed page is told apart from one that
  // differs from docs/zorvel.1.
  EXPECT_EQ(page, read_file(std::string(ZORVEL_SOURCE_DIR) + "/docs/zorvel.1"));
}

TEST(CmakeInstall, InstalledProgramPrintsAFile) {
  temp_tree prefix;
  shell_result install = run_shell(quoted(ZORVEL_CMAKE_COMMAND) + " --install " +
                                   quoted(ZORVEL_BUILD_DIR) + " --prefix " + quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  temp_tree work;
  work.write("notes.txt", "hello\n");
  const std::string job_path = work.at("job.ps");
  // Runs in the work directory so that notes.txt is found there. LOGNAME sets the logname the job
  // shows. -D- sends the job to standard output, which is saved to job.ps for rendering and then
  // read back through cat.
  shell_result run = run_shell("cd " + quoted(work.path()) + " && LOGNAME=ann " +
                               quoted(prefix.at("bin/zorvel")) + " -D- notes.txt >" +
                               quoted(job_path) + " && cat " + quoted(job_path));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string& job = run.out;
  // 16 is the length of "%!PS-Adobe-3.0\r\n": 14 characters plus CR LF.
  EXPECT_EQ(job.substr(0, 16), "%!PS-Adobe-3.0\r\n");
  EXPECT_NE(job.find("(Logname: ann) show"), std::string::npos);
  // After the text line, an empty string is shown before the page ends, followed by the trailer
  // and the end-of-job byte.
  EXPECT_NE(job.find("\r\n(hello) show\r\n78 746.50 moveto\r\n() show showpage\r\n"
                     "%%Trailer\r\n%%EOF\r\n\x04"),
            std::string::npos);
  EXPECT_EQ(job.back(), '\x04');

  // Without Ghostscript the test rests on the text checks alone.
  if (ghostscript_available()) {
    rendering r = render_text(job_path);
    EXPECT_EQ(r.status, 0) << r.log;
    ASSERT_EQ(r.pages.size(), 1u) << r.log;
    EXPECT_NE(r.pages[0].find("hello"), std::string::npos) << r.pages[0];
  }
}

}  // namespace
