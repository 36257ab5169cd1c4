/*
 * Moves the on/off laser colour table between its settings file, memory and the preview palette. A
 * read copies just the bytes the file held over the caller's settings; loading then fills a table
 * the file did not hold from the palette and shows the result in the preview. Saving directly and
 * preparing a larger change build the same record, so both write one layout.
 */
#include "output/TtlTable.h"

#include "base/SettingsFile.h"

namespace vmb {
namespace {

constexpr std::size_t kPreviewOffset = 0;
constexpr std::size_t kTableOffset = 1;

std::uint8_t FullWhen(std::uint8_t bits, std::uint8_t bit) {
  return (bits & bit) != 0 ? 255 : 0;
}

// Takes the values the file held; those it did not reach stay as they were.
void TakeHeldBytes(const SettingsRecord& record, TtlSettings& ttl) {
  if (record.Held() > kPreviewOffset) ttl.TtlPreview = record.Byte(kPreviewOffset);
  // The preview byte shifts the table by one: file byte 256 goes to entry 255.
  for (std::size_t at = kTableOffset; at < record.Held(); ++at)
    ttl.TtlTable[at - kTableOffset] = record.Byte(at);
}

SettingsRecord TtlRecord(const TtlSettings& ttl) {
  SettingsRecord record(kTtlFileSize);
  record.SetByte(kPreviewOffset, ttl.TtlPreview);
  for (std::size_t i = 0; i < ttl.TtlTable.size(); ++i)
    record.SetByte(kTableOffset + i, ttl.TtlTable[i]);
  return record;
}

struct TtlFileRead {
  Status status;
  bool heldTable = false;  // whether the file held any of the table's bytes
};

TtlFileRead ReadTtlFile(const std::filesystem::path& appDir, TtlSettings& ttl) {
  const Result<SettingsRecord> record = ReadSettingsFile(appDir / kTtlFileName, kTtlFileSize);
  // Leaving before TakeHeldBytes keeps ttl untouched. heldTable is false here as well, so callers
  // have to look at the status first.
  if (!record) return {record.failure()};
  TakeHeldBytes(*record, ttl);
  // A file of one byte holds the preview flag alone and counts as having no table; a second byte
  // is enough to count.
  return {{}, record->Held() > kTableOffset};
}

}  // namespace

Rgb GetTTLColor(std::uint8_t TTLNumber) {
  return MakeRgb(FullWhen(TTLNumber, kTtlRed), FullWhen(TTLNumber, kTtlGreen),
                 FullWhen(TTLNumber, kTtlBlue));
}

std::uint8_t TtlBits(bool red, bool green, bool blue) {
  return std::uint8_t((red ? kTtlRed : 0) | (green ? kTtlGreen : 0) | (blue ? kTtlBlue : 0));
}

std::uint8_t TtlBitsOfColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  constexpr std::uint8_t kHalf = 128;
  // 127 is off and 128 on, so (200, 128, 127) gives 2 | 4 = 6.
  return TtlBits(red >= kHalf, green >= kHalf, blue >= kHalf);
}

void FillTtlTableFromPalette(TtlSettings& ttl, const Palette& palette) {
  for (std::size_t k = 0; k < std::size_t(kPaletteRows); ++k)
    ttl.TtlTable[k] =
        TtlBitsOfColour(palette.PaletteRed[k], palette.PaletteGreen[k], palette.PaletteBlue[k]);
}

Status ReadTtlTable(const std::filesystem::path& appDir, TtlSettings& ttl) {
  return ReadTtlFile(appDir, ttl).status;
}

void ApplyTtlPreview(const TtlSettings& ttl, Palette& palette) {
  if (ttl.TtlPreview == 0) return;
  for (std::size_t i = 0; i < palette.PreviewPalette.size(); ++i)
    palette.PreviewPalette[i] = GetTTLColor(ttl.TtlTable[i]);
}

Status LoadTtlTable(const std::filesystem::path& appDir, TtlSettings& ttl, Palette& palette) {
  const TtlFileRead read = ReadTtlFile(appDir, ttl);
  if (!read.status) return read.status;
  // A table never filled in would keep the on/off lasers dark: it starts from the palette.
  if (!read.heldTable) FillTtlTableFromPalette(ttl, palette);
  // Comes after the filling, so that a preview flag read without a table shows the filled entries.
  ApplyTtlPreview(ttl, palette);
  return {};
}

Status SaveTtlTable(const std::filesystem::path& appDir, const TtlSettings& ttl) {
  return WriteSettingsFile(appDir / kTtlFileName, TtlRecord(ttl));
}

Status PrepareTtlTable(SettingsChange& change, const TtlSettings& ttl) {
  return change.Prepare(kTtlFileName, TtlRecord(ttl));
}

}  // namespace vmb
