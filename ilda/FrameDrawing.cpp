/*
 * Draws one section of an ILDA file onto a canvas. The functions that take a path open a reader of
 * their own for the call, then go through DrawSection, which sets a cursor on the header and has
 * DrawPoints decode the records one by one for DrawPointsBy.
 */
#include "ilda/FrameDrawing.h"

namespace vmb {

void DrawPoints(SectionCursor& section, Canvas& canvas, FrameScale scale, const Palette& palette) {
  const int recordSize = section.RecordSize();
  // A format without drawable records stops here, yet DrawSection still reports the header's point
  // count and format.
  if (recordSize == 0) return;
  const auto records = section.ReadRecords();
  const std::uint8_t format = section.Format();
  DrawPointsBy(
      section.Points(),
      [&](int k) {
        const IldaPoint point = DecodePoint(records.data() + std::size_t(k) * recordSize, format);
        return DrawnPoint{CoordFromBytes(point.XHigh, point.XLow),
                          CoordFromBytes(point.YHigh, point.YLow), point.Status,
                          PointColor(palette, point.ColorIndex, point.Status)};
      },
      canvas, scale);
}

DrawnSection DrawSection(IldaReader& reader, std::int64_t position, Canvas& canvas,
                         FrameScale scale, const Palette& palette) {
  SectionCursor section(reader, position);
  DrawPoints(section, canvas, scale, palette);
  return {section.Points(), section.Format()};
}

DrawnSection DrawThumbnail(const std::string& path, Canvas& thumbnail, const Palette& palette) {
  IldaReader reader;
  if (!reader.Open(path)) return {0, 0xFF};
  return DrawSection(reader, 1, thumbnail, FrameScale::Thumbnail64, palette);
}

int DrawFirstFrame(const std::string& path, Canvas& preview, const Palette& palette) {
  IldaReader reader;
  // A file that cannot be opened gives 0, the same as a section without points.
  if (!reader.Open(path)) return 0;
  return DrawSection(reader, 1, preview, FrameScale::Preview256, palette).points;
}

void DrawTimelineFrame(const std::string& path, std::int64_t position, Canvas& thumbnail,
                       const Palette& palette) {
  IldaReader reader;
  if (!reader.Open(path)) return;
  DrawSection(reader, position, thumbnail, FrameScale::Thumbnail64, palette);
}

}  // namespace vmb
