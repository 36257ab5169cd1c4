/*
 * Makes the audio the tests decode: synthetic drum and click tracks as plain samples, and files of
 * given samples written through libsndfile. KickTrack and ClickTrack each shape one short sound
 * and leave it to Struck to lay it at every beat. Their result is mono, so it goes to WriteAudio
 * with one channel.
 */
#include "support/AudioFiles.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace vmb::test {
namespace {

int SndfileFormat(AudioFormat format) {
  switch (format) {
    case AudioFormat::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFormat::Vorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFormat::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  // Reached only by a value outside the enumeration; 0 names neither a container nor a coding.
  return 0;
}

}  // namespace

void WriteAudio(const std::filesystem::path& path, AudioFormat format, int sampleRate, int channels,
                const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SndfileFormat(format);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // With no handle to ask, sf_strerror(nullptr) tells why the last open failed. The assertion
  // leaves the function here, before the null file is used.
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  // Counts whole frames, so samples left over at the end are not written: 5 samples of 2 channels
  // make 2 frames. `channels` must not be 0.
  const auto frames = sf_count_t(samples.size() / std::size_t(channels));
  // Only an expectation, so that a short write still goes on to close the file.
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames) << sf_strerror(file);
  EXPECT_EQ(sf_close(file), 0);
}

namespace {

// `sound` struck at `bpm` beats a minute from `first` seconds on, in a track of `seconds`.
std::vector<float> Struck(const std::vector<float>& sound, double bpm, double seconds,
                          int sampleRate, double first) {
  std::vector<float> samples(std::size_t(seconds * sampleRate));
  for (double at = first; at < seconds; at += 60.0 / bpm) {
    // Each beat is rounded from its own time, so the error never adds up: at 128 bpm and 44100 Hz
    // beats lie 20671.875 samples apart and start at 0, 20672, 41344.
    const auto start = std::size_t(std::lround(at * sampleRate));
    // Adds rather than overwrites, so a sound still ringing at the next beat is kept; one running
    // past the track's end is cut.
    for (std::size_t i = 0; i < sound.size() && start + i < samples.size(); ++i)
      samples[start + i] += sound[i];
  }
  return samples;
}

}  // namespace

std::vector<float> KickTrack(double bpm, double seconds, int sampleRate, double first) {
  std::vector<float> kick(std::size_t(0.15 * sampleRate));
  double phase = 0;
  for (std::size_t i = 0; i < kick.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The pitch falls as the sound goes on, so the phase is summed sample by sample; sin(2 * pi *
    // f * t) with a changing f would give another pitch.
    phase += 2 * std::numbers::pi * (50 + 100 * std::exp(-30 * t)) / sampleRate;
    kick[i] = float(0.9 * std::sin(phase) * std::exp(-25 * t));
  }
  return Struck(kick, bpm, seconds, sampleRate, first);
}

std::vector<float> ClickTrack(double bpm, double seconds, int sampleRate, double first) {
  std::vector<float> click(std::size_t(0.04 * sampleRate));
  for (std::size_t i = 0; i < click.size(); ++i) {
    const double t = double(i) / sampleRate;
    // The pitch is constant here, so the phase follows from t directly. By 40 ms the envelope is
    // down to exp(-4), about 0.02.
    click[i] = float(0.8 * std::sin(2 * std::numbers::pi * 2000 * t) * std::exp(-100 * t));
  }
  return Struck(click, bpm, seconds, sampleRate, first);
}

}  // namespace vmb::test
