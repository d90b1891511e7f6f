// Job driver: the run from the command line to the exit status. Reads the
// switches, expands the file arguments, opens the output once and prints one
// PostScript job per source file.
#pragma once

// Runs the program with main's arguments; gives the exit status (0, 254, 255).
int run_zorvel(int argc, char** argv);
