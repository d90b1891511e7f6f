// Print options: defaults, the switches that change them, and the switches
// held in the environment variable ZVLCMD.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <optional>
#include <cstdint>

#include "job/settings.h"

// The message line every title block shows unless -M or $MSG: replaces it.
constexpr const char* default_message = "Printed with ZORVEL 2.2";

// Gives every option and global setting its default.
void set_default_options(print_options& options);

// Applies one switch token: its first character is not looked at, the second
// is the letter (any case), the rest is the value. An unknown letter ends the run.
void process_cmdline_option(std::string_view token, print_options& options);

// Splits the value of ZVLCMD into switch tokens and applies each in turn.
void process_environ_options(print_options& options);

// Splits a ZVLCMD value: blanks outside double quotes separate tokens, a
// backslash inside quotes takes the next character literally, and a tab
// separates wherever it stands.
std::vector<std::string> split_environ_switches(std::string_view value);

// The number of a switch value: white space, an optional sign, decimal digits,
// modulo 65536. No value when no digit follows.
std::optional<uint16_t> read_switch_number(std::string_view value);
