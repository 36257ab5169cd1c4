#pragma once

#include <cstdint>
#include <filesystem>

#include "base/Result.h"

namespace vmb {

// general.dat in the program's folder: one byte, the preview's frame rate.
inline constexpr const char* kGeneralSettingsFileName = "general.dat";
inline constexpr std::size_t kGeneralSettingsSize = 1;

// Reads the first byte of general.dat in `appDir`. A missing file or byte, an unreadable file,
// or a byte outside 5..20 gives 10.
std::uint8_t LoadPreviewRate(const std::filesystem::path& appDir);

// Writes `rate` as the first byte of general.dat, keeping what the file holds behind it.
Status SavePreviewRate(const std::filesystem::path& appDir, std::uint8_t rate);

}  // namespace vmb
