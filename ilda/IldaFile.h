#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "ilda/IldaReader.h"

namespace vmb {

// What the check of a file's first header found.
struct FirstHeaderCheck {
  bool ok = false;
  std::string message;          // empty when ok
  std::int32_t frameCount = 0;  // the total-frames field when ok, else 0
};

FirstHeaderCheck CheckFirstHeader(const std::string& path);

// Quiet first-header read for the browser: sets `frameCount` to the total-frames field when
// the first header passes the check, and leaves it alone otherwise.
void PeekFrameCount(const std::string& path, std::int32_t& frameCount);

// First-header read with messages: a failing file is reported and gives 0.
std::int32_t CountFrames(const std::string& path, std::int32_t& frameCount, Messages& messages);

// The 1-based position of the section that follows the one whose header is at `position`.
std::int64_t NextSectionPosition(std::int64_t position, const IldaHeader& header);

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

}  // namespace vmb
