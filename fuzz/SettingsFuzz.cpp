// The settings readers and savers, each on the input as its file: dac.dat, PaletteTTL.dat and
// general.dat are read field by field as their layouts say and saved back with the bytes behind
// their fields kept; pangolin.dat's rows are read against a field parser of our own.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/PreviewRate.h"
#include "fuzz/FuzzSupport.h"
#include "ilda/Palette.h"
#include "output/DacSettings.h"
#include "output/TtlTable.h"

namespace vmb::fuzz {
namespace {

namespace fs = std::filesystem;

// A fresh settings folder with the input as the file `name`.
fs::path SettingsFolder(const char* name, std::span<const std::uint8_t> bytes) {
  const fs::path folder = ScratchFolder() / "settings";
  fs::remove_all(folder);
  fs::create_directories(folder);
  WriteScratchFile(std::string("settings/") + name, bytes);
  return folder;
}

std::vector<std::uint8_t> FileBytes(const fs::path& folder, const char* name) {
  return ReadScratchFile((folder / name).string());
}

// What a save leaves in a file that held `bytes`: the record over its first `size` bytes, the
// bytes behind it as they were.
std::vector<std::uint8_t> Saved(std::vector<std::uint8_t> record,
                                std::span<const std::uint8_t> bytes) {
  if (bytes.size() > record.size())
    record.insert(record.end(), bytes.begin() + record.size(), bytes.end());
  return record;
}

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::int64_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | ByteAt(bytes, at + i);
  return value;
}

// dac.dat's record for the settings: the seven fields in order, little-endian, no gaps.
std::vector<std::uint8_t> DacRecord(const DacSettings& s) {
  std::vector<std::uint8_t> record;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) record.push_back(std::uint8_t(value >> (8 * i)));
  };
  put(std::uint16_t(s.BaseAddress), 2);
  put(std::uint16_t(s.DacType), 2);
  put(std::bit_cast<std::uint32_t>(s.SpeedFactor), 4);
  put(std::uint32_t(s.PointDelay), 4);
  put(s.InvertX, 1);
  put(s.InvertY, 1);
  put(s.SwapXY, 1);
  return record;
}

void CheckDacSettings(std::span<const std::uint8_t> bytes) {
  const fs::path folder = SettingsFolder(kDacSettingsFileName, bytes);
  DacSettings read;
  const Status loaded = LoadDacSettings(folder, read);
  // A load may refuse what it read (and say why); one that takes it takes every field.
  if (!loaded) {
    FUZZ_CHECK(!loaded.message().empty());
  } else {
    FUZZ_CHECK(std::uint16_t(read.BaseAddress) == LittleEndian(bytes, 0, 2));
    FUZZ_CHECK(std::uint16_t(read.DacType) == LittleEndian(bytes, 2, 2));
    FUZZ_CHECK(std::bit_cast<std::uint32_t>(read.SpeedFactor) == LittleEndian(bytes, 4, 4));
    FUZZ_CHECK(std::uint32_t(read.PointDelay) == LittleEndian(bytes, 8, 4));
    FUZZ_CHECK(read.InvertX == ByteAt(bytes, 12));
    FUZZ_CHECK(read.InvertY == ByteAt(bytes, 13));
    FUZZ_CHECK(read.SwapXY == ByteAt(bytes, 14));
  }
  FUZZ_CHECK(SaveDacSettings(folder, read).ok());
  FUZZ_CHECK(FileBytes(folder, kDacSettingsFileName) == Saved(DacRecord(read), bytes));
  DacSettings again;
  const Status reloaded = LoadDacSettings(folder, again);
  if (loaded) FUZZ_CHECK(reloaded.ok() && DacRecord(again) == DacRecord(read));
}

void CheckTtlTable(std::span<const std::uint8_t> bytes) {
  const fs::path folder = SettingsFolder(kTtlFileName, bytes);
  constexpr std::uint8_t kBefore = 0xA5;  // what the file does not reach keeps
  TtlSettings read;
  read.TtlTable.fill(kBefore);
  read.TtlPreview = kBefore;
  const Status loaded = ReadTtlTable(folder, read);
  FUZZ_CHECK(loaded.ok());
  std::vector<std::uint8_t> record(kTtlFileSize);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = i < bytes.size() ? bytes[i] : kBefore;
  FUZZ_CHECK(read.TtlPreview == record[0]);
  FUZZ_CHECK(std::memcmp(read.TtlTable.data(), record.data() + 1, kTtlColors) == 0);
  FUZZ_CHECK(SaveTtlTable(folder, read).ok());
  FUZZ_CHECK(FileBytes(folder, kTtlFileName) == Saved(record, bytes));
  TtlSettings again;
  FUZZ_CHECK(ReadTtlTable(folder, again).ok());
  FUZZ_CHECK(again.TtlPreview == read.TtlPreview && again.TtlTable == read.TtlTable);
}

void CheckPreviewRate(std::span<const std::uint8_t> bytes) {
  const fs::path folder = SettingsFolder(kGeneralSettingsFileName, bytes);
  const std::uint8_t first = ByteAt(bytes, 0);
  const std::uint8_t expected = !bytes.empty() && first >= 5 && first <= 20 ? first : 10;
  const std::uint8_t rate = LoadPreviewRate(folder);
  FUZZ_CHECK(rate == expected);
  const std::uint8_t other = std::uint8_t(5 + (first + 1) % 16);
  FUZZ_CHECK(SavePreviewRate(folder, other).ok());
  FUZZ_CHECK(FileBytes(folder, kGeneralSettingsFileName) == Saved({other}, bytes));
  FUZZ_CHECK(LoadPreviewRate(folder) == other);
}

// A palette field as the lenient reading takes it, by the C library: the blanks dropped, the
// text up to the first character no number has, read by strtod, rounded halves to even.
double FieldValue(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::string text;
  for (std::size_t i = at; i < at + 3 && i < bytes.size(); ++i) {
    const char c = char(bytes[i]);
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') text += c;
  }
  const std::size_t end = text.find_first_not_of("0123456789+-.eE");
  if (end != std::string::npos) text.resize(end);
  return std::nearbyint(std::strtod(text.c_str(), nullptr));
}

void CheckPalette(std::span<const std::uint8_t> bytes) {
  const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
  Palette parsed;
  parsed.PreviewPalette.fill(0x123456);  // entries past the 64th are not the file's
  const PaletteLoad load = ParsePalette(file, parsed);
  std::size_t bad = 0, shortRows = 0;
  for (int row = 0; row < kPaletteRows; ++row) {
    const std::size_t start = std::size_t(row) * kPaletteRowSize;
    const bool isShort = bytes.size() < start + 27;
    std::array<double, 3> value{};
    bool isBad = false;
    for (int f = 0; f < 3; ++f) {
      value[std::size_t(f)] = FieldValue(bytes, start + 8 + std::size_t(f) * 8);
      isBad = isBad || !(value[std::size_t(f)] >= 0 && value[std::size_t(f)] <= 255);
    }
    if (isBad) value = {0, 0, 0};
    FUZZ_CHECK(parsed.PaletteRed[std::size_t(row)] == value[0]);
    FUZZ_CHECK(parsed.PaletteGreen[std::size_t(row)] == value[1]);
    FUZZ_CHECK(parsed.PaletteBlue[std::size_t(row)] == value[2]);
    FUZZ_CHECK(parsed.PreviewPalette[std::size_t(row)] ==
               MakeRgb(std::uint8_t(value[0]), std::uint8_t(value[1]), std::uint8_t(value[2])));
    if (isBad) FUZZ_CHECK(bad < load.badRows.size() && load.badRows[bad++] == row);
    if (isShort)
      FUZZ_CHECK(shortRows < load.shortRows.size() && load.shortRows[shortRows++] == row);
  }
  FUZZ_CHECK(bad == load.badRows.size() && shortRows == load.shortRows.size());
  for (std::size_t i = kPaletteRows; i < parsed.PreviewPalette.size(); ++i)
    FUZZ_CHECK(parsed.PreviewPalette[i] == 0x123456);
  FUZZ_CHECK(load.status.ok() == (bad == 0 && shortRows == 0));

  // The loader reads the file as the parser reads its bytes.
  const fs::path folder = SettingsFolder(kPaletteFileName, bytes);
  Palette loaded;
  loaded.PreviewPalette.fill(0x123456);
  const PaletteLoad fromFile = LoadPalette(folder, loaded);
  // Read whole, the file is told as its bytes are, never as a read error.
  const auto told = [](const Status& status) { return status ? std::string() : status.message(); };
  FUZZ_CHECK(told(fromFile.status) == told(load.status));
  FUZZ_CHECK(fromFile.badRows == load.badRows && fromFile.shortRows == load.shortRows);
  FUZZ_CHECK(loaded.PreviewPalette == parsed.PreviewPalette);
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  CheckDacSettings(bytes);
  CheckTtlTable(bytes);
  CheckPreviewRate(bytes);
  CheckPalette(bytes);
  return 0;
}
