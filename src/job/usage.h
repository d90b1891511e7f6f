// The usage screen and the version line.
#pragma once

// Writes the usage screen to standard output.
void print_usage();
// Writes the usage screen and what this host adds to it (--help).
void print_help();
// Writes the version line to standard output.
void print_version();
