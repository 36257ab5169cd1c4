#include "ilda/FrameDrawing.h"

namespace vmb {

void DrawPoints(IldaReader& reader, std::int64_t pointsAt, const IldaHeader& header, Canvas& canvas,
                FrameScale scale, const Palette& palette) {
  const int recordSize = PointRecordSize(header.FormatCode);
  if (recordSize == 0) return;
  const auto records = reader.ReadBlock(pointsAt, std::size_t(header.PointCount) * recordSize);
  ScreenPoint previous;
  for (int k = 0; k < header.PointCount; ++k) {
    const IldaPoint point =
        DecodePoint(records.data() + std::size_t(k) * recordSize, header.FormatCode);
    const ScreenPoint at = ScreenPosition(CoordFromBytes(point.XHigh, point.XLow),
                                          CoordFromBytes(point.YHigh, point.YLow), scale);
    // The first line starts at the first point itself, so nothing comes from the origin.
    if (k == 0) previous = at;
    if (!IsBlanked(point.Status))
      canvas.Line(previous.x, previous.y, at.x, at.y,
                  PointColor(palette, point.ColorIndex, point.Status));
    previous = at;
  }
}

DrawnSection DrawSection(IldaReader& reader, std::int64_t position, Canvas& canvas,
                         FrameScale scale, const Palette& palette) {
  const IldaHeader header = reader.ReadHeader(position);
  DrawPoints(reader, position + kHeaderSize, header, canvas, scale, palette);
  return {header.PointCount, header.FormatCode};
}

DrawnSection DrawThumbnail(const std::string& path, Canvas& thumbnail, const Palette& palette) {
  IldaReader reader;
  if (!reader.Open(path)) return {0, 0xFF};
  return DrawSection(reader, 1, thumbnail, FrameScale::Thumbnail64, palette);
}

int DrawFirstFrame(const std::string& path, Canvas& preview, const Palette& palette) {
  IldaReader reader;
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
