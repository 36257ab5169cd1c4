/*
 * Gives record sizes by format and draws true-colour points, decoding each record as the shared
 * DrawPointsBy asks for it.
 */
#include "ilda/TrueColour.h"

#include "ilda/FrameDrawing.h"

namespace vmb {

int SourceRecordSize(std::uint8_t format) {
  switch (format) {
    case kColourTableFormat:
      return kColourTableEntrySize;
    case kTrueColour3DFormat:
      return kTrueColour3DSize;
    case kTrueColour2DFormat:
      return kTrueColour2DSize;
    default:
      return PointRecordSize(format);
  }
}

void DrawTrueColourPoints(std::span<const std::uint8_t> records, int count, std::uint8_t format,
                          Canvas& canvas, FrameScale scale) {
  const std::size_t size = std::size_t(SourceRecordSize(format));
  // The format test matters because an unknown format has size 0, which would pass the length
  // test. Three points of format 5 need 24 bytes; with fewer, nothing is drawn, not even the whole
  // records.
  if (!IsTrueColourFormat(format) || records.size() < size * std::size_t(count)) return;
  DrawPointsBy(
      count,
      [&](int k) {
        const TrueColourPoint p =
            DecodeTrueColourPoint(records.data() + std::size_t(k) * size, format);
        return DrawnPoint{CoordFromBytes(p.XHigh, p.XLow), CoordFromBytes(p.YHigh, p.YLow),
                          p.Status, MakeRgb(p.Red, p.Green, p.Blue)};
      },
      canvas, scale);
}

}  // namespace vmb
