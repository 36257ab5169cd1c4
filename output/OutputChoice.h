#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "base/SettingsFile.h"

namespace vmb {

// Which laser a show plays to: the DAC on the parallel port that dac.dat describes, a network
// laser (IDN, Ether Dream), or a Helios USB DAC.
enum class OutputKind : std::uint8_t { ParallelPort = 0, Idn = 1, EtherDream = 2, Helios = 3 };

struct OutputChoice {
  OutputKind Kind = OutputKind::ParallelPort;
  std::string Host;            // a network laser's address or name
  std::uint16_t Port = 7255;   // its port: UDP for IDN, TCP for an Ether Dream
  std::uint8_t ServiceId = 0;  // IDN: its laser service, 0 for the first the unit lists;
                               // Helios: the DAC's number on the bus, from 0

  bool operator==(const OutputChoice&) const = default;
};

// output.dat in the settings folder, little-endian, no gaps: the kind (1 byte), the port (2),
// the service or DAC number (1), the host's length (1) and its bytes (255, the rest zeros). A
// missing or empty file is the parallel port.
inline constexpr const char* kOutputChoiceFileName = "output.dat";
inline constexpr std::size_t kOutputChoiceSize = 260;
inline constexpr std::size_t kMostHostBytes = 255;

// Reads the choice; a missing file leaves the parallel port. A kind the program does not know,
// or a host longer than its field, is a failure and leaves `choice` as it was.
Status ReadOutputChoice(const std::filesystem::path& appDir, OutputChoice& choice);
// Saves the choice as a change of the settings folder of its own.
Status SaveOutputChoice(const std::filesystem::path& appDir, const OutputChoice& choice);
// Adds output.dat to a change of the settings folder.
Status PrepareOutputChoice(SettingsChange& change, const OutputChoice& choice);

// The choice as the command line writes it: "parallel", "idn:HOST[:PORT][/SERVICE]",
// "etherdream:HOST[:PORT]" or "helios[:N]", with the port, service and number left out where
// they are the default.
std::string OutputChoiceText(const OutputChoice& choice);
// The choice that text of that form names; a failure says what is wrong with it.
Result<OutputChoice> ParseOutputChoice(std::string_view text);

}  // namespace vmb
