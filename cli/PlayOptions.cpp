#include "cli/PlayOptions.h"

namespace vmb::cli {

std::optional<PlayValues> PlayOptions::Read(const CommandLine& line) const {
  const PlayValues starting;
  const std::optional<std::int64_t> speedValue = line.WholeNumber(speed, {1, 30}, starting.speed);
  const std::optional<std::int64_t> repeatValue =
      line.WholeNumber(repeat, {1, 100}, starting.repeat);
  if (!speedValue || !repeatValue) return std::nullopt;
  return PlayValues{std::uint8_t(*speedValue), std::uint8_t(*repeatValue)};
}

}  // namespace vmb::cli
