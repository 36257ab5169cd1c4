#include "show/track/Waveform.h"

#include <algorithm>

#include "show/track/MixDown.h"

namespace vmb {
namespace {

// The lowest and highest of `count` samples from `from`, starting from `peak`. Eight running
// lanes, so that the compiler keeps them in vector registers.
Peak PeakOf(const float* from, std::size_t count, Peak peak) {
  constexpr std::size_t kLanes = 8;
  float low[kLanes], high[kLanes];
  std::fill_n(low, kLanes, peak.low);
  std::fill_n(high, kLanes, peak.high);
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes)
    for (std::size_t l = 0; l < kLanes; ++l) {
      low[l] = std::min(low[l], from[i + l]);
      high[l] = std::max(high[l], from[i + l]);
    }
  for (; i < count; ++i) {
    low[0] = std::min(low[0], from[i]);
    high[0] = std::max(high[0], from[i]);
  }
  return {*std::min_element(low, low + kLanes), *std::max_element(high, high + kLanes)};
}

// Folds `samples`, the track's from frame `first` on, into the waveform's buckets; the last
// bucket may be partly filled and is continued by the next call.
void AddPeaks(std::span<const float> samples, std::int64_t first, Waveform& waveform) {
  const auto perBucket = std::size_t(waveform.framesPerBucket);
  auto at = std::size_t(first);
  const std::size_t end = at + samples.size();
  while (at < end) {
    const std::size_t bucket = at / perBucket;
    const std::size_t stop = std::min(end, (bucket + 1) * perBucket);
    const float* from = &samples[at - std::size_t(first)];
    if (bucket == waveform.peaks.size()) waveform.peaks.push_back({*from, *from});
    waveform.peaks[bucket] = PeakOf(from, stop - at, waveform.peaks[bucket]);
    at = stop;
  }
}

}  // namespace

Result<DecodedTrack> DecodeTrack(AudioSource& source, const AudioProgress& progress) {
  DecodedTrack track;
  track.info = source.Info();
  track.waveform.sampleRate = track.info.sampleRate;
  track.waveform.framesPerBucket =
      std::max<std::int64_t>(1, track.info.sampleRate / kWaveformBucketsPerSecond);
  const Result<std::int64_t> frames =
      ReadMono(source, progress, kDecodingStoppedMessage,
               [&](std::span<const float> samples, std::int64_t first) {
                 AddPeaks(samples, first, track.waveform);
               });
  if (!frames) return frames.failure();
  track.frames = *frames;
  return track;
}

}  // namespace vmb
