#pragma once

#include <functional>
#include <string>

#include "base/Result.h"
#include "show/ShowList.h"

namespace vmb {

// The local date and time fields the edit list's first line shows.
struct LocalDateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

// The clock the edit list reads; tests pass a fixed one.
using LocalClock = std::function<LocalDateTime()>;
LocalDateTime CurrentLocalDateTime();

// The whole text of the edit list: a first line with the date and time, an empty line, then
// nine lines per entry 1 to ShowCount; every line ends in CR LF. A path's bytes that would not
// print are written as \xNN, as messages write them, so that no name can start a line.
std::string EditListText(const ShowState& show, const LocalDateTime& now);

// Writes the edit list to `path`, replacing any file of that name once the new one is
// complete.
Status WriteEditListFile(const ShowState& show, const std::string& path,
                         const LocalClock& clock = CurrentLocalDateTime);

}  // namespace vmb
