#pragma once

#include <cstdint>
#include <string>

#include "ilda/Canvas.h"
#include "ilda/Palette.h"
#include "ilda/SectionCursor.h"

namespace vmb {

// The user coordinate ranges of the boxes: the preview box and the thumbnails.
inline constexpr int kPreviewRange = 258;
inline constexpr int kThumbnailRange = 67;

struct DrawnSection {
  int points = 0;               // the header's point count
  std::uint8_t formatCode = 0;  // the header's format code
};

// A point as the drawing rule needs it: its coordinates as CoordFromBytes gives them, its
// status byte and its screen colour.
struct DrawnPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t status = 0;
  Rgb colour = 0;
};

// The drawing rule over points 0..count-1 that `pointAt(k)` decodes: a line from point to
// point in the colour of the point it ends at; a blanked point draws nothing but moves the pen.
template <typename PointAt>
void DrawPointsBy(int count, PointAt pointAt, Canvas& canvas, FrameScale scale) {
  ScreenPoint previous;
  for (int k = 0; k < count; ++k) {
    const DrawnPoint point = pointAt(k);
    const ScreenPoint at = ScreenPosition(point.x, point.y, scale);
    // The first line starts at the first point itself, so nothing comes from the origin.
    if (k == 0) previous = at;
    if (!IsBlanked(point.status)) canvas.Line(previous.x, previous.y, at.x, at.y, point.colour);
    previous = at;
  }
}

// Draws the points of the cursor's section: a line from point to point, in the colour of the
// point it ends at, skipping blanked points (which still move the pen). Formats other than 0
// and 1 draw nothing. The box is not cleared.
void DrawPoints(SectionCursor& section, Canvas& canvas, FrameScale scale, const Palette& palette);

// Draws the section whose header lies at the 1-based `position`.
DrawnSection DrawSection(IldaReader& reader, std::int64_t position, Canvas& canvas,
                         FrameScale scale, const Palette& palette);

// The first section of the file in a browser thumbnail; a file that cannot be opened draws
// nothing and gives format code 0xFF.
DrawnSection DrawThumbnail(const std::string& path, Canvas& thumbnail, const Palette& palette);

// The first section of the file in the preview box; gives its point count.
int DrawFirstFrame(const std::string& path, Canvas& preview, const Palette& palette);

// The section at `position` in a timeline thumbnail.
void DrawTimelineFrame(const std::string& path, std::int64_t position, Canvas& thumbnail,
                       const Palette& palette);

}  // namespace vmb
