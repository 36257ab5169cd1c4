// The waveform of a five-minute track (decoded, mixed down and its peaks found in one pass, a
// stretch at a time, as the window's worker does it), against the bare decoding of the same file
// through libsndfile into one reused buffer. Goal: within 2 times.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/BenchSupport.h"
#include "show/track/Waveform.h"
#include "show/track/sndfile/SndfileDecoder.h"
#include "support/AudioFiles.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;
using vmb::test::AudioFormat;

constexpr int kRate = 44100;
constexpr int kSeconds = 300;

// Five minutes of stereo: a kick at 120 beats a minute under soft noise.
std::vector<float> FiveMinutes() {
  const std::vector<float> kick = vmb::test::KickTrack(120, kSeconds, kRate, 0.25);
  std::minstd_rand random(7);
  std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
  std::vector<float> stereo;
  stereo.reserve(kick.size() * 2);
  for (const float s : kick) stereo.insert(stereo.end(), {s + noise(random), s - noise(random)});
  return stereo;
}

// Every frame of the file decoded into one reused buffer, as fast as libsndfile gives them.
sf_count_t BareDecoding(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  std::vector<float> buffer(16384 * std::size_t(info.channels));
  sf_count_t frames = 0;
  for (sf_count_t n; (n = sf_readf_float(file, buffer.data(), 16384)) > 0;) frames += n;
  benchmark::DoNotOptimize(buffer.data());
  sf_close(file);
  return frames;
}

void BM_WaveformOfAFiveMinuteTrack(benchmark::State& state) {
  const auto format = AudioFormat(state.range(0));
  static vmb::test::TempDir dir;
  const std::string path =
      (dir / (format == AudioFormat::Wav ? "five-minutes.wav" : "five-minutes.flac")).string();
  if (!std::filesystem::exists(path)) vmb::test::WriteAudio(path, format, kRate, 2, FiveMinutes());
  BareDecoding(path);  // once, so that both find the file in the page cache
  double waveformSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    vmb::SndfileDecoder decoder;
    bool ok = false;
    const double seconds = SecondsOf([&] {
      auto source = decoder.Open(path);
      if (!source) return;
      const vmb::Result<vmb::DecodedTrack> track = vmb::DecodeTrack(*source.value(), nullptr);
      const std::int64_t frames = std::int64_t(kRate) * kSeconds;
      ok = track.ok() && track->frames == frames &&
           std::int64_t(track->waveform.peaks.size() - 1) * track->waveform.framesPerBucket <
               frames &&
           std::int64_t(track->waveform.peaks.size()) * track->waveform.framesPerBucket >= frames;
      benchmark::DoNotOptimize(track);
    });
    if (!ok) {
      state.SkipWithError("the waveform could not be made");
      break;
    }
    sf_count_t frames = 0;
    bareSeconds += SecondsOf([&] { frames = BareDecoding(path); });
    if (frames != sf_count_t(kRate) * kSeconds) {
      state.SkipWithError("the bare decoding failed");
      break;
    }
    waveformSeconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = double(state.iterations());
  state.counters["bare_decoding_s"] = bareSeconds / n;
  state.counters["waveform_to_decoding_ratio"] = waveformSeconds / bareSeconds;
}
BENCHMARK(BM_WaveformOfAFiveMinuteTrack)
    ->Arg(int(AudioFormat::Wav))
    ->Arg(int(AudioFormat::Flac))
    ->ArgName("format_wav0_flac1")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
