// Switches: the ones that change a run's settings, and the switches held in
// the environment variable ZVLCMD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"
#include "settings/status.h"

// Gives every setting its default.
void set_default_options(print_options& options);

// Applies one switch token: its first character is not looked at, the second
// is the letter (any case), the rest is the value. An unknown letter is a
// failure ("Switch -x not recognized [token]") that changes nothing.
[[nodiscard]] run_status process_cmdline_option(std::string_view token, print_options& options);

// The character set a -C value names (utf8, latin1, cp437 or raw, in any
// letter case); no value for any other name.
std::optional<char_set> char_set_named(std::string_view name);

// The character set of a run without -C: UTF-8 when the locale's character
// set is UTF-8, else raw. The locale is the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty (each given here as its value, or no value
// when unset); its character set is the part of its name after the dot
// ("en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro").
char_set locale_char_set(std::optional<std::string_view> lc_all,
                         std::optional<std::string_view> lc_ctype,
                         std::optional<std::string_view> lang);

// Splits a value of ZVLCMD into switch tokens and applies each in turn, up to
// the first that fails.
[[nodiscard]] run_status process_environ_options(std::string_view value, print_options& options);

// Splits a ZVLCMD value: blanks outside double quotes separate tokens, a
// backslash inside quotes takes the next character literally, and a tab
// separates wherever it stands.
std::vector<std::string> split_environ_switches(std::string_view value);

// The number of a switch value: white space, an optional sign, decimal digits,
// modulo 65536. No value when no digit follows.
std::optional<uint16_t> read_switch_number(std::string_view value);
