// The DOS directory services over the host's directories: wildcard matching,
// the directory search and what it lists, the packed time and date words, the
// current directory and path splitting.
#include "platform/dos_dir.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/dos_names.h"
#include "support/scoped_state.h"
#include "support/temp_tree.h"

namespace {

// Every name one search gives, in the order it gives them.
std::vector<std::string> search(const std::string& pattern, unsigned attributes = 3) {
  // Calls dos_find_first once and then dos_find_next until either returns false, reading
  // data.match() only after a true result, so an empty vector means the first call already failed.
  std::vector<std::string> names;
  dos_find_data data;
  for (bool more = dos_find_first(pattern, attributes, data); more; more = dos_find_next(data)) {
    names.push_back(data.match().name);
  }
  return names;
}

// ASSERT inside a void helper returns only from the helper, so a failed mkfifo still lets the
// calling test run on.
void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

void make_socket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return;  // too long to bind; nothing to list
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // bind leaves a socket entry in the directory that outlives close, which is all the listing
  // tests need.
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

// symlink stores the target as given, so a relative target is resolved from the link's own
// directory, not the working directory.
void make_link(const std::string& target, const std::string& path) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

TEST(WildcardMatch, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Rows cover matching against the whole name, * and ? counted in bytes, case folding of ASCII
  // letters only, and a final .* that also accepts a name with no dot.
  const Case cases[] = {
      {"*.txt", "notes.txt", true},
      {"*.TXT", "Notes.Txt", true},
      {"NOTES.TXT", "notes.txt", true},
      {"*.txt", "notes.txt.bak", false},   // the whole name, not a part of it
      {"*.txt", "notes.txtx", false},
      {"notes", "notes.txt", false},
      {"*", "", true},
      {"*", ".hidden", true},
      {"*", "a.b.c", true},                // * crosses dots
      {"a*c", "abbbc", true},
      {"a*c", "ac", true},                 // * matches nothing too
      {"a*c", "abcd", false},
      {"*a*a*", "banana", true},
      {"*ab", "aab", true},                // a false start is retried
      {"?.c", "x.c", true},
      {"?.c", ".c", false},                // ? is exactly one byte
      {"?.c", "xy.c", false},
      {"??", "\xc3\xa9", true},            // bytes, not characters
      {"a?c", "a.c", true},
      {"[ab].txt", "[ab].txt", true},      // brackets are plain bytes
      {"[ab].txt", "a.txt", false},
      {"\xc3\x89*", "\xc3\xa9t\xc3\xa9", false},  // only ASCII letters fold
      {"*.*", "README", true},             // a final .* also matches names without a dot
      {"*.*", "notes.txt", true},
      {"*.*", ".profile", true},
      {"read*.*", "readme", true},
      {"readme.*", "README", true},
      {"readme.*", "readme.", true},
      {"readme.*", "readme2", false},
      {"*.", "README", false},             // only .* is special
      {"*.txt", "README", false},
      {"a.*", "b", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

TEST(DosTimeDate, PacksLocalTimeIntoDosWords) {
  struct Case {
    const char* zone;
    time_t moment;
    uint16_t time, date;
    const char* what;
  };
  // Worked first row: the time word is hour<<11 | minute<<5 | second/2, so 5*2048 + 6*32 + 7/2 =
  // 10435 = 0x28C3, and the date word is (year-1980)<<9 | month<<5 | day, so 41*512 + 3*32 + 4 =
  // 21092 = 0x5264.
  const Case cases[] = {
      {"UTC0", 1614834367, 0x28C3, 0x5264, "2021-03-04 05:06:07, odd second halved"},
      {"UTC0", 951827696, 0x645C, 0x285D, "2000-02-29 12:34:56"},
      {"UTC0", 946683000, 0xBBC0, 0x279F, "1999-12-31 23:30:00"},
      {"ZZZ-3", 946683000, 0x13C0, 0x2821, "the same moment three hours east: 2000-01-01 02:30"},
      {"UTC0", 315532800, 0x0000, 0x0021, "1980-01-01 00:00:00, the first moment DOS shows"},
      {"UTC0", 315532801, 0x0000, 0x0021, "1980-01-01 00:00:01"},
      {"UTC0", 315532799, 0x0000, 0x0021, "1979-12-31 23:59:59 is held at 1980"},
      {"UTC0", 0, 0x0000, 0x0021, "1970 is held at 1980"},
      {"UTC0", -1, 0x0000, 0x0021, "before 1970 is held at 1980"},
      {"UTC0", std::numeric_limits<time_t>::min(), 0x0000, 0x0021, "the earliest time_t"},
      {"ZZZ-3", 315525600, 0x0800, 0x0021, "1979-12-31 22:00 UTC is 1980-01-01 01:00 local"},
      {"ZZZ5", 315543600, 0x0000, 0x0021, "1980-01-01 03:00 UTC is still 1979 five hours west"},
      {"UTC0", 4354819198, 0xBF7D, 0xFF9F, "2107-12-31 23:59:58, the last moment DOS shows"},
      {"UTC0", 4354819199, 0xBF7D, 0xFF9F, "2107-12-31 23:59:59"},
      {"UTC0", 4354819200, 0xBF7D, 0xFF9F, "2108 is held at 2107-12-31 23:59:58"},
      {"UTC0", std::numeric_limits<time_t>::max(), 0xBF7D, 0xFF9F, "the latest time_t"},
  };
  // Clamping follows the local time: 0x0021 is 1980-01-01 (1<<5 | 1) at time 0, and 0xFF9F with
  // 0xBF7D is 2107-12-31 23:59:58; in the POSIX TZ strings ZZZ-3 is three hours east of UTC and
  // ZZZ5 five hours west.
  for (const Case& c : cases) {
    scoped_time_zone zone(c.zone);
    const dos_date_time words = dos_time_date(c.moment);
    EXPECT_EQ(words.time, c.time) << c.what;
    EXPECT_EQ(words.date, c.date) << c.what;
  }
}

TEST(DosSplitPath, SplitsDriveDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
  };
  // The extension runs from the last dot of the final component, so archive.tar.gz keeps .tar in
  // its name; either slash ends the directory part, and a trailing separator leaves name and
  // extension empty.
  const Case cases[] = {
      {"C:\\WORK\\SUB\\NOTES.TXT", "C:", "\\WORK\\SUB\\", "NOTES", ".TXT"},
      {"A:FOO.TXT", "A:", "", "FOO", ".TXT"},
      {"d:*.bas", "d:", "", "*", ".bas"},
      {"SRC\\*.C", "", "SRC\\", "*", ".C"},
      {"..\\..\\x\\*.c", "", "..\\..\\x\\", "*", ".c"},
      {"a/b.txt", "", "a/", "b", ".txt"},
      {"a\\b/c.txt", "", "a\\b/", "c", ".txt"},
      {"\\DIR\\*.*", "", "\\DIR\\", "*", ".*"},
      {"README", "", "", "README", ""},
      {"archive.tar.gz", "", "", "archive.tar", ".gz"},
      {"dir\\", "", "dir\\", "", ""},
      {"C:", "C:", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    dos_path_parts parts = dos_split_path(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

TEST(DosCurrentDirectory, IsTheWorkingDirectoryOnDriveC) {
  // Drive number 3 is expected both before and after the working directory changes, matching the
  // C: the expected paths below start with.
  EXPECT_EQ(dos_get_drive(), 3u);
  temp_tree tree;
  tree.make_dir("Work/sub dir");
  {
    scoped_cwd cwd(tree.at("Work/sub dir"));
    // The expected path is the DOS form of the tree root joined to both components with
    // backslashes, the space kept as it is.
    EXPECT_EQ(dos_current_directory(), dos_of(tree.path()) + "\\Work\\sub dir");
    EXPECT_EQ(dos_get_drive(), 3u);
  }
  {
    scoped_cwd cwd("/");
    EXPECT_EQ(dos_current_directory(), "C:\\");
  }
}

TEST(DosFindFirst, ListsRegularFilesAndLinksToThemOnly) {
  temp_tree tree;
  tree.write("d/file.txt", "12345");
  tree.write("d/.hidden", "");
  tree.make_dir("d/subdir");
  make_fifo(tree.at("d/fifo"));
  make_socket(tree.at("d/socket"));
  make_link("file.txt", tree.at("d/good-link"));
  make_link("nowhere", tree.at("d/broken-link"));
  // Links are made relative to d, so good-link leads to file.txt there and dir-link to subdir.
  make_link("subdir", tree.at("d/dir-link"));
  make_link("/dev/null", tree.at("d/device-link"));
  // A file inside subdir checks that the search does not descend: it must not appear in either
  // listing.
  tree.write("d/subdir/inner.txt", "");

  // Byte order puts '.' (0x2E) before 'f' and 'g', and the same list is expected for * and *.*,
  // since *.* also accepts names with no dot.
  const std::vector<std::string> expected = {".hidden", "file.txt", "good-link"};
  EXPECT_EQ(search(tree.path() + "/d/*"), expected);
  EXPECT_EQ(search(tree.path() + "/d/*.*"), expected);

  // Named one by one, only the files are found.
  for (const char* name : {"subdir", "fifo", "socket", "broken-link", "dir-link", "device-link",
                           ".", ".."}) {
    dos_find_data data;
    EXPECT_FALSE(dos_find_first(tree.path() + "/d/" + name, 3, data)) << name;
  }
  dos_find_data data;
  // Backslashes in the pattern act as separators too, and naming a link finds it under its own
  // name rather than its target's.
  ASSERT_TRUE(dos_find_first(tree.path() + "\\d\\good-link", 3, data));
  EXPECT_EQ(data.match().name, "good-link");
  EXPECT_EQ(data.match().size, 5u);  // the size of the file it leads to
  EXPECT_FALSE(dos_find_next(data));
}

TEST(DosFindFirst, HiddenNamesOnlyWithTheHiddenAttribute) {
  temp_tree tree;
  tree.write(".profile", "");
  tree.write("plain", "");
  // Names beginning with a dot are listed only when the mask includes dos_attr_hidden.
  EXPECT_EQ(search(tree.path() + "/*", dos_attr_hidden | dos_attr_read_only),
            (std::vector<std::string>{".profile", "plain"}));
  EXPECT_EQ(search(tree.path() + "/*", dos_attr_read_only),
            (std::vector<std::string>{"plain"}));
  EXPECT_EQ(search(tree.path() + "/.profile", dos_attr_hidden).size(), 1u);
  EXPECT_EQ(search(tree.path() + "/.profile", 0).size(), 0u);
}

TEST(DosFindFirst, GivesNamesInByteOrder) {
  temp_tree tree;
  for (const char* name : {"b", "a", "_", "Z", "\xc3\xa9", "A", "B.txt", "a b", "0"}) {
    tree.write(std::string("d/") + name, "");
  }
  // The order compares raw bytes: digits, then upper case, then '_' (0x5F), then lower case, with
  // the name whose first byte is 0xC3 last; a shorter prefix such as "a" comes before "a b".
  const std::vector<std::string> expected = {"0", "A", "B.txt", "Z", "_", "a", "a b", "b",
                                             "\xc3\xa9"};
  EXPECT_EQ(search(tree.path() + "/d/*"), expected);
}

TEST(DosFindFirst, MatchesNamesAndDirectoriesWithoutRegardToCase) {
  temp_tree tree;
  tree.write("Docs/Notes.TXT", "");
  tree.write("Docs/other.md", "");
  tree.write("Docs/README", "");
  const std::string root = tree.path();
  EXPECT_EQ(search(root + "/DOCS/*.txt"), (std::vector<std::string>{"Notes.TXT"}));
  EXPECT_EQ(search(root + "\\docs\\notes.txt"), (std::vector<std::string>{"Notes.TXT"}));
  EXPECT_EQ(search(root + "\\docs\\*.*"),
            (std::vector<std::string>{"Notes.TXT", "README", "other.md"}));
  EXPECT_EQ(search(root + "\\docs\\?????.*"), (std::vector<std::string>{"Notes.TXT", "other.md"}));
}

TEST(DosFindFirst, APlainNameIsTheExactNameElseItsFirstCaseVariant) {
  temp_tree tree;
  tree.write("d/note.txt", "lower");
  tree.write("d/Note.txt", "title");
  tree.write("d/NOTE.TXT", "upper");
  struct Case {
    const char* typed;
    const char* found;
  };
  // 'N' (0x4E) and 'O' (0x4F) sort before 'o', so NOTE.TXT comes first in byte order and is what a
  // spelling with no exact match finds.
  const Case cases[] = {
      {"note.txt", "note.txt"},
      {"Note.txt", "Note.txt"},
      {"NOTE.TXT", "NOTE.TXT"},
      {"nOTE.txt", "NOTE.TXT"},  // no exact name: the first variant in byte order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search(tree.path() + "/d/" + c.typed), (std::vector<std::string>{c.found}))
        << c.typed;
  }
  // A pattern lists every variant.
  EXPECT_EQ(search(tree.path() + "/d/note.*"),
            (std::vector<std::string>{"NOTE.TXT", "Note.txt", "note.txt"}));
}

TEST(DosFindFirst, FailsWhereNothingMatches) {
  temp_tree tree;
  tree.write("d/a.txt", "");
  tree.make_dir("d/empty");
  const std::string root = tree.path();
  // Every pattern must fail: no match in d, a missing file or directory, an empty directory, a
  // file used as a directory, a trailing slash with no name, and drives other than C even when the
  // rest of the path exists.
  for (const std::string& pattern :
       {root + "/d/*.c", root + "/d/b.txt", root + "/missing/*.txt", root + "/missing/a.txt",
        root + "/d/empty/*", root + "/d/a.txt/*", root + "/d/", std::string("D:") + root +
        "/d/*.txt", std::string("a:a.txt"), std::string("z:\\")}) {
    dos_find_data data;
    EXPECT_FALSE(dos_find_first(pattern, 3, data)) << pattern;
  }
}

TEST(DosFindFirst, FillsTheMatchRecord) {
  // UTC fixes the packed words so they equal the dos_time_date rows for the same moments.
  scoped_time_zone zone("UTC0");
  temp_tree tree;
  tree.write("d/first.txt", "hello");
  tree.set_mtime("d/first.txt", 1614834367);  // 2021-03-04 05:06:07
  tree.write("d/second.txt", "");
  tree.set_mtime("d/second.txt", 4354819200);  // 2108-01-01 00:00:00

  dos_find_data data;
  // A C: prefix before an absolute host path is accepted, and results come in byte order,
  // first.txt before second.txt.
  ASSERT_TRUE(dos_find_first("C:" + tree.path() + "/d/*.txt", 3, data));
  EXPECT_EQ(data.match().name, "first.txt");
  EXPECT_EQ(data.match().size, 5u);
  EXPECT_EQ(data.match().wr_time, 0x28C3);
  EXPECT_EQ(data.match().wr_date, 0x5264);
  ASSERT_TRUE(dos_find_next(data));
  EXPECT_EQ(data.match().name, "second.txt");
  EXPECT_EQ(data.match().size, 0u);
  // The 2108 modification time is held at the last moment DOS shows, as in dos_time_date.
  EXPECT_EQ(data.match().wr_time, 0xBF7D);
  EXPECT_EQ(data.match().wr_date, 0xFF9F);
  EXPECT_FALSE(dos_find_next(data));
  EXPECT_FALSE(dos_find_next(data));
}

TEST(DosFindFirst, GivesTheWhole64BitSize) {
  temp_tree tree;
  const std::string big = tree.write("big.dat", "");
  // 5 << 30 is 5368709120, plus one gives 5368709121, above any 32-bit size; truncate lengthens
  // the empty file without writing data.
  const uint64_t size = (uint64_t{5} << 30) + 1;  // 5 GiB and one byte, sparse
  if (truncate(big.c_str(), static_cast<off_t>(size)) != 0) {
    GTEST_SKIP() << "this file system holds no sparse 5 GiB file";
  }
  dos_find_data data;
  ASSERT_TRUE(dos_find_first(tree.path() + "/BIG.DAT", 3, data));
  EXPECT_EQ(data.match().size, 5368709121u);
}

TEST(DosFindFirst, FindsAnyBytesInNames) {
  temp_tree tree;
  const std::vector<std::string> names = {"a b.txt", "c(d).txt", "e\\f.txt", "g\nh.txt",
                                          "\xc3\xa9t\xc3\xa9.txt"};
  for (const std::string& name : names) tree.write("d/" + name, "");
  // The list is already in byte order, and the backslash inside e\f.txt is part of a host name,
  // matched like any other byte.
  EXPECT_EQ(search(tree.path() + "/d/*.txt"), names);
  EXPECT_EQ(search(tree.path() + "/d/a b.txt"), (std::vector<std::string>{"a b.txt"}));
  // Parentheses are plain bytes while letters fold, so C(D).TXT finds c(d).txt.
  EXPECT_EQ(search(tree.path() + "/d/C(D).TXT"), (std::vector<std::string>{"c(d).txt"}));
  EXPECT_EQ(search(tree.path() + "/d/g\nh.*"), (std::vector<std::string>{"g\nh.txt"}));
}

TEST(DosFindFirst, RelativePatternsStartAtTheWorkingDirectory) {
  temp_tree tree;
  tree.write("here/a.txt", "");
  tree.write("there/b.txt", "");
  scoped_cwd cwd(tree.at("here"));
  EXPECT_EQ(search("*.txt"), (std::vector<std::string>{"a.txt"}));
  // c: with no separator after it means the working directory, as a bare pattern does.
  EXPECT_EQ(search("c:*.txt"), (std::vector<std::string>{"a.txt"}));
  // '..' climbs out of here with either separator, and THERE matches there without regard to case.
  EXPECT_EQ(search("..\\THERE\\*.txt"), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(search("C:../there/b.txt"), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(search(".\\a.txt"), (std::vector<std::string>{"a.txt"}));
}

}  // namespace
