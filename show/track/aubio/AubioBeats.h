#pragma once

#include <span>

#include "base/Result.h"
#include "show/track/AudioSource.h"
#include "show/track/Beats.h"

namespace vmb {

// Runs aubio's beat tracker and onset detector over a track's mono samples. aubio is loaded
// only when first needed: it brings the FFmpeg libraries with it, whose loading would cost
// every start of the program and of vmb some tens of milliseconds. A system without it gives a
// failure that says so. `progress` counts samples of both passes; when it says to stop, the
// result is a notice.
Result<TrackedBeats> TrackBeats(std::span<const float> samples, int sampleRate,
                                const AudioProgress& progress);

// The track's beats and tempo: TrackBeats, then PlaceBeatsOnOnsets.
Result<BeatGrid> DetectBeats(std::span<const float> samples, int sampleRate,
                             const AudioProgress& progress);

inline constexpr const char* kBeatDetectionStoppedMessage = "The beat detection was stopped.";

}  // namespace vmb
