#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/Result.h"
#include "base/SettingsFile.h"
#include "ilda/Canvas.h"
#include "ilda/IldaRecords.h"
#include "ilda/Palette.h"

namespace vmb {

// PaletteTTL.dat in the program's folder: byte 0 is TtlPreview, bytes 1..256 the TtlTable of
// colour indices 0..255, in order. Bytes a file holds behind these are kept when it is saved.
inline constexpr const char* kTtlFileName = "PaletteTTL.dat";
inline constexpr std::size_t kTtlFileSize = 257;
inline constexpr int kTtlColors = 256;

// The bits of a TtlTable byte. The remap dialog sets only red, green and blue; the laser-on bit
// is added by output for every point that is not blanked. Any other bit read from the file is
// passed to output as it stands.
inline constexpr std::uint8_t kTtlLaserOn = 1;
inline constexpr std::uint8_t kTtlRed = 2;
inline constexpr std::uint8_t kTtlGreen = 4;
inline constexpr std::uint8_t kTtlBlue = 8;

// The laser's on/off colour bits of every colour index, and whether the preview shows them.
// All zero until PaletteTTL.dat is loaded at start-up.
struct TtlSettings {
  std::array<std::uint8_t, kTtlColors> TtlTable{};
  std::uint8_t TtlPreview = 0;  // non-zero: the preview palette is replaced by TTL colours
};

// The screen colour a TtlTable byte gives on the laser: each of red, green and blue is 255 when
// its bit is set and 0 otherwise; every other bit is ignored.
Rgb GetTTLColor(std::uint8_t TTLNumber);

// The colour byte that DAC0832 and Laser Controller PWM output send with a point: the laser-on
// bit unless the point is blanked (status bit 0x40), OR the TtlTable byte of its colour index.
// Inline: output computes it for every point.
inline std::uint8_t LaserColorByte(const TtlSettings& ttl, std::uint8_t colorIndex,
                                   std::uint8_t status) {
  const std::uint8_t laser = IsBlanked(status) ? 0 : kTtlLaserOn;
  return std::uint8_t(laser | ttl.TtlTable[colorIndex]);
}

// The TtlTable byte the remap dialog stores for a row's three check boxes.
std::uint8_t TtlBits(bool red, bool green, bool blue);

// The laser bits nearest a palette colour: red, green and blue each where its component is at
// or above half.
std::uint8_t TtlBitsOfColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Gives colour indices 0..63 the laser bits of their palette colours (TtlBitsOfColour); the
// indices after them keep their bytes.
void FillTtlTableFromPalette(TtlSettings& ttl, const Palette& palette);

// Reads TtlPreview and TtlTable from PaletteTTL.dat in `appDir`; a missing file is not created.
// Values the file does not reach are left as they were. On a failure (the file cannot be read)
// `ttl` is left as it was and the failure says what happened. This is the loader for
// everything that only reads the settings, `vmb settings` included.
Status ReadTtlTable(const std::filesystem::path& appDir, TtlSettings& ttl);

// Replaces all 256 entries of PreviewPalette by the TTL colours of `ttl` when its TtlPreview is
// non-zero; otherwise nothing changes.
void ApplyTtlPreview(const TtlSettings& ttl, Palette& palette);

// The program's loader, at start-up (which creates PaletteTTL.dat empty first when it is
// missing) and after the remap dialog's OK: ReadTtlTable, then, when the read succeeded,
// ApplyTtlPreview. A
// file that holds no byte of the table (a new one) starts the table from the palette
// (FillTtlTableFromPalette), so that lasers switched on and off by it are not dark. A failure
// leaves both the table and the palette as they were; start-up and the dialog tell the user and go
// on.
Status LoadTtlTable(const std::filesystem::path& appDir, TtlSettings& ttl, Palette& palette);

// Writes TtlPreview and the 256 TtlTable bytes over the first 257 bytes of PaletteTTL.dat in
// `appDir`, creating it when missing and keeping any bytes behind them. The new content replaces
// the old file only when it is whole: a failed write leaves the old file as it was.
Status SaveTtlTable(const std::filesystem::path& appDir, const TtlSettings& ttl);

// Adds PaletteTTL.dat, written as SaveTtlTable writes it, to a change of the settings folder.
Status PrepareTtlTable(SettingsChange& change, const TtlSettings& ttl);

// The remap dialog's rows and pages: 16 rows a page, pages 0..3, so indices 0..63 are edited.
inline constexpr int kRemapRows = 16;
inline constexpr int kRemapPages = 4;

// The colour index that row `row` of page `page` stands for.
constexpr int RemapColorIndex(int page, int row) {
  return page * kRemapRows + row;
}

}  // namespace vmb
