/*
 * Loads and saves the preview rate as byte 0 of general.dat, with a fallback whenever no usable
 * byte can be read.
 */
#include "app/PreviewRate.h"

#include "base/SettingsFile.h"
#include "show/Preview.h"

namespace vmb {

std::uint8_t LoadPreviewRate(const std::filesystem::path& appDir) {
  const Result<SettingsRecord> record =
      ReadSettingsFile(appDir / kGeneralSettingsFileName, kGeneralSettingsSize);
  // The result is tested first, since a failed read has no record to ask for its length.
  if (!record || record->Held() < kGeneralSettingsSize) return kFallbackPreviewRate;
  return UsablePreviewRate(record->Byte(0));
}

Status SavePreviewRate(const std::filesystem::path& appDir, std::uint8_t rate) {
  SettingsRecord record(kGeneralSettingsSize);
  record.SetByte(0, rate);
  return WriteSettingsFile(appDir / kGeneralSettingsFileName, record);
}

}  // namespace vmb
