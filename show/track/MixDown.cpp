#include "show/track/MixDown.h"

#include <algorithm>
#include <vector>

#include "base/Text.h"

namespace vmb {
namespace {

// Frames decoded at a time: large enough that the decoder's calls cost nothing, small enough
// that a stop is heard within a few milliseconds and that the buffers stay in the cache.
constexpr std::size_t kStretchFrames = 16384;

// The mean of each frame's channels of `interleaved`, into `mono`, one sample a frame.
void MixDown(std::span<const float> interleaved, int channels, std::span<float> mono) {
  const std::size_t frames = interleaved.size() / std::size_t(channels);
  float* out = mono.data();
  const float* in = interleaved.data();
  if (channels == 1) {
    std::copy_n(in, frames, out);
  } else if (channels == 2) {
    // The common case, in a loop the compiler turns into vector instructions.
    for (std::size_t f = 0; f < frames; ++f) out[f] = (in[2 * f] + in[2 * f + 1]) * 0.5f;
  } else {
    const float scale = 1.0f / float(channels);
    for (std::size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += in[f * std::size_t(channels) + std::size_t(c)];
      out[f] = sum * scale;
    }
  }
}

}  // namespace

Result<std::int64_t> ReadMono(AudioSource& source, const AudioProgress& progress,
                              const char* stoppedMessage, const MonoStretch& take) {
  const AudioInfo& info = source.Info();
  const int channels = info.channels;
  if (channels < 1 || info.sampleRate < 1)
    return Failure{VMB_TEXT("The audio file gives no channels or no sample rate.")};
  std::vector<float> stretch(kStretchFrames * std::size_t(channels));
  std::vector<float> mono(kStretchFrames);
  std::int64_t decoded = 0;
  for (;;) {
    const Result<std::size_t> frames = source.Read(stretch);
    if (!frames) return frames.failure();
    if (*frames == 0) break;
    MixDown(std::span(stretch).first(*frames * std::size_t(channels)), channels, mono);
    take(std::span(mono).first(*frames), decoded);
    decoded += std::int64_t(*frames);
    if (progress && !progress(decoded, info.frames)) return Failure::Notice(stoppedMessage);
  }
  return decoded;
}

}  // namespace vmb
