#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/Canvas.h"

namespace vmb {

inline constexpr int kPaletteRows = 64;
inline constexpr int kPaletteRowSize = 29;
inline constexpr const char* kPaletteFileName = "pangolin.dat";

// The screen colours of the 256 colour indices and the components read from pangolin.dat.
struct Palette {
  std::array<Rgb, 256> PreviewPalette{};
  std::array<std::uint8_t, 256> PaletteRed{};
  std::array<std::uint8_t, 256> PaletteGreen{};
  std::array<std::uint8_t, 256> PaletteBlue{};
};

// Reads a number the lenient way: blanks are ignored, reading stops at the first character
// that cannot belong to a number, and text without a number gives 0. A sign, a decimal point
// and an exponent ("1E2" is 100) belong to a number.
double LenientNumber(const std::string& text);

struct PaletteLoad {
  std::vector<int> badRows;    // 0-based rows with a field outside 0..255; drawn in black
  std::vector<int> shortRows;  // rows the file does not reach in full; their missing fields read 0
  // Ok when every row was read cleanly; otherwise one message for the user that names the bad
  // and the short rows, or, for a file that could not be read, why.
  Status status;
};

// Fills entries 0..63 of the palette from the bytes of pangolin.dat.
PaletteLoad ParsePalette(const std::vector<std::uint8_t>& bytes, Palette& palette);

// Reads pangolin.dat from the program's directory; a missing file reads as empty, and so
// does one that cannot be read (a folder, a pipe), with the reason in `status`. Nothing is
// created: making a missing file is the program's start-up's step alone.
PaletteLoad LoadPalette(const std::filesystem::path& appDir, Palette& palette);

// A point's screen colour: black when blanked, else its palette entry.
Rgb PointColor(const Palette& palette, std::uint8_t colorIndex, std::uint8_t status);

}  // namespace vmb
