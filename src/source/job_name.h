// The name a print spooler lists for a job: the job's title text as UTF-8,
// which IPP requires. The title is read in the run's character set; in raw, a
// title that is valid UTF-8 is taken as it stands and any other is read as
// Latin-1.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

// The spooler job name of a title read in `set`. Control characters, which a
// spooler refuses in a name, become U+FFFD.
std::string job_name_of(std::string_view title_text, char_set set);
