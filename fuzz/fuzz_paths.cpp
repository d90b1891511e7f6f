// Fuzzes the DOS path handling: splitting a path into drive, directory, name
// and extension; wildcard matching of names; turning a DOS path into a host
// path; and expanding a file argument into file-list entries, inside a small
// tree of files made for the run.
//
// Checks that a split gives back the whole path, that wildcard matching agrees
// with the matching rules written out plainly, that a host path keeps every
// component and never leaves drive C:, and that every entry found is a file
// that matches the argument.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings/status.h"
#include "settings/settings.h"
#include "platform/dos_dir.h"
#include "platform/host_path.h"
#include "platform/text_stream.h"
#include "source/file_list.h"

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Plain matching by a table: matches[i][j] says whether the first i bytes of
// the pattern match the first j bytes of the name. "*" is any run of bytes, "?"
// one byte, every other byte itself without regard to ASCII case.
bool reference_glob(std::string_view p, std::string_view n) {
  std::vector<std::vector<bool>> matches(p.size() + 1, std::vector<bool>(n.size() + 1, false));
  matches[0][0] = true;
  for (size_t i = 1; i <= p.size(); ++i) {
    for (size_t j = 0; j <= n.size(); ++j) {
      if (p[i - 1] == '*') {
        matches[i][j] = matches[i - 1][j] || (j > 0 && matches[i][j - 1]);
      } else if (j > 0 && (p[i - 1] == '?' || lower(p[i - 1]) == lower(n[j - 1]))) {
        matches[i][j] = matches[i - 1][j - 1];
      }
    }
  }
  return matches[p.size()][n.size()];
}

bool reference_wildcard(std::string_view p, std::string_view n) {
  if (reference_glob(p, n)) return true;
  return p.ends_with(".*") && n.find('.') == std::string_view::npos &&
         reference_glob(p.substr(0, p.size() - 2), n);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

char tree_root[] = "/tmp/zorvel-fuzz-paths-XXXXXX";

void remove_tree() {
  std::error_code ignored;
  std::filesystem::remove_all(tree_root, ignored);
}

// A working directory with a few files whose names need care; removed when
// the fuzzer exits.
void make_tree() {
  if (!mkdtemp(tree_root) || chdir(tree_root) != 0) std::abort();
  std::atexit(remove_tree);
  mkdir("Sub", 0755);
  mkdir("Sub/deeper", 0755);
  for (const char* name : {"a.txt", "B.TXT", "b.txt", ".hidden", "noext", "x(y).t", "back\\slash",
                           "two  blanks", "Sub/c.TXT", "Sub/deeper/d.txt"}) {
    FILE* f = std::fopen(name, "w");
    if (!f) std::abort();
    std::fputs("text\n", f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_tree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string pattern = provider.ConsumeRandomLengthString(64);
  const std::string path = provider.ConsumeRemainingBytesAsString();

  // Splitting gives back the whole path, each part in its place.
  dos_path_parts parts = dos_split_path(path);
  FUZZ_CHECK(parts.drive + parts.dir + parts.name + parts.ext == path, "a split lost bytes");
  FUZZ_CHECK(parts.drive.empty() || (parts.drive.size() == 2 && parts.drive[1] == ':'),
             "a drive that is not a letter and a colon");
  FUZZ_CHECK(parts.dir.empty() || is_separator(parts.dir.back()), "a directory without its separator");
  FUZZ_CHECK((parts.name + parts.ext).find_first_of("\\/") == std::string::npos,
             "a separator in the file name");
  FUZZ_CHECK(parts.ext.empty() || (parts.ext[0] == '.' && parts.ext.find('.', 1) == std::string::npos),
             "an extension that does not start at the last point");

  // Wildcards.
  {
    FUZZ_CHECK(wildcard_match(pattern, path) == reference_wildcard(pattern, path),
               "wildcard matching differs from the rules");
  }

  // Host paths: drive C: only, no component lost or added, no backslash left.
  if (path.find('\0') == std::string::npos) {
    std::optional<std::string> host = host_path_of(path);
    const bool other_drive = path.size() >= 2 && path[1] == ':' && lower(path[0]) != 'c';
    FUZZ_CHECK(host.has_value() != other_drive, "a drive other than C: was accepted, or C: refused");
    if (host) {
      std::string_view rest(path);
      if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
      size_t components = 0;
      for (size_t i = 0; i < rest.size(); ++i) {
        if (!is_separator(rest[i]) && (i == 0 || is_separator(rest[i - 1]))) ++components;
      }
      size_t host_components = 0;
      for (size_t i = 0; i < host->size(); ++i) {
        if ((*host)[i] != '/' && (i == 0 || (*host)[i - 1] == '/')) ++host_components;
      }
      FUZZ_CHECK(components == host_components, "a host path lost or added a component");
      FUZZ_CHECK(host->find('\\') == std::string::npos, "a backslash survived in a host path");
      FUZZ_CHECK(host->find("//") == std::string::npos, "an empty component in a host path");
      FUZZ_CHECK(!rest.empty() && is_separator(rest[0]) ? host->starts_with("/") : !host->starts_with("/"),
                 "an absolute path became relative, or the reverse");
    }

    // Expanding a file argument: every entry a file that matches, or a
    // failure that adds nothing. The search itself writes nothing.
    std::string wildpath = path;
    std::vector<file_entry> list(1);  // entries are appended after this one
    std::string said;
    standard_output().capture(&said);
    const run_status status = add_files_to_list(wildpath, list);
    standard_output().flush();
    standard_output().capture(nullptr);
    FUZZ_CHECK(said.empty(), "the search wrote something itself");
    FUZZ_CHECK(!list.empty() && list[0].filename.empty() && list[0].path.empty(),
               "the search changed an entry already in the list");
    if (status.ok()) {
      FUZZ_CHECK(status.message().empty(), "a search that found files has a message");
      FUZZ_CHECK(list.size() >= 2, "a search that found nothing did not fail");
      for (size_t i = 1; i < list.size(); ++i) {
        const file_entry& entry = list[i];
        FUZZ_CHECK(entry.path.starts_with("C:\\") && entry.path.ends_with("\\"),
                   "an entry's directory is not absolute on C:");
        // Outside the harness's own tree (other programs' files in /tmp, say)
        // a file may go away between the search and this check.
        const bool own_tree = !entry.host_dir.starts_with("/") && !entry.host_dir.starts_with("..");
        struct stat st;
        FUZZ_CHECK(!own_tree ||
                       (stat(host_path_of_entry(entry).c_str(), &st) == 0 && S_ISREG(st.st_mode)),
                   "an entry is not a regular file");
        std::string_view last(wildpath);
        size_t cut = last.find_last_of('\\');
        if (cut != std::string_view::npos) last.remove_prefix(cut + 1);
        if (last.size() >= 2 && last[1] == ':' && cut == std::string_view::npos) last.remove_prefix(2);
        FUZZ_CHECK(wildcard_match(last, entry.filename), "an entry does not match its argument");
      }
    } else {
      FUZZ_CHECK(status.exit_status() == 255, "a failed search ended with the wrong status");
      FUZZ_CHECK(status.message() == "\nNo files found in path " + wildpath + "\n",
                 "a failed search said the wrong thing");
      FUZZ_CHECK(list.size() == 1, "a failed search added entries");
    }
  }
  return 0;
}
