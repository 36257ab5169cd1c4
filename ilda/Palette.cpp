#include "ilda/Palette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "base/RegularFile.h"
#include "ilda/IldaRecords.h"

namespace vmb {
namespace {

// Field offsets inside a row: red, green, blue, three characters each.
constexpr std::array<int, 3> kFieldOffsets = {8, 16, 24};
constexpr int kFieldWidth = 3;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The exponent that follows a number's digits at `i` ("E2", "e-1", "E+3"), 0 when there is
// none: an "E" without digits after it ends the number like any other character.
int Exponent(const std::string& text, std::size_t i) {
  if (i >= text.size() || (text[i] != 'E' && text[i] != 'e')) return 0;
  ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  if (i >= text.size() || !IsDigit(text[i])) return 0;
  // Beyond a few hundred the power is infinite or zero anyway; the cap keeps the sum an int.
  constexpr int kExponentCap = 1000;
  int exponent = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
  return sign * exponent;
}

std::string JoinRows(const std::vector<int>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(rows[i] + 1);
  }
  return text;
}

// Names the bad and the short rows; empty when every row was read cleanly.
std::string RowsMessage(const PaletteLoad& load) {
  std::string text;
  if (!load.badRows.empty())
    text += "pangolin.dat: a colour value outside 0 to 255 in row " + JoinRows(load.badRows) +
            "; that colour is drawn in black.";
  if (load.shortRows.size() == std::size_t(kPaletteRows)) {
    if (!text.empty()) text += "\n";
    text += "pangolin.dat is missing or empty; every colour is drawn in black.";
  } else if (!load.shortRows.empty()) {
    if (!text.empty()) text += "\n";
    text += "pangolin.dat is too short: row " + JoinRows(load.shortRows) +
            " is missing or incomplete; its colour is drawn in black.";
  }
  return text;
}

}  // namespace

double LenientNumber(const std::string& raw) {
  std::string text;
  for (char c : raw)
    if (!IsBlank(c)) text += c;
  std::size_t i = 0;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  bool digits = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits || value == 0) return 0;
  // Hundreds of digits are infinite already, and no exponent brings them back.
  if (std::isinf(value)) return sign * value;
  return sign * value * std::pow(10.0, Exponent(text, i));
}

PaletteLoad ParsePalette(const std::vector<std::uint8_t>& bytes, Palette& palette) {
  PaletteLoad load;
  for (int row = 0; row < kPaletteRows; ++row) {
    std::array<std::uint8_t, 3> rgb{};
    bool bad = false;
    const std::size_t rowStart = std::size_t(row) * kPaletteRowSize;
    if (bytes.size() < rowStart + kFieldOffsets.back() + kFieldWidth) load.shortRows.push_back(row);
    for (int f = 0; f < 3; ++f) {
      std::string field;
      for (int c = 0; c < kFieldWidth; ++c) {
        const std::size_t at = rowStart + std::size_t(kFieldOffsets[f] + c);
        if (at < bytes.size()) field += char(bytes[at]);
      }
      // Halves go to the even neighbour, as every real-to-integer conversion here does.
      const double value = std::nearbyint(LenientNumber(field));
      if (value < 0 || value > 255)
        bad = true;
      else
        rgb[f] = std::uint8_t(value);
    }
    if (bad) {
      load.badRows.push_back(row);
      rgb = {0, 0, 0};
    }
    palette.PaletteRed[row] = rgb[0];
    palette.PaletteGreen[row] = rgb[1];
    palette.PaletteBlue[row] = rgb[2];
    palette.PreviewPalette[row] = MakeRgb(rgb[0], rgb[1], rgb[2]);
  }
  if (std::string text = RowsMessage(load); !text.empty()) load.status = Failure{std::move(text)};
  return load;
}

PaletteLoad LoadPalette(const std::filesystem::path& appDir, Palette& palette) {
  const Result<std::vector<std::uint8_t>> bytes =
      ReadSmallFile((appDir / kPaletteFileName).string(), kPaletteRows * kPaletteRowSize);
  PaletteLoad load = ParsePalette(bytes ? *bytes : std::vector<std::uint8_t>{}, palette);
  // A file that cannot be read says so, and not that its rows are missing.
  if (!bytes) load.status = Failure{bytes.message() + "\nEvery colour is drawn in black."};
  return load;
}

Rgb PointColor(const Palette& palette, std::uint8_t colorIndex, std::uint8_t status) {
  return IsBlanked(status) ? 0 : palette.PreviewPalette[colorIndex];
}

}  // namespace vmb
