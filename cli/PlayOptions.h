#pragma once

#include <QCommandLineOption>
#include <cstdint>
#include <optional>

#include "cli/CommandLine.h"

namespace vmb::cli {

// The item dialog's scan speed and frame repeat.
struct PlayValues {
  std::uint8_t speed = 9;
  std::uint8_t repeat = 1;
};

// --speed and --repeat, as the commands that index a file as the item dialog does take them.
struct PlayOptions {
  QCommandLineOption speed{"speed", "Scan speed in thousands of points a second, 1 to 30.", "S",
                           "9"};
  QCommandLineOption repeat{"repeat", "How often each frame is played, 1 to 100.", "R", "1"};

  // The values given, the dialog's starting values for those not given, or nothing after a
  // usage message.
  std::optional<PlayValues> Read(const CommandLine& line) const;
};

}  // namespace vmb::cli
