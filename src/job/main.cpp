// ZORVEL: prints plain-text files as PostScript jobs.
#include "job/driver.h"

int main(int argc, char** argv) { return run_zorvel(argc, argv); }
