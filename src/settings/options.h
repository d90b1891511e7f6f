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
