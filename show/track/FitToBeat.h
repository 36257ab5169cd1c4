#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/Result.h"
#include "show/FrameIndex.h"

namespace vmb {

// What "Fit to beat" asks for: an entry starting at `start` seconds of the track (the show's
// start in the track, its offset, plus EntryStart), whose marked frames play for `onePass`
// seconds at repeat 1 (their point counts over the speed, summed as GetFileDuration sums them,
// which is what it gives for repeat 1), now repeated `repeat` times.
struct BeatFitRequest {
  double start = 0;
  float onePass = 0;
  int repeat = 1;
  int leastRepeat = 1;
  int mostRepeat = 100;
};

// The frame repeat, within the request's range, that makes the entry end as near as it can to
// the beat nearest to where it ends now. An entry plays repeat × onePass seconds (the product
// taken in single precision, as its playing time is stored). None when there is no beat to fit
// to or the marked frames take no time.
// `beats` rise, as BeatGrid gives them.
std::optional<int> FitRepeatToBeat(const BeatFitRequest& request, std::span<const double> beats);

// "Fit to beat" in the item dialog: the repeat for the marked frames of the indexed `file` at
// `speed`, now repeated `repeat` times, for an entry starting `start` seconds into the track.
// None as FitRepeatToBeat gives none; a failure when the marked frames cannot be read. The
// index's MarkedDuration stays as it was.
Result<std::optional<int>> FitMarkedFramesToBeat(FrameIndex& index, const std::string& file,
                                                 std::uint8_t speed, std::uint8_t repeat,
                                                 double start, std::span<const double> beats);

}  // namespace vmb
