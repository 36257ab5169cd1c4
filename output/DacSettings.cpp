/*
 * Moves the DAC settings between a DacSettings value and the fixed record kept on disk. Loading
 * goes through Decode, while saving and a prepared settings change go through Encode; both use one
 * table of offsets, so a field must be changed in all three. Two lookups beside them turn a type
 * or a base address into its table entry.
 */
#include "output/DacSettings.h"

#include <bit>

#include "base/SettingsFile.h"

namespace vmb {
namespace {

// Offsets of the fields in dac.dat.
constexpr std::size_t kBaseAddressAt = 0;
constexpr std::size_t kDacTypeAt = 2;
constexpr std::size_t kSpeedFactorAt = 4;
constexpr std::size_t kPointDelayAt = 8;
constexpr std::size_t kInvertXAt = 12;
constexpr std::size_t kInvertYAt = 13;
// One byte at 14 ends the record at 15, which is kDacSettingsSize; a field added behind it needs
// that size raised too.
constexpr std::size_t kSwapXYAt = 14;

DacSettings Decode(const SettingsRecord& record) {
  DacSettings settings;
  settings.BaseAddress = std::int16_t(record.Little16(kBaseAddressAt));
  settings.DacType = std::int16_t(record.Little16(kDacTypeAt));
  // Takes over the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
  settings.SpeedFactor = std::bit_cast<float>(record.Little32(kSpeedFactorAt));
  settings.PointDelay = std::int32_t(record.Little32(kPointDelayAt));
  // The flag bytes stay as stored, not reduced to 0 or 1, because AxesOf treats 1 and other
  // nonzero values differently.
  settings.InvertX = record.Byte(kInvertXAt);
  settings.InvertY = record.Byte(kInvertYAt);
  settings.SwapXY = record.Byte(kSwapXYAt);
  return settings;
}

SettingsRecord Encode(const DacSettings& settings) {
  SettingsRecord record(kDacSettingsSize);
  record.SetLittle16(kBaseAddressAt, std::uint16_t(settings.BaseAddress));
  record.SetLittle16(kDacTypeAt, std::uint16_t(settings.DacType));
  record.SetLittle32(kSpeedFactorAt, std::bit_cast<std::uint32_t>(settings.SpeedFactor));
  record.SetLittle32(kPointDelayAt, std::uint32_t(settings.PointDelay));
  record.SetByte(kInvertXAt, settings.InvertX);
  record.SetByte(kInvertYAt, settings.InvertY);
  record.SetByte(kSwapXYAt, settings.SwapXY);
  return record;
}

}  // namespace

std::optional<std::string_view> DacTypeName(std::int16_t type) {
  if (type < 0 || std::size_t(type) >= kDacTypeNames.size()) return std::nullopt;
  return kDacTypeNames[std::size_t(type)];
}

std::optional<ParallelPortName> PortAtBase(std::int16_t baseAddress) {
  for (const ParallelPortName& port : kParallelPorts)
    if (port.baseAddress == baseAddress) return port;
  return std::nullopt;
}

Status LoadDacSettings(const std::filesystem::path& appDir, DacSettings& settings) {
  // A file that cannot be created reads as missing: all fields 0.
  const Status created = CreateIfMissing(appDir / kDacSettingsFileName);
  // A read failure wins over a create failure. When only creating failed, `settings` has been
  // filled and the failure is still returned.
  if (const Status read = ReadDacSettings(appDir, settings); !read) return read;
  return created;
}

Status ReadDacSettings(const std::filesystem::path& appDir, DacSettings& settings) {
  const Result<SettingsRecord> record =
      ReadSettingsFile(appDir / kDacSettingsFileName, kDacSettingsSize);
  if (!record) return record.failure();
  settings = Decode(*record);
  return {};
}

Status SaveDacSettings(const std::filesystem::path& appDir, const DacSettings& settings) {
  return WriteSettingsFile(appDir / kDacSettingsFileName, Encode(settings));
}

Status PrepareDacSettings(SettingsChange& change, const DacSettings& settings) {
  return change.Prepare(kDacSettingsFileName, Encode(settings));
}

}  // namespace vmb
