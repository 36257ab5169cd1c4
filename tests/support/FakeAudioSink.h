#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "show/track/AudioSink.h"

namespace vmb::test {

// An audio device in memory, for the sinks it makes: it remembers the first sample of each
// track it was given (where it started) and whether it plays now, and reports the played
// position and end the test sets.
struct FakeAudioDevice {
  bool present = true;                 // false: no device, as on a server
  std::optional<std::string> refusal;  // the device refuses to play, saying this
  double played = 0;                   // seconds the device reports played
  bool finished = false;               // whether it reports the track played to its end

  int sinksMade = 0;
  std::vector<double> firstSamples;  // of each play; -1 for one with nothing left to play
  int stops = 0;
  bool playing = false;

  AudioSinkMaker Maker();
};

class FakeAudioSink : public AudioSink {
 public:
  explicit FakeAudioSink(FakeAudioDevice& device) : device_(device) {}
  ~FakeAudioSink() override { Stop(); }
  Status Play(std::unique_ptr<AudioSource> source) override {
    if (device_.refusal) return Failure{*device_.refusal};
    std::vector<float> first(std::size_t(source->Info().channels));
    const Result<std::size_t> read = source->Read(first);
    device_.firstSamples.push_back(read && read.value() == 1 ? double(first[0]) : -1);
    source_ = std::move(source);
    device_.playing = true;
    return {};
  }
  double PlayedSeconds() override { return device_.played; }
  bool Finished() override { return device_.finished; }
  void Stop() override {
    if (!source_) return;
    source_.reset();
    device_.playing = false;
    ++device_.stops;
  }

 private:
  FakeAudioDevice& device_;
  std::unique_ptr<AudioSource> source_;
};

inline AudioSinkMaker FakeAudioDevice::Maker() {
  return [this]() -> Result<std::unique_ptr<AudioSink>> {
    if (!present) return Failure{"there is no audio device"};
    ++sinksMade;
    return std::unique_ptr<AudioSink>(std::make_unique<FakeAudioSink>(*this));
  };
}

// `frames` frames of one channel, each sample the number of its frame.
inline std::vector<float> IndexedAudio(std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = float(i);
  return samples;
}

}  // namespace vmb::test
