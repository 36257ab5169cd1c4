#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/Result.h"
#include "show/track/AudioSource.h"

namespace vmb {

// Takes a stretch of a track's mono samples, the first of them the track's frame `first`.
using MonoStretch = std::function<void(std::span<const float> samples, std::int64_t first)>;

// Decodes the source from its start to its end a stretch of frames at a time, mixes each frame
// down to one channel (the mean of its channels) and hands the stretch to `take`: the one way
// the waveform and the beat detection read a track, with no more than a stretch of it in
// memory. `progress` is asked after every stretch; when it says to stop, the result is a notice
// with `stoppedMessage`. Gives the frames read, or the decoder's reason when it fails, or that
// the source gives no channels or no sample rate.
Result<std::int64_t> ReadMono(AudioSource& source, const AudioProgress& progress,
                              const char* stoppedMessage, const MonoStretch& take);

}  // namespace vmb
