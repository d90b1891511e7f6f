// DOS paths as this host opens them: drive C: at the root, both separators,
// and names looked up without regard to letter case.
#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/dos_names.h"
#include "support/scoped_state.h"
#include "support/temp_tree.h"

namespace {

std::string backslashed(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// A tree with names that differ only in letter case.
class HostPathOf : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.write("Mixed/File.TXT", "");
    tree.write("exact/note.txt", "");
    tree.write("exact/Note.txt", "");
    tree.write("exact/NOTE.TXT", "");
    tree.write("case/x", "");
    tree.write("Case/x", "");
    tree.write("CASE/x", "");
  }
  temp_tree tree;
};

TEST_F(HostPathOf, TurnsDosPathsIntoHostPaths) {
  scoped_cwd cwd(tree.path());
  const std::string root = tree.path();  // no letter case of it is changed below
  struct Case {
    std::string dos;
    std::string host;
  };
  const Case cases[] = {
      // Relative to the working directory.
      {"Mixed\\File.TXT", "Mixed/File.TXT"},
      {"mixed\\file.txt", "Mixed/File.TXT"},
      {"MIXED/FILE.TXT", "Mixed/File.TXT"},
      {"mixed\\\\/file.txt", "Mixed/File.TXT"},   // runs of separators
      {"C:mixed\\file.txt", "Mixed/File.TXT"},    // C: without a separator
      {"c:MIXED/file.txt", "Mixed/File.TXT"},
      {".\\mixed\\.\\file.txt", "./Mixed/./File.TXT"},
      {"Mixed\\missing\\New.ps", "Mixed/missing/New.ps"},  // a new name as typed
      {"out.ps", "out.ps"},
      {"", ""},
      {"C:", ""},
      // From the root.
      {"C:\\", "/"},
      {"c:/", "/"},
      {"\\", "/"},
      {"/", "/"},
      {"C:" + backslashed(root) + "\\mixed\\file.txt", root + "/Mixed/File.TXT"},
      {"c:" + upper_ascii(root) + "/MIXED/FILE.TXT", root + "/Mixed/File.TXT"},
      {backslashed(root) + "\\Mixed\\..\\exact\\note.txt", root + "/Mixed/../exact/note.txt"},
      // The exact name first, else the first case variant in byte order.
      {"exact\\Note.txt", "exact/Note.txt"},
      {"exact\\note.txt", "exact/note.txt"},
      {"exact\\note.TXT", "exact/NOTE.TXT"},
      {"EXACT\\nOtE.tXt", "exact/NOTE.TXT"},
      {"case\\x", "case/x"},
      {"cASE\\x", "CASE/x"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> host = host_path_of(c.dos);
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(*host, c.host) << c.dos;
  }
}

TEST_F(HostPathOf, TheDefaultArtworkPathIsAtTheRoot) {
  // No entry of the root differs from this name only in letter case on a test machine.
  if (access("/titlebox.ps", F_OK) == 0) GTEST_SKIP() << "/titlebox.ps exists";
  EXPECT_EQ(host_path_of("c:\\titlebox.ps"), std::optional<std::string>("/titlebox.ps"));
}

TEST_F(HostPathOf, OtherDrivesDoNotExist) {
  scoped_cwd cwd(tree.path());
  for (const char* dos : {"D:\\", "d:file.txt", "A:FOO.TXT", "z:/tmp", "B:"}) {
    EXPECT_EQ(host_path_of(dos), std::nullopt) << dos;
  }
}

TEST_F(HostPathOf, ParentComponentsAreLeftToTheHost) {
  tree.make_dir("Mixed/Deep");
  scoped_cwd cwd(tree.at("Mixed/Deep"));
  EXPECT_EQ(host_path_of("..\\file.txt"), std::optional<std::string>("../File.TXT"));
  EXPECT_EQ(host_path_of("../../EXACT/NOTE.txt"),
            std::optional<std::string>("../../exact/NOTE.TXT"));
}

TEST(FindEntryName, ExactNameFirstElseFirstCaseVariant) {
  temp_tree tree;
  tree.write("d/Beta", "");
  tree.write("d/bETA", "");
  tree.write("d/alpha", "");
  tree.make_dir("d/Sub");
  ASSERT_EQ(symlink("nowhere", tree.at("d/Broken").c_str()), 0);
  const std::string dir = tree.at("d");
  struct Case {
    const char* name;
    const char* found;
  };
  const Case cases[] = {
      {"Beta", "Beta"},     {"bETA", "bETA"},   {"BETA", "Beta"},  {"beta", "Beta"},
      {"ALPHA", "alpha"},   {"alpha", "alpha"}, {"sub", "Sub"},    {"broken", "Broken"},
      {"gamma", ""},        {"alph", ""},       {"alpha ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_entry_name(dir, c.name), c.found) << c.name;
  }
  EXPECT_EQ(find_entry_name(tree.at("missing"), "x"), "");

  scoped_cwd cwd(dir);
  EXPECT_EQ(find_entry_name("", "ALPHA"), "alpha");
}

TEST(IsAbsoluteHostPath, NeedsAnExistingDirectoryBeforeTheLastSlash) {
  temp_tree tree;
  tree.write("Logs/a.log", "");
  tree.write("plain", "");
  ASSERT_EQ(symlink("Logs", tree.at("linked").c_str()), 0);
  const std::string root = tree.path();
  struct Case {
    std::string argument;
    bool is_path;
  };
  const Case cases[] = {
      {root + "/Logs/a.log", true},
      {root + "/Logs/*.log", true},
      {root + "/Logs/missing.txt", true},  // the directory exists: a file argument
      {root + "/Logs/", true},
      {root + "/linked/a.log", true},      // a link to a directory
      {root + "/a.log", true},
      {"/etc/*", true},
      {"//etc", true},                     // the root as the directory
      {root + "/logs/a.log", false},       // letter case as written
      {root + "/plain/x", false},          // a file, not a directory
      {root + "/Nowhere/a.log", false},
      {"/L", false},
      {"/S12", false},
      {"/", false},
      {"-D/tmp/x", false},
      {"tmp/x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_absolute_host_path(c.argument), c.is_path) << c.argument;
  }
  // A switch whose value holds a slash stays a switch while no such directory exists.
  struct stat st;
  if (stat("/Tq3", &st) != 0) {
    EXPECT_FALSE(is_absolute_host_path("/Tq3/q4"));
  }
}

}  // namespace
