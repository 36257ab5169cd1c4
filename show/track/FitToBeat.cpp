#include "show/track/FitToBeat.h"

#include <algorithm>
#include <cmath>

#include "show/ItemEditing.h"
#include "show/track/Beats.h"

namespace vmb {
namespace {

double EndAt(const BeatFitRequest& request, int repeat) {
  return request.start + double(RepeatedTime(request.onePass, repeat));
}

}  // namespace

std::optional<int> FitRepeatToBeat(const BeatFitRequest& request, std::span<const double> beats) {
  if (beats.empty() || !(request.onePass > 0) || request.leastRepeat > request.mostRepeat)
    return std::nullopt;
  const double beat = *NearestTime(beats, EndAt(request, request.repeat));
  // The repeat whose end lies nearest the beat is one of the two around the exact quotient;
  // of two ends as near, the shorter entry.
  const double exact = (beat - request.start) / double(request.onePass);
  int best = request.leastRepeat;
  for (const double candidate : {std::floor(exact), std::ceil(exact)}) {
    const int repeat =
        int(std::clamp(candidate, double(request.leastRepeat), double(request.mostRepeat)));
    if (std::fabs(EndAt(request, repeat) - beat) < std::fabs(EndAt(request, best) - beat))
      best = repeat;
  }
  return best;
}

Result<std::optional<int>> FitMarkedFramesToBeat(FrameIndex& index, const std::string& file,
                                                 std::uint8_t speed, std::uint8_t repeat,
                                                 double start, std::span<const double> beats) {
  const float marked = index.MarkedDuration;
  // GetFileDuration at repeat 1 is the marked frames' one pass.
  const Result<float> onePass = GetFileDuration(index, file, speed, 1);
  index.MarkedDuration = marked;
  if (!onePass) return onePass.failure();
  return FitRepeatToBeat({start, *onePass, repeat, kMinItemRepeat, kMaxItemRepeat}, beats);
}

}  // namespace vmb
