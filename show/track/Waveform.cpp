#include "show/track/Waveform.h"

#include <algorithm>

namespace vmb {
namespace {

// Frames decoded at a time: large enough that the decoder's calls cost nothing, small enough
// that a stop is heard within a few milliseconds.
constexpr std::size_t kStretchFrames = 16384;

// Appends the mean of each frame's channels to `samples`.
void MixDown(std::span<const float> interleaved, int channels, std::vector<float>& samples) {
  const std::size_t frames = interleaved.size() / std::size_t(channels);
  const std::size_t at = samples.size();
  samples.resize(at + frames);
  float* out = samples.data() + at;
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
  const int channels = track.info.channels;
  if (channels < 1 || track.info.sampleRate < 1)
    return Failure{VMB_TEXT("The audio file gives no channels or no sample rate.")};
  track.waveform.sampleRate = track.info.sampleRate;
  track.waveform.framesPerBucket =
      std::max<std::int64_t>(1, track.info.sampleRate / kWaveformBucketsPerSecond);
  if (track.info.frames > 0) track.samples.reserve(std::size_t(track.info.frames));
  std::vector<float> stretch(kStretchFrames * std::size_t(channels));
  std::int64_t decoded = 0;
  for (;;) {
    const Result<std::size_t> frames = source.Read(stretch);
    if (!frames) return frames.failure();
    if (*frames == 0) break;
    const std::size_t before = track.samples.size();
    MixDown(std::span(stretch).first(*frames * std::size_t(channels)), channels, track.samples);
    AddPeaks(std::span(track.samples).subspan(before), decoded, track.waveform);
    decoded += std::int64_t(*frames);
    if (progress && !progress(decoded, track.info.frames))
      return Failure::Notice(kDecodingStoppedMessage);
  }
  return track;
}

}  // namespace vmb
