// Fuzzes switch handling: single switch tokens, the splitting of ZVLCMD into
// tokens, and the reading of numbers.
//
// Checks the tokens against the splitting rules written out plainly, that a
// switch either changes exactly what its letter names or fails with its
// message and status 255 and changes nothing, that no text setting outgrows its
// capacity, and that a ZVLCMD value does what its tokens do one by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/options.h"
#include "settings/status.h"
#include "settings/settings.h"
#include "platform/text_stream.h"

namespace {

// ZVLCMD's tokens by the rules: blanks outside quotes and tabs anywhere
// separate; quotes are dropped; inside quotes a backslash takes the next byte
// literally, and a final one ends the value.
std::vector<std::string> reference_split(std::string_view value) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  auto separate = [&] {
    if (!token.empty()) tokens.push_back(token);
    token.clear();
  };
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted && c == '\\') {
      if (i + 1 == value.size()) break;
      char next = value[++i];
      if (next == '\t') {
        separate();
      } else {
        token += next;
      }
    } else if (c == '\t' || (!quoted && c == ' ')) {
      separate();
    } else {
      token += c;
    }
  }
  separate();
  return tokens;
}

// A switch number by the rules, with the digits reduced modulo 65536 as they come.
bool reference_number(std::string_view value, uint16_t& number) {
  size_t i = 0;
  while (i < value.size() && std::string_view(" \t\n\v\f\r").find(value[i]) != std::string_view::npos) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  if (i == value.size() || value[i] < '0' || value[i] > '9') return false;
  uint32_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = (n * 10 + (value[i] - '0')) % 65536;
  number = static_cast<uint16_t>(negative ? (65536 - n) % 65536 : n);
  return true;
}

bool same_options(const print_options& a, const print_options& b) {
  return a.portrait == b.portrait && a.wrap_lines == b.wrap_lines && a.charset == b.charset &&
         a.kill_formfeeds == b.kill_formfeeds && a.quick_mode == b.quick_mode &&
         a.fontsize == b.fontsize && a.fontname == b.fontname && a.tab_width == b.tab_width &&
         a.outfn == b.outfn && a.spooler_destination == b.spooler_destination &&
         a.title_text == b.title_text && a.title == b.title &&
         a.docnum_text == b.docnum_text && a.message == b.message && a.verbose == b.verbose;
}

// Applies one token and checks what it did.
run_status check_switch(std::string_view token, print_options& options) {
  const print_options before = options;
  std::string said;
  standard_output().capture(&said);
  run_status status = process_cmdline_option(token, options);
  standard_output().flush();
  standard_output().capture(nullptr);
  FUZZ_CHECK(said.empty(), "a switch wrote a message itself");
  FUZZ_CHECK(status.ok() || status.exit_status() == 255, "a switch failed with a status other than 255");
  FUZZ_CHECK(status.ok() == status.message().empty(), "a message without a failure, or the reverse");

  const char letter = token.size() >= 2 ? token[1] : '\0';
  const std::string_view value = token.size() >= 2 ? token.substr(2) : std::string_view();
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  if (std::string_view("CDEFKLMNPQSTVW").find(upper) == std::string_view::npos || letter == '\0') {
    FUZZ_CHECK(!status.ok(), "an unknown switch did not end the run");
    std::string expected = "Switch -";
    expected += letter;
    expected += " not recognized [";
    expected += token;
    expected += "]\n";
    FUZZ_CHECK(status.message() == expected, "wrong unknown-switch message");
    FUZZ_CHECK(same_options(before, options), "an unknown switch changed a setting");
    return status;
  }
  // A character set by one of its four names, in any letter case.
  std::optional<char_set> set;
  if (upper == 'C') {
    std::string name;
    for (char c : value) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (name == "utf8") set = char_set::utf8;
    if (name == "latin1") set = char_set::latin1;
    if (name == "cp437") set = char_set::cp437;
    if (name == "raw") set = char_set::raw;
    if (!set) {
      FUZZ_CHECK(!status.ok(), "an unknown character set did not end the run");
      FUZZ_CHECK(status.message() == "Unknown character set \"" + std::string(value) +
                                         "\" (utf8, latin1, cp437 or raw)\n",
                 "wrong unknown-character-set message");
      FUZZ_CHECK(same_options(before, options), "an unknown character set changed a setting");
      return status;
    }
  }
  FUZZ_CHECK(status.ok(), "a known switch ended the run");

  // Everything but what the letter names stays as it was.
  print_options expected = before;
  uint16_t number = 0;
  switch (upper) {
    case 'C': expected.charset = *set; break;
    case 'D':
      expected.spooler_destination = false;
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        expected.outfn = std::string("LPT") + value[0];
      } else if (!value.empty() && value[0] == '-') {
        expected.outfn.clear();
      } else {
        expected.outfn = value;
      }
      break;
    case 'E':
      if (reference_number(value, number)) expected.tab_width = number;
      break;
    case 'F': expected.fontname = value.substr(0, 39); break;
    case 'K': expected.kill_formfeeds = true; break;
    case 'L': expected.portrait = false; break;
    case 'M': expected.message = value.substr(0, 253); break;
    case 'N': expected.docnum_text = value.substr(0, 39); break;
    case 'P':
      expected.spooler_destination = true;
      expected.outfn = value;
      break;
    case 'Q': expected.quick_mode = true; break;
    case 'S':
      if (reference_number(value, number)) expected.fontsize = number;
      break;
    case 'T':
      expected.title = true;
      expected.title_text = value.substr(0, 39);
      break;
    case 'V': expected.verbose = true; break;
    case 'W': expected.wrap_lines = true; break;
  }
  FUZZ_CHECK(same_options(expected, options), "a switch set the wrong setting");
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  print_options options;

  const std::string value = provider.ConsumeRemainingBytesAsString();
  const std::vector<std::string> tokens = split_environ_switches(value);
  FUZZ_CHECK(tokens == reference_split(value), "ZVLCMD split differs from the rules");
  for (const std::string& token : tokens) {
    FUZZ_CHECK(!token.empty() && token.find('\t') == std::string::npos, "an empty or tabbed token");
  }

  uint16_t expected = 0;
  std::optional<uint16_t> got = read_switch_number(value);
  FUZZ_CHECK(got.has_value() == reference_number(value, expected) && (!got || *got == expected),
             "a number read differently from the rules");

  // The whole value as one command-line token, then each ZVLCMD token; an
  // unknown letter changes nothing, so the later tokens are checked too.
  std::vector<std::string> applied = {value};
  applied.insert(applied.end(), tokens.begin(), tokens.end());
  for (const std::string& token : applied) {
    check_switch(token, options);
    if (options.fontname.size() > 39 || options.title_text.size() > 39 ||
        options.docnum_text.size() > 39 || options.message.size() > 253) {
      FUZZ_CHECK(false, "a text setting outgrew its capacity");
    }
  }

  // The ZVLCMD value as a whole: its tokens in order, up to the first that fails.
  print_options by_token;
  run_status first_failure;
  for (const std::string& token : tokens) {
    first_failure = check_switch(token, by_token);
    if (!first_failure.ok()) break;
  }
  print_options from_environ;
  const run_status status = process_environ_options(value, from_environ);
  FUZZ_CHECK(status.exit_status() == first_failure.exit_status() &&
                 status.message() == first_failure.message(),
             "ZVLCMD ended the run otherwise than its first bad token");
  FUZZ_CHECK(same_options(from_environ, by_token), "ZVLCMD set other values than its tokens");
  return 0;
}
