#pragma once

#include <cstdint>
#include <vector>

#include "base/Result.h"
#include "base/Text.h"
#include "show/track/AudioSource.h"

namespace vmb {

// The lowest and the highest sample of a stretch of a track.
struct Peak {
  float low = 0;
  float high = 0;
  bool operator==(const Peak&) const = default;
};

// A track's waveform: one Peak per bucket of framesPerBucket frames from the start, the last
// bucket holding what is left.
struct Waveform {
  int sampleRate = 0;
  std::int64_t framesPerBucket = 0;
  std::vector<Peak> peaks;
};

// A whole track decoded for the view to draw: what its header says, the frames it held and its
// waveform. Its samples are not kept: the beats are found from a decoding of their own.
struct DecodedTrack {
  AudioInfo info;
  std::int64_t frames = 0;
  Waveform waveform;
};

// The waveform has this many buckets a second: finer than any timeline shows a track.
inline constexpr int kWaveformBucketsPerSecond = 200;

inline constexpr const char* kDecodingStoppedMessage =
    VMB_TEXT("The decoding of the music track was stopped.");

// Decodes the source from its start through ReadMono, finding the peaks as it goes.
// `progress` is asked after every stretch of frames; when it says to stop, the result is a
// notice with kDecodingStoppedMessage. A decoding error is a failure with the decoder's reason.
Result<DecodedTrack> DecodeTrack(AudioSource& source, const AudioProgress& progress);

}  // namespace vmb
