#include "show/track/Waveform.h"

#include <algorithm>

namespace vmb {
namespace {

// Frames decoded at a time: large enough that the decoder's calls cost nothing, small enough
// that a stop is heard within a few milliseconds.
constexpr std::size_t kStretchFrames = 16384;

// Appends the mean of each frame's channels to `samples`.
void MixDown(std::span<const float> interleaved, int channels, std::vector<float>& samples) {
  if (channels == 1) {
    samples.insert(samples.end(), interleaved.begin(), interleaved.end());
    return;
  }
  const std::size_t frames = interleaved.size() / std::size_t(channels);
  const float scale = 1.0f / float(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const float* frame = &interleaved[f * std::size_t(channels)];
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frame[c];
    samples.push_back(sum * scale);
  }
}

// Folds the mono samples from `from` on into the waveform's buckets; the last bucket may be
// partly filled and is continued by the next call.
void AddPeaks(std::span<const float> samples, std::size_t from, Waveform& waveform) {
  const auto perBucket = std::size_t(waveform.framesPerBucket);
  while (from < samples.size()) {
    const std::size_t bucket = from / perBucket;
    const std::size_t end = std::min(samples.size(), (bucket + 1) * perBucket);
    if (bucket == waveform.peaks.size()) waveform.peaks.push_back({samples[from], samples[from]});
    float low = waveform.peaks[bucket].low, high = waveform.peaks[bucket].high;
    for (std::size_t i = from; i < end; ++i) {
      low = samples[i] < low ? samples[i] : low;
      high = samples[i] > high ? samples[i] : high;
    }
    waveform.peaks[bucket] = {low, high};
    from = end;
  }
}

}  // namespace

Result<DecodedTrack> DecodeTrack(AudioSource& source, const AudioProgress& progress) {
  DecodedTrack track;
  track.info = source.Info();
  const int channels = track.info.channels;
  if (channels < 1 || track.info.sampleRate < 1)
    return Failure{"The audio file gives no channels or no sample rate."};
  track.waveform.sampleRate = track.info.sampleRate;
  track.waveform.framesPerBucket =
      std::max<std::int64_t>(1, track.info.sampleRate / kWaveformBucketsPerSecond);
  if (track.info.frames > 0) track.samples.reserve(std::size_t(track.info.frames));
  std::vector<float> stretch(kStretchFrames * std::size_t(channels));
  for (;;) {
    const Result<std::size_t> frames = source.Read(stretch);
    if (!frames) return frames.failure();
    if (*frames == 0) break;
    const std::size_t before = track.samples.size();
    MixDown(std::span(stretch).first(*frames * std::size_t(channels)), channels, track.samples);
    AddPeaks(track.samples, before, track.waveform);
    if (progress && !progress(std::int64_t(track.samples.size()), track.info.frames))
      return Failure::Notice(kDecodingStoppedMessage);
  }
  return track;
}

}  // namespace vmb
