#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/Result.h"
#include "base/SettingsFile.h"

namespace vmb {

// The DAC types that DacType selects. Any other value (the DAC dialog stores -1 for a typed
// name that is no entry) selects no point driver and no output engine.
enum DacKind : std::int16_t { NormDac08 = 0, Dac0832 = 1, LaserControllerPwm = 2 };

// The names of the DAC types as the program shows them, indexed by DacType.
inline constexpr std::array<std::string_view, 3> kDacTypeNames = {"Norm DAC 08", "DAC0832",
                                                                  "Laser Controller PWM"};

// The shown name of `type`, or nothing for a value that selects no DAC.
std::optional<std::string_view> DacTypeName(std::int16_t type);

// The parallel ports a DAC can hang on: the short name, the base I/O address, and the DAC
// dialog's entry for it.
struct ParallelPortName {
  std::string_view name;
  std::int16_t baseAddress;
  std::string_view entry;
};
inline constexpr std::array<ParallelPortName, 2> kParallelPorts = {{
    {"LPT1", 888, "LPT1 H378"},
    {"LPT2", 632, "LPT2 H278"},
}};

// The port whose base is `baseAddress`, or nothing.
std::optional<ParallelPortName> PortAtBase(std::int16_t baseAddress);

// How the laser DAC hangs on the PC. All zero until the settings are loaded at start-up.
struct DacSettings {
  std::int16_t BaseAddress = 0;  // 888 for LPT1, 632 for LPT2
  std::int16_t DacType = NormDac08;
  float SpeedFactor = 0;  // points per second at a PointDelay of 1000, divided by 30000
  std::int32_t PointDelay = 0;
  std::uint8_t InvertX = 0;
  std::uint8_t InvertY = 0;
  std::uint8_t SwapXY = 0;

  bool operator==(const DacSettings&) const = default;
};

// dac.dat in the program's folder: the seven fields in order, little-endian, no gaps. Bytes a
// file holds behind them are kept when it is saved.
inline constexpr const char* kDacSettingsFileName = "dac.dat";
inline constexpr std::size_t kDacSettingsSize = 15;

// Creates dac.dat in `appDir` empty when it is missing, then reads the seven fields from it;
// fields the file does not reach read as 0. When the file exists but cannot be read, `settings`
// is left as it was. The failure, if any, says what happened.
Status LoadDacSettings(const std::filesystem::path& appDir, DacSettings& settings);

// Reads the seven fields as LoadDacSettings does, without creating a missing file.
Status ReadDacSettings(const std::filesystem::path& appDir, DacSettings& settings);

// Writes the seven fields over the first 15 bytes of dac.dat in `appDir`, creating it when
// missing. The new content replaces the old file only when it is whole: a failed write leaves
// the old file as it was and says why ("File write error. ...").
Status SaveDacSettings(const std::filesystem::path& appDir, const DacSettings& settings);

// Adds dac.dat, written as SaveDacSettings writes it, to a change of the settings folder.
Status PrepareDacSettings(SettingsChange& change, const DacSettings& settings);

}  // namespace vmb
