#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/IldaReader.h"

namespace vmb {

// The check of a file's first header: its total-frames field, or why the file is refused.
Result<std::int32_t> CheckFirstHeader(const std::string& path);
// The same check on a file already open (a reader with no bytes fails it as an empty file).
Result<std::int32_t> CheckFirstHeader(IldaReader& reader);

// Quiet first-header read for the browser: sets `frameCount` to the total-frames field when
// the first header passes the check, and leaves it alone otherwise.
void PeekFrameCount(const std::string& path, std::int32_t& frameCount);

// First-header read that also sets `frameCount`: the frame total, or 0 for a refused file.
Result<std::int32_t> CountFrames(const std::string& path, std::int32_t& frameCount);

enum class WalkEnd { EndSection, UnsupportedFormat, BadHeader, EndOfData };
const char* WalkEndName(WalkEnd end);

struct SectionInfo {
  std::int64_t position = 0;  // 1-based position of the header
  std::uint8_t format = 0;
  std::uint16_t points = 0;
};

struct Walk {
  std::vector<SectionInfo> sections;  // the sections before the one that ended the walk
  WalkEnd end = WalkEnd::EndOfData;
};

// Walks from position 1 until a 0-point section, a format code above 1, a header that fails
// the check, or the end of the data.
Walk WalkSections(IldaReader& reader);

// The same walk for a caller that needs only how many sections came before its end: it keeps
// no list.
struct SectionCount {
  std::int64_t sections = 0;
  WalkEnd end = WalkEnd::EndOfData;
};
SectionCount CountSections(IldaReader& reader);

}  // namespace vmb
