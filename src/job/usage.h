// The usage screen and the version line.
#pragma once

// Writes the usage screen to standard output.
void print_usage();
// Writes the version line to standard output.
void print_version();
