#pragma once

#include "base/Result.h"
#include "show/track/AudioSource.h"
#include "show/track/Beats.h"

namespace vmb {

// Runs aubio's beat tracker and onset detector together over a track, in one pass of ReadMono
// from the source's start, each fed its own hops as the samples come. aubio is loaded only when
// first needed: it brings the FFmpeg libraries with it, whose loading would cost every start of
// the program and of vmb some tens of milliseconds. A system without it gives a failure that
// says so. `progress` counts the frames decoded; when it says to stop, the result is a notice.
// A decoding error is a failure with the decoder's reason.
Result<TrackedBeats> TrackBeats(AudioSource& source, const AudioProgress& progress);

// The track's beats and tempo: TrackBeats, then PlaceBeatsOnOnsets.
Result<BeatGrid> DetectBeats(AudioSource& source, const AudioProgress& progress);

inline constexpr const char* kBeatDetectionStoppedMessage = "The beat detection was stopped.";

}  // namespace vmb
