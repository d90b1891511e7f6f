// The paper the host is set up for, as libpaper tells it: the PAPERSIZE
// variable, else the file that PAPERCONF names, else /etc/papersize. What a
// size means for the page is left to the layers above.
#pragma once

#include <string>

// libpaper's own name of the host's paper size ("a4", "letter", ...), in lower
// case; empty when nothing names a size or the name is not one libpaper knows.
std::string system_paper_name();
