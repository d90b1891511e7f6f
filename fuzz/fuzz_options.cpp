// Fuzzes switch handling: single switch tokens, the splitting of ZVLCMD into
// tokens, and the reading of numbers.
//
// Checks the tokens against the splitting rules written out plainly, that a
// switch either changes exactly what its letter names or ends the run with its
// message and status 255, and that no text setting outgrows its capacity.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "job/options.h"
#include "job/run_end.h"
#include "job/settings.h"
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

struct settings_copy {
  print_options options;
  std::string outfn, title_text, docnum_text, message;
  uint8_t title, verbose;
};

settings_copy current(const print_options& options) {
  return {options, outfn, title_text, docnum_text, message, title, verbose};
}

bool same_options(const print_options& a, const print_options& b) {
  return a.portrait == b.portrait && a.wrap_mode == b.wrap_mode &&
         a.kill_formfeeds == b.kill_formfeeds && a.quick_mode == b.quick_mode &&
         a.fontsize == b.fontsize && a.fontname == b.fontname && a.tab_width == b.tab_width;
}

// Applies one token and checks what it did.
void check_switch(std::string_view token, print_options& options) {
  const settings_copy before = current(options);
  std::string said;
  standard_output().capture(&said);
  int status = -1;
  try {
    process_cmdline_option(token, options);
  } catch (const run_ended& ended) {
    status = ended.status;
  }
  standard_output().flush();
  settings_copy after = current(options);

  const char letter = token.size() >= 2 ? token[1] : '\0';
  const std::string_view value = token.size() >= 2 ? token.substr(2) : std::string_view();
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  if (std::string_view("DEFKLMNQSTVW").find(upper) == std::string_view::npos || letter == '\0') {
    FUZZ_CHECK(status == 255, "an unknown switch did not end the run with 255");
    std::string expected = "Switch -";
    expected += letter;
    expected += " not recognized [";
    expected += token;
    expected += "]\n";
    std::string written;  // the message stream writes each line feed as CR LF
    for (char c : expected) written += c == '\n' ? std::string("\r\n") : std::string(1, c);
    FUZZ_CHECK(said == written, "wrong unknown-switch message");
    FUZZ_CHECK(same_options(before.options, after.options) && before.outfn == after.outfn,
               "an unknown switch changed a setting");
    return;
  }
  FUZZ_CHECK(status == -1 && said.empty(), "a known switch ended the run or said something");

  // Everything but what the letter names stays as it was.
  settings_copy expected = before;
  uint16_t number = 0;
  switch (upper) {
    case 'D':
      if (!value.empty() && value[0] >= '0' && value[0] <= '9') {
        expected.outfn = std::string("LPT") + value[0];
      } else if (!value.empty() && value[0] == '-') {
        expected.outfn.clear();
      } else {
        expected.outfn = value;
      }
      break;
    case 'E':
      if (reference_number(value, number)) expected.options.tab_width = number;
      break;
    case 'F': expected.options.fontname = value.substr(0, 39); break;
    case 'K': expected.options.kill_formfeeds = 1; break;
    case 'L': expected.options.portrait = 0; break;
    case 'M': expected.message = value.substr(0, 253); break;
    case 'N': expected.docnum_text = value.substr(0, 39); break;
    case 'Q': expected.options.quick_mode = 1; break;
    case 'S':
      if (reference_number(value, number)) expected.options.fontsize = number;
      break;
    case 'T':
      expected.title = 1;
      expected.title_text = value.substr(0, 39);
      break;
    case 'V': expected.verbose = 1; break;
    case 'W': expected.options.wrap_mode = 1; break;
  }
  FUZZ_CHECK(same_options(expected.options, after.options), "a switch set the wrong option");
  FUZZ_CHECK(expected.outfn == after.outfn, "a switch set the wrong output name");
  FUZZ_CHECK(expected.title_text == after.title_text && expected.title == after.title,
             "a switch set the wrong title");
  FUZZ_CHECK(expected.docnum_text == after.docnum_text, "a switch set the wrong document number");
  FUZZ_CHECK(expected.message == after.message, "a switch set the wrong message");
  FUZZ_CHECK(expected.verbose == after.verbose, "a switch set the wrong verbose flag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  print_options options;
  set_default_options(options);
  title_text.clear();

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

  // The whole value as one command-line token, then each ZVLCMD token, as the
  // driver applies them; the run ends at the first unknown letter.
  std::vector<std::string> applied = {value};
  applied.insert(applied.end(), tokens.begin(), tokens.end());
  for (const std::string& token : applied) {
    check_switch(token, options);
    if (options.fontname.size() > 39 || title_text.size() > 39 || docnum_text.size() > 39 ||
        message.size() > 253) {
      FUZZ_CHECK(false, "a text setting outgrew its capacity");
    }
  }

  // The environment path: process_environ_options reads ZVLCMD itself. The
  // value cannot carry a NUL through the environment.
  std::string env_value = value.substr(0, value.find('\0'));
  setenv("ZVLCMD", env_value.c_str(), 1);
  set_default_options(options);
  std::string said;
  standard_output().capture(&said);
  try {
    process_environ_options(options);
    FUZZ_CHECK(environ_str && *environ_str == env_value, "ZVLCMD was not recorded");
  } catch (const run_ended& ended) {
    FUZZ_CHECK(ended.status == 255 && said.starts_with("Switch -"), "ZVLCMD ended the run wrongly");
  }
  standard_output().flush();
  return 0;
}
