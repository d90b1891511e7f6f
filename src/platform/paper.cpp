// The host's paper size, through libpaper.
#include "platform/paper.h"

#include <paper.h>

#include <cstdlib>
#include <memory>

std::string system_paper_name() {
  paperinit();
  std::string name;
  // systempapername() gives a copy of the name as configured, or nothing when
  // no variable and no file names one; paperinfo() finds it in libpaper's
  // table without regard to letter case.
  const std::unique_ptr<char, decltype(&std::free)> configured(systempapername(), &std::free);
  if (configured) {
    if (const struct paper* known = paperinfo(configured.get())) name = papername(known);
  }
  paperdone();
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}
