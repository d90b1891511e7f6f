// add_files_to_list over a tree in a temporary directory: the directory string
// of every kind of argument, what the search lists and in which order, the
// shown directories, the failure, and that every entry leads back to its file.
#include "source/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/text_stream.h"
#include "settings/status.h"
#include "support/dos_names.h"
#include "support/job_text.h"
#include "support/scoped_state.h"
#include "support/temp_tree.h"

namespace {

// The file is opened through host_path_of_entry, so a broken link from an entry to its file shows
// as "<cannot open>" instead of its text.
std::string contents_of(const file_entry& entry) {
  text_input in;
  if (!in.open(host_path_of_entry(entry))) return "<cannot open>";
  std::string text;
  for (int c = in.get(); c >= 0; c = in.get()) text += static_cast<char>(c);
  return text;
}

// The verbose lines of the entries: "Found", the directory as the entry shows
// it and the name, each line ending as the message stream ends it.
std::string found_lines(const std::vector<file_entry>& entries) {
  std::string lines;
  // crlf turns each line feed into CR LF, as the message stream does. The entry's path already
  // ends in a backslash, so path and name are joined directly.
  for (const file_entry& e : entries) lines += crlf("Found " + e.path + e.filename + "\n");
  return lines;
}

class AddFilesToList : public ::testing::Test {
 protected:
  // The entries one argument adds to an empty list.
  std::vector<file_entry> expand(std::string argument,
                                 entry_times times = entry_times::when_listed) {
    std::vector<file_entry> list;
    const run_status status = add_files_to_list(argument, list, times);
    EXPECT_TRUE(status.ok()) << argument << ": " << status.message();
    return list;
  }

  temp_tree tree;
};

// The tree of the worked examples: the working directory is <tree>/work/sub.
class AddFilesToListExamples : public AddFilesToList {
 protected:
  void SetUp() override {
    // The base class's SetUp runs first. Directory a stays empty; it is used only as the step
    // before ".." in the "\a\..\b" cases.
    AddFilesToList::SetUp();
    tree.write("work/sub/a.txt", "a");
    tree.write("work/sub/b.txt", "b");
    tree.write("work/sub/src/c1.c", "c1");
    tree.write("work/sub/src/c2.c", "c2");
    tree.write("work/x/A.C", "A");
    tree.write("work/x/b.c", "b");
    tree.write("dir/d1.txt", "d1");
    tree.write("dir/d2.txt", "d2");
    tree.make_dir("a");
    tree.write("b/e1.txt", "e1");
    tree.write("b/e2.txt", "e2");
  }
};

TEST_F(AddFilesToListExamples, BuildsTheDirectoryOfEveryKindOfArgument) {
  scoped_cwd cwd(tree.at("work/sub"));
  const std::string t = dos_of(tree.path());  // C:\tmp\zorvel-test-..., case as on disk
  const std::string T = upper_ascii(t);
  const std::string host_root = tree.path().substr(1);  // tmp/zorvel-test-...
  // Two more ".." than the working directory has levels: the last two stay at
  // the root.
  std::string up_past_root;
  // Depth starts at 2 for work and sub, and each '/' in the tree path adds a level. For /tmp/x the
  // depth is 4, so 6 "../" steps are built.
  size_t depth = 2;
  for (char c : tree.path()) depth += c == '/';
  for (size_t i = 0; i < depth + 2; ++i) up_past_root += "../";

  struct Case {
    std::string argument;
    std::string first_path;  // the first entry's path, upper-cased
    std::string later_path;  // the later entries' path, as built
    std::vector<std::string> names;
  };
  // Relative arguments have their "." and ".." resolved against the working directory. Absolute
  // ones keep them as typed, as in "\A\..\B\". Later entries take the disk case for the working
  // directory's part and the argument's own spelling for the rest, as "Src" shows. Both "c:" and
  // "C:" name the current drive.
  const Case cases[] = {
      {"*.txt", T + "\\WORK\\SUB\\", t + "\\work\\sub\\", {"a.txt", "b.txt"}},
      {"c:*.TXT", T + "\\WORK\\SUB\\", t + "\\work\\sub\\", {"a.txt", "b.txt"}},
      {".\\*.txt", T + "\\WORK\\SUB\\", t + "\\work\\sub\\", {"a.txt", "b.txt"}},
      {"././/*.txt", T + "\\WORK\\SUB\\", t + "\\work\\sub\\", {"a.txt", "b.txt"}},
      {"src\\*.c", T + "\\WORK\\SUB\\SRC\\", t + "\\work\\sub\\src\\", {"c1.c", "c2.c"}},
      {"Src/*.C", T + "\\WORK\\SUB\\SRC\\", t + "\\work\\sub\\Src\\", {"c1.c", "c2.c"}},
      {"..\\X\\*.c", T + "\\WORK\\X\\", t + "\\work\\X\\", {"A.C", "b.c"}},
      {"C:../x/*.c", T + "\\WORK\\X\\", t + "\\work\\x\\", {"A.C", "b.c"}},
      {"src\\..\\..\\x\\*.c", T + "\\WORK\\X\\", t + "\\work\\x\\", {"A.C", "b.c"}},
      {up_past_root + host_root + "/Work/x/*.c", T + "\\WORK\\X\\", t + "\\Work\\x\\",
       {"A.C", "b.c"}},
      {"\\" + host_root + "\\dir\\*.txt", T + "\\DIR\\", t + "\\dir\\", {"d1.txt", "d2.txt"}},
      {"\\" + host_root + "\\a\\..\\b\\*.txt", T + "\\A\\..\\B\\", t + "\\a\\..\\b\\",
       {"e1.txt", "e2.txt"}},
      {"\\" + host_root + "\\.\\Dir\\*.txt", T + "\\.\\DIR\\", t + "\\.\\Dir\\",
       {"d1.txt", "d2.txt"}},
      {"C:/" + host_root + "/dir/*.txt", T + "\\DIR\\", t + "\\dir\\", {"d1.txt", "d2.txt"}},
      {"c:\\" + host_root + "\\work\\..\\dir\\*.*", T + "\\WORK\\..\\DIR\\",
       t + "\\work\\..\\dir\\", {"d1.txt", "d2.txt"}},
  };
  for (const Case& c : cases) {
    std::vector<file_entry> entries = expand(c.argument);
    ASSERT_EQ(entries.size(), c.names.size()) << c.argument;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Only the first entry of each argument carries the upper-cased path; every later one
      // carries the built path.
      EXPECT_EQ(entries[i].path, i == 0 ? c.first_path : c.later_path) << c.argument;
      EXPECT_EQ(entries[i].filename, c.names[i]) << c.argument;
    }
  }
}

TEST_F(AddFilesToListExamples, APlainNameGivesOneEntry) {
  scoped_cwd cwd(tree.at("work/sub"));
  const std::string T = upper_ascii(dos_of(tree.path()));
  std::vector<file_entry> entries = expand("a.txt");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].path, T + "\\WORK\\SUB\\");
  EXPECT_EQ(entries[0].filename, "a.txt");
  // The contents show that the entry leads back to the file itself.
  EXPECT_EQ(contents_of(entries[0]), "a");
}

TEST_F(AddFilesToListExamples, SlashAndBackslashGiveTheSameEntry) {
  scoped_cwd cwd(tree.at("work/sub"));
  std::string slashed = "src/c1.c";
  std::string backslashed = "src\\c1.c";
  std::vector<file_entry> a = expand(slashed);
  std::vector<file_entry> b = expand(backslashed);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].path, b[0].path);
  EXPECT_EQ(a[0].filename, b[0].filename);
  // Both spellings give the same directory, name and size.
  EXPECT_EQ(a[0].size, b[0].size);
  EXPECT_EQ(contents_of(a[0]), "c1");
  EXPECT_EQ(contents_of(b[0]), "c1");

  // The argument itself is changed in place.
  std::vector<file_entry> list;
  // The slash is rewritten to a backslash in the caller's string.
  ASSERT_TRUE(add_files_to_list(slashed, list).ok());
  EXPECT_EQ(slashed, "src\\c1.c");
}

TEST_F(AddFilesToListExamples, AtTheRootTheDirectoryIsTheDriveRoot) {
  // With the working directory at the root, a relative argument resolves directly under the drive
  // root.
  scoped_cwd cwd("/");
  const std::string host_root = tree.path().substr(1);
  std::string argument = host_root + "/dir/*.txt";
  std::vector<file_entry> entries = expand(argument);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, upper_ascii(dos_of(tree.path())) + "\\DIR\\");
  EXPECT_EQ(entries[1].path, dos_of(tree.path()) + "\\dir\\");
  EXPECT_EQ(contents_of(entries[1]), "d2");

  // ".." at the root stays at the root.
  std::vector<file_entry> up = expand("..\\..\\" + host_root + "\\dir\\d1.txt");
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].path, upper_ascii(dos_of(tree.path())) + "\\DIR\\");
  EXPECT_EQ(contents_of(up[0]), "d1");
}

TEST_F(AddFilesToList, ArgumentsThatMatchNothingEndTheRun) {
  tree.write("sub/a.txt", "");
  tree.make_dir("sub/dir.txt");
  ASSERT_EQ(mkfifo(tree.at("sub/fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(symlink("nowhere.txt", tree.at("sub/broken.txt").c_str()), 0);
  scoped_cwd cwd(tree.path());
  struct Case {
    const char* argument;
    const char* message;
  };
  // Each of these lists nothing: a missing directory, a wildcard that matches nothing, a missing
  // file, another drive, a drive letter "a:", a directory, a FIFO, a broken link, a trailing slash
  // and an empty argument. The message puts CR LF around the argument in backslash form.
  const Case cases[] = {
      {"x/y.txt", "\r\nNo files found in path x\\y.txt\r\n"},
      {"sub/*.c", "\r\nNo files found in path sub\\*.c\r\n"},
      {"sub\\b.txt", "\r\nNo files found in path sub\\b.txt\r\n"},
      {"missing\\*.*", "\r\nNo files found in path missing\\*.*\r\n"},
      {"D:*.txt", "\r\nNo files found in path D:*.txt\r\n"},
      {"a:\\sub\\a.txt", "\r\nNo files found in path a:\\sub\\a.txt\r\n"},
      {"sub", "\r\nNo files found in path sub\r\n"},
      {"sub/dir.txt", "\r\nNo files found in path sub\\dir.txt\r\n"},
      {"sub/fifo.txt", "\r\nNo files found in path sub\\fifo.txt\r\n"},
      {"sub/broken.txt", "\r\nNo files found in path sub\\broken.txt\r\n"},
      {"sub/", "\r\nNo files found in path sub\\\r\n"},
      {"", "\r\nNo files found in path \r\n"},
  };
  for (const Case& c : cases) {
    std::string argument = c.argument;
    std::vector<file_entry> list;
    const run_status status = add_files_to_list(argument, list);
    // Every failure gives exit status 255 and leaves the list empty. crlf is applied because the
    // status message ends its lines with plain line feeds.
    EXPECT_EQ(status.exit_status(), 255) << c.argument;
    EXPECT_EQ(crlf(status.message()), c.message) << c.argument;
    EXPECT_TRUE(list.empty()) << c.argument;
  }
}

TEST_F(AddFilesToList, MatchesNamesAndDirectoriesWithoutRegardToCase) {
  tree.write("Docs/Notes.TXT", "notes");
  tree.write("Docs/readme", "readme");
  scoped_cwd cwd(tree.path());
  const std::string T = upper_ascii(dos_of(tree.path()));
  struct Case {
    const char* argument;
    std::vector<std::string> names;
  };
  const std::map<std::string, std::string> contents = {{"Notes.TXT", "notes"},
                                                       {"readme", "readme"}};
  // Case is ignored for the directory and the name alike, and the entry keeps the name as on disk.
  // "*.*" and "R*" match "readme", which has no extension, but "*.txt" does not.
  const Case cases[] = {
      {"DOCS\\NOTES.TXT", {"Notes.TXT"}},
      {"docs/notes.txt", {"Notes.TXT"}},
      {"docs/*.txt", {"Notes.TXT"}},
      {"DOCS/README", {"readme"}},
      {"dOcS\\*.*", {"Notes.TXT", "readme"}},
      {"Docs\\R*", {"readme"}},
  };
  for (const Case& c : cases) {
    std::vector<file_entry> entries = expand(c.argument);
    ASSERT_EQ(entries.size(), c.names.size()) << c.argument;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].filename, c.names[i]) << c.argument;
      EXPECT_EQ(contents_of(entries[i]), contents.at(c.names[i])) << c.argument;
    }
    // Only the first entry is checked, because only it carries the upper-cased path.
    EXPECT_EQ(entries[0].path, T + "\\DOCS\\") << c.argument;
  }
}

TEST_F(AddFilesToList, ListsHiddenFilesAndLeavesOutEverythingButFiles) {
  tree.write("d/.hidden", "");
  tree.write("d/plain", "");
  tree.write("d/read-only", "");
  ASSERT_EQ(chmod(tree.at("d/read-only").c_str(), 0444), 0);
  tree.make_dir("d/subdir");
  ASSERT_EQ(mkfifo(tree.at("d/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("plain", tree.at("d/link").c_str()), 0);
  ASSERT_EQ(symlink("gone", tree.at("d/broken").c_str()), 0);
  ASSERT_EQ(symlink("subdir", tree.at("d/dirlink").c_str()), 0);
  scoped_cwd cwd(tree.path());
  // Both time modes, and both "*" and "*.*", must give the same four names. A leading dot hides
  // nothing, a read-only file is listed, and the directory, the FIFO, the broken link and the link
  // to a directory are all left out.
  for (const entry_times times : {entry_times::when_listed, entry_times::when_opened}) {
    for (const char* argument : {"d/*", "d/*.*"}) {
      std::vector<file_entry> entries = expand(argument, times);
      std::vector<std::string> names;
      for (const file_entry& e : entries) names.push_back(e.filename);
      EXPECT_EQ(names, (std::vector<std::string>{".hidden", "link", "plain", "read-only"}))
          << argument;
      // A link is looked up as it is listed; a file the listing says is
      // regular may wait to be opened.
      ASSERT_EQ(entries.size(), 4u);
      // In byte order, index 1 is the link and index 2 is the plain file.
      EXPECT_TRUE(entries[1].stamped);
      EXPECT_EQ(entries[2].stamped, times == entry_times::when_listed);
    }
  }
}

TEST_F(AddFilesToList, OrdersEntriesByNameInByteOrder) {
  // Names are written in scrambled order so the listing's own sort is what gets checked.
  for (const char* name : {"b.txt", "B.txt", "a.txt", "_.txt", "A.txt", "10.txt", "9.txt",
                           "\xc3\xa9.txt", "a b.txt", "longname.txt", "longname-b.txt",
                           "longname-a.txt", "longnamf.txt"}) {
    tree.write(std::string("d/") + name, "");
  }
  scoped_cwd cwd(tree.path());
  std::vector<std::string> names;
  for (const file_entry& e : expand("d/*.txt")) names.push_back(e.filename);
  // The order goes by byte value, so digits come before upper case, then '_', then lower case,
  // then 0xC3. "10" precedes "9", "a b" precedes "a." because a space is below '.', and
  // "longname-a" precedes "longname." because '-' is 0x2D and '.' is 0x2E.
  EXPECT_EQ(names, (std::vector<std::string>{"10.txt", "9.txt", "A.txt", "B.txt", "_.txt",
                                             "a b.txt", "a.txt", "b.txt", "longname-a.txt",
                                             "longname-b.txt", "longname.txt", "longnamf.txt",
                                             "\xc3\xa9.txt"}));
}

TEST_F(AddFilesToList, TakesTimeDateAndSizeFromTheFile) {
  // A fixed UTC zone makes the local time converted from each mtime the same on every host.
  scoped_time_zone zone("UTC0");
  tree.write("d/new.txt", "12345");
  tree.set_mtime("d/new.txt", 951827696);  // 2000-02-29 12:34:56
  tree.write("d/old.txt", "");
  tree.set_mtime("d/old.txt", 86400);  // 1970-01-02, before DOS dates begin
  tree.write("d/future.txt", "x");
  tree.set_mtime("d/future.txt", 4354819200);  // 2108-01-01 00:00:00
  scoped_cwd cwd(tree.path());
  std::vector<file_entry> entries = expand("d\\*.txt");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].filename, "future.txt");
  // The time packs hours<<11, minutes<<5 and seconds/2: 23<<11 is 0xB800, 59<<5 is 0x760, plus 29
  // gives 0xBF7D. A time past the range is clamped to the last one that can be held.
  EXPECT_EQ(entries[0].time, 0xBF7D);  // 23:59:58
  // The date packs the year offset<<9, month<<5 and day: 127<<9 is 0xFE00, 12<<5 is 0x180, plus 31
  // gives 0xFF9F.
  EXPECT_EQ(entries[0].date, 0xFF9F);  // 2107-12-31
  EXPECT_EQ(entries[0].size, 1u);
  EXPECT_EQ(entries[1].filename, "new.txt");
  // 12<<11 is 0x6000, 34<<5 is 0x440, and 56/2 is 28 (0x1C), which together give 0x645C.
  EXPECT_EQ(entries[1].time, 0x645C);
  EXPECT_EQ(entries[1].date, 0x285D);
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_EQ(entries[2].filename, "old.txt");
  // A time before the range is clamped to the first one: time zero, and a date of month 1<<5 plus
  // day 1, 0x0021.
  EXPECT_EQ(entries[2].time, 0x0000);  // 00:00:00
  EXPECT_EQ(entries[2].date, 0x0021);  // 1980-01-01
  EXPECT_EQ(entries[2].size, 0u);
}

TEST_F(AddFilesToList, KeepsTheWhole64BitSize) {
  const std::string big = tree.write("big.txt", "");
  // truncate makes the file 2^32 + 7 bytes without writing data; where that fails, the test is
  // skipped.
  if (truncate(big.c_str(), static_cast<off_t>((uint64_t{4} << 30) + 7)) != 0) {
    GTEST_SKIP() << "this file system holds no sparse 4 GiB file";
  }
  scoped_cwd cwd(tree.path());
  // The upper-case argument still finds big.txt because matching ignores case.
  std::vector<file_entry> entries = expand("BIG.TXT");
  ASSERT_EQ(entries.size(), 1u);
  // 4294967303 is 2^32 + 7, so the size would lose its top bit if it were kept in 32 bits.
  EXPECT_EQ(entries[0].size, 4294967303u);
}

TEST_F(AddFilesToList, AppendsInArgumentOrder) {
  tree.write("a1.txt", "a1");
  tree.write("a2.txt", "a2");
  tree.write("b1.txt", "b1");
  tree.write("c.txt", "c");
  scoped_cwd cwd(tree.path());
  std::vector<file_entry> file_list;
  // Each call appends after what is already in the list. c.txt is listed twice, and each
  // wildcard's entries are sorted only among themselves.
  for (const char* argument : {"c.txt", "b*.txt", "a*.txt", "c.txt"}) {
    std::string wildpath = argument;
    ASSERT_TRUE(add_files_to_list(wildpath, file_list).ok());
  }
  ASSERT_EQ(file_list.size(), 5u);
  std::vector<std::string> order;
  for (const file_entry& e : file_list) order.push_back(contents_of(e));
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b1", "a1", "a2", "c"}));

  // No bound on the number of entries.
  for (int i = 0; i < 300; ++i) tree.write("many/f" + std::to_string(1000 + i), "");
  std::string many = "many\\*";
  ASSERT_TRUE(add_files_to_list(many, file_list).ok());
  ASSERT_EQ(file_list.size(), 305u);
  EXPECT_EQ(file_list[5].filename, "f1000");
  EXPECT_EQ(file_list[304].filename, "f1299");
}

TEST_F(AddFilesToListExamples, VerboseShowsTheFirstEntryUpperCasedAndLaterOnesAsBuilt) {
  scoped_cwd cwd(tree.at("work/sub"));
  const std::string t = dos_of(tree.path());
  const std::string T = upper_ascii(t);
  std::vector<file_entry> entries;
  // The rule that only the first entry is upper-cased holds per call: the single entry from
  // "src/C1.C" is upper-cased too, and its name keeps the disk case.
  for (std::string argument : {"..\\X\\*.c", "src/C1.C", "Src/*"}) {
    ASSERT_TRUE(add_files_to_list(argument, entries).ok()) << argument;
  }
  EXPECT_EQ(found_lines(entries), "Found " + T + "\\WORK\\X\\A.C\r\n"
                        "Found " + t + "\\work\\X\\b.c\r\n"
                        "Found " + T + "\\WORK\\SUB\\SRC\\c1.c\r\n"
                        "Found " + T + "\\WORK\\SUB\\SRC\\c1.c\r\n"
                        "Found " + t + "\\work\\sub\\Src\\c2.c\r\n");
}

TEST_F(AddFilesToList, WritesNothing) {
  tree.write("a.txt", "");
  scoped_cwd cwd(tree.path());
  // Both streams are captured, so any text written by a successful or a failing call would show;
  // the failure message lives only in the returned status.
  scoped_capture out(standard_output());
  scoped_capture err(standard_error());
  expand("*");
  std::string missing = "nothing-here";
  std::vector<file_entry> list;
  EXPECT_FALSE(add_files_to_list(missing, list).ok());
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(err.text(), "");
}

TEST_F(AddFilesToList, FindsNamesWithAnyBytes) {
  // In byte order.
  const std::vector<std::string> names = {"a b.txt", "c(d).txt", "e\\f.txt", "g\nh.txt",
                                          "x)y(.txt", "\xc3\xa9t\xc3\xa9.txt"};
  // Each file's contents hold its own name, so any mix-up between entries shows in the contents.
  for (const std::string& name : names) tree.write("d/" + name, "<" + name + ">");
  scoped_cwd cwd(tree.path());
  std::vector<file_entry> entries = expand("d/*.txt");
  ASSERT_EQ(entries.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(entries[i].filename, names[i]);
    EXPECT_EQ(contents_of(entries[i]), "<" + names[i] + ">") << names[i];
  }
  const std::string T = upper_ascii(dos_of(tree.path()));
  const std::string t = dos_of(tree.path());
  // Only the first name gets the upper-cased directory, and the line feed in "g\nh.txt" comes out
  // as CR LF.
  EXPECT_EQ(found_lines(entries), "Found " + T + "\\D\\a b.txt\r\n"
                        "Found " + t + "\\d\\c(d).txt\r\n"
                        "Found " + t + "\\d\\e\\f.txt\r\n"
                        "Found " + t + "\\d\\g\r\nh.txt\r\n"
                        "Found " + t + "\\d\\x)y(.txt\r\n"
                        "Found " + t + "\\d\\\xc3\xa9t\xc3\xa9.txt\r\n");

  // Each is also found by its own name.
  for (const std::string& name : {std::string("d/a b.txt"), std::string("D/C(D).TXT"),
                                  std::string("d/x)y(.txt")}) {
    EXPECT_EQ(expand(name).size(), 1u) << name;
  }
}

TEST_F(AddFilesToList, OpensTheFileTheSearchFoundNotItsUpperCasedName) {
  tree.write("Mixed/lower.txt", "lower");
  tree.write("Mixed/LOWER.TXT", "upper");
  tree.write("Mixed/Only.Txt", "only");
  scoped_cwd cwd(tree.path());
  // With both lower.txt and LOWER.TXT present, the exact lower-case name is the one listed and
  // opened.
  std::vector<file_entry> exact = expand("mixed/lower.txt");
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0].filename, "lower.txt");
  EXPECT_EQ(contents_of(exact[0]), "lower");

  // The wildcard lists all three in byte order, with upper-case names first: LOWER.TXT, Only.Txt,
  // lower.txt.
  std::vector<file_entry> all = expand("MIXED\\*.TXT");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(contents_of(all[0]), "upper");
  EXPECT_EQ(contents_of(all[1]), "only");
  EXPECT_EQ(contents_of(all[2]), "lower");

  // Still found after the working directory's own name has changed case.
  std::vector<file_entry> absolute = expand(upper_ascii(tree.path()) + "\\MIXED\\ONLY.TXT");
  ASSERT_EQ(absolute.size(), 1u);
  EXPECT_EQ(contents_of(absolute[0]), "only");
}

}  // namespace
