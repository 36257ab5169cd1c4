#pragma once

#include <cstdint>
#include <span>

#include "ilda/Canvas.h"
#include "ilda/IldaRecords.h"

namespace vmb {

// The formats the program does not play but converts: a colour table of its own (2), and
// points with their own red, green and blue (4 in 3D, 5 in 2D).
inline constexpr std::uint8_t kColourTableFormat = 2;
inline constexpr std::uint8_t kTrueColour3DFormat = 4;
inline constexpr std::uint8_t kTrueColour2DFormat = 5;
inline constexpr int kColourTableEntrySize = 3;
inline constexpr int kTrueColour3DSize = 10;
inline constexpr int kTrueColour2DSize = 8;

inline bool IsTrueColourFormat(std::uint8_t format) {
  return format == kTrueColour3DFormat || format == kTrueColour2DFormat;
}

// The record size of every format a conversion reads: 8 and 6 for indexed 3D and 2D points, 3
// for a colour-table entry, 10 and 8 for true-colour 3D and 2D points; 0 for any other code.
int SourceRecordSize(std::uint8_t format);

// One point of a true-colour section.
struct TrueColourPoint {
  std::uint8_t XHigh = 0, XLow = 0, YHigh = 0, YLow = 0;
  std::uint8_t Status = 0;
  std::uint8_t Red = 0, Green = 0, Blue = 0;
};

// Decodes the record at `r` (10 bytes for format 4, 8 for format 5). After the coordinates
// (X, Y and, in 3D, Z) come the status byte and then blue, green and red, in that order.
inline TrueColourPoint DecodeTrueColourPoint(const std::uint8_t* r, std::uint8_t format) {
  const int status = format == kTrueColour3DFormat ? 6 : 4;
  return {r[0], r[1], r[2], r[3], r[status], r[status + 3], r[status + 2], r[status + 1]};
}

// Draws `count` true-colour records of the format by the drawing rule of the indexed formats,
// each line in the colour of the point it ends at as the file gives it.
void DrawTrueColourPoints(std::span<const std::uint8_t> records, int count, std::uint8_t format,
                          Canvas& canvas, FrameScale scale);

}  // namespace vmb
