/*
 * Turns the two playback options of a parsed command line into bytes, giving both or neither.
 */
#include "cli/PlayOptions.h"

#include "show/ItemEditing.h"

namespace vmb::cli {

std::optional<PlayValues> PlayOptions::Read(const CommandLine& line) const {
  const PlayValues starting;
  const std::optional<std::int64_t> speedValue =
      line.WholeNumber(speed, {kMinItemSpeed, kMaxItemSpeed}, starting.speed);
  const std::optional<std::int64_t> repeatValue =
      line.WholeNumber(repeat, {kMinItemRepeat, kMaxItemRepeat}, starting.repeat);
  if (!speedValue || !repeatValue) return std::nullopt;
  // Both upper limits must stay at or below 255, or these casts would cut values.
  return PlayValues{std::uint8_t(*speedValue), std::uint8_t(*repeatValue)};
}

}  // namespace vmb::cli
