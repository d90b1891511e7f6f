// Switches and ZVLCMD.
#include "settings/options.h"

#include <string>

namespace {

bool is_number_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leaves the field as it was when the value holds no number, so "-S" or "-Sx" keeps the earlier
// size.
void set_number(uint16_t& field, std::string_view value) {
  if (std::optional<uint16_t> n = read_switch_number(value)) field = *n;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

void set_default_options(print_options& options) { options = print_options{}; }

// Stops at the first byte that is not a digit, so "12pt" reads as 12; the result wraps rather than
// failing, so "70000" gives 4464.
std::optional<uint16_t> read_switch_number(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && is_number_space(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // A sign with no digit after it ("-" or "+x") gives no value, like an empty value.
  if (i == value.size() || value[i] < '0' || value[i] > '9') return std::nullopt;
  uint16_t n = 0;  // arithmetic modulo 65536, exact for any number of digits
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = static_cast<uint16_t>(n * 10u + static_cast<unsigned>(value[i] - '0'));
  }
  // A minus sign negates modulo 65536: "-1" gives 0 - 1 = 65535.
  return negative ? static_cast<uint16_t>(0u - n) : n;
}

// Matches the whole name, ignoring ASCII case, so "UTF8" finds utf8 but "utf-8" finds nothing.
std::optional<char_set> char_set_named(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    char_set set;
  } names[] = {{"utf8", char_set::utf8},
               {"latin1", char_set::latin1},
               {"cp437", char_set::cp437},
               {"raw", char_set::raw}};
  for (const auto& entry : names) {
    if (equal_ignoring_case(name, entry.name)) return entry.set;
  }
  return std::nullopt;
}

char_set locale_char_set(std::optional<std::string_view> lc_all,
                         std::optional<std::string_view> lc_ctype,
                         std::optional<std::string_view> lang) {
  // Stays empty when none of the three is set and non-empty; an empty locale has no dot, so the
  // run gets raw.
  std::string_view locale;
  for (const std::optional<std::string_view>& value : {lc_all, lc_ctype, lang}) {
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return char_set::raw;
  std::string_view codeset = locale.substr(dot + 1);
  // Drops any "@modifier": "de_DE.UTF-8@euro" leaves "UTF-8", which normalizes to "utf8" and gives
  // UTF-8.
  codeset = codeset.substr(0, codeset.find('@'));
  // The C library's own reading of a codeset: letters and digits only, in
  // any case ("UTF-8", "utf8" and "Utf_8" are one name).
  std::string normal;
  for (char c : codeset) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      normal += ascii_lower(c);
    }
  }
  return normal == "utf8" ? char_set::utf8 : char_set::raw;
}

// Reads a token as "-" plus a letter plus its value (the first byte is never checked); a token
// shorter than two bytes gets letter '\0' and falls to the unrecognized branch.
run_status process_cmdline_option(std::string_view token, print_options& options) {
  char letter = token.size() >= 2 ? token[1] : '\0';
  std::string_view value = token.size() >= 2 ? token.substr(2) : std::string_view();
  switch (letter) {
    case 'C':
    case 'c':
      if (std::optional<char_set> set = char_set_named(value)) {
        options.charset = *set;
      } else {
        return run_status::failure(status_failure, "Unknown character set \"" + std::string(value) +
                                                       "\" (utf8, latin1, cp437 or raw)\n");
      }
      break;
    case 'D':
    case 'd':
      // -D always clears spooler_destination, so a later -D overrides an earlier -P.
      options.spooler_destination = false;
      // Only the first digit counts: "-D2" and "-D23" both give "LPT2".
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        options.outfn = std::string("LPT") + value[0];
      } else if (!value.empty() && value[0] == '-') {
        options.outfn.clear();
      } else {
        options.outfn = std::string(value);
      }
      break;
    case 'E':
    case 'e':
      set_number(options.tab_width, value);
      break;
    case 'F':
    case 'f':
      assign_capped(options.fontname, value, fontname_capacity);
      break;
    case 'K':
    case 'k':
      options.kill_formfeeds = true;
      break;
    case 'L':
    case 'l':
      options.portrait = false;
      break;
    case 'M':
    case 'm':
      assign_capped(options.message, value, message_capacity);
      break;
    case 'N':
    case 'n':
      assign_capped(options.docnum_text, value, docnum_text_capacity);
      break;
    case 'P':
    case 'p':
      options.spooler_destination = true;
      options.outfn = std::string(value);
      break;
    case 'Q':
    case 'q':
      options.quick_mode = true;
      break;
    case 'S':
    case 's':
      set_number(options.fontsize, value);
      break;
    case 'T':
    case 't':
      // -T with an empty value still sets title, so every file gets an empty title.
      options.title = true;
      assign_capped(options.title_text, value, title_text_capacity);
      break;
    case 'V':
    case 'v':
      options.verbose = true;
      break;
    case 'W':
    case 'w':
      options.wrap_lines = true;
      break;
    default: {
      std::string text = "Switch -";
      text += letter;
      text += " not recognized [";
      text += token;
      text += "]\n";
      return run_status::failure(status_failure, text);
    }
  }
  return {};
}

// Works in two passes: first it copies the value, turning unquoted blanks into tabs and dropping
// the quote marks, then it splits the copy at tabs. For example, -T"My Doc" -V becomes "-TMy Doc",
// tab, "-V", which gives two tokens.
std::vector<std::string> split_environ_switches(std::string_view value) {
  std::string copy;
  bool quote_flag = false;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (!quote_flag) {
      if (c == ' ') {
        copy += '\t';
      } else if (c == '"') {
        quote_flag = true;
      } else {
        copy += c;
      }
    } else if (c == '\\') {
      if (++i == value.size()) break;  // a final backslash ends the copy
      copy += value[i];
    } else if (c == '"') {
      quote_flag = false;
    } else {
      copy += c;
    }
  }
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start < copy.size()) {
    size_t tab = copy.find('\t', start);
    if (tab == std::string::npos) tab = copy.size();
    // Consecutive separators or a leading blank give empty pieces, which are skipped.
    if (tab > start) tokens.push_back(copy.substr(start, tab - start));
    start = tab + 1;
  }
  return tokens;
}

// Applies tokens in order and stops at the first failure; changes made by the earlier tokens stay
// in options.
run_status process_environ_options(std::string_view value, print_options& options) {
  for (const std::string& token : split_environ_switches(value)) {
    if (run_status status = process_cmdline_option(token, options); !status.ok()) return status;
  }
  return {};
}
