#pragma once

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "show/track/AudioSource.h"

namespace vmb::test {

// Interleaved samples in memory, handed out in reads of at most `chunk` frames; a read after
// `failAfter` frames fails, as a damaged file does.
class MemoryAudioSource : public AudioSource {
 public:
  MemoryAudioSource(int sampleRate, int channels, std::vector<float> samples)
      : samples_(std::move(samples)) {
    info_.sampleRate = sampleRate;
    info_.channels = channels;
    info_.frames = channels > 0 ? std::int64_t(samples_.size()) / channels : 0;
    info_.format = "memory";
  }
  const AudioInfo& Info() const override { return info_; }
  Result<std::size_t> Read(std::span<float> out) override {
    const std::size_t channels = std::size_t(info_.channels);
    const std::size_t frames =
        std::min({out.size() / channels, samples_.size() / channels - at_, chunk});
    if (failAfter && at_ + frames > *failAfter) return Failure{"damaged in the middle"};
    std::copy_n(samples_.begin() + std::ptrdiff_t(at_ * channels), frames * channels, out.begin());
    at_ += frames;
    return frames;
  }
  std::optional<std::size_t> failAfter;
  std::size_t chunk = std::numeric_limits<std::size_t>::max();

 private:
  AudioInfo info_;
  std::vector<float> samples_;
  std::size_t at_ = 0;  // frames handed out
};

// Opens the paths it was given sources for and refuses every other one.
class MemoryAudioDecoder : public AudioDecoder {
 public:
  Result<std::unique_ptr<AudioSource>> Open(const std::string& path) override {
    opened.push_back(path);
    const auto found = files.find(path);
    if (found == files.end()) return Failure{"Cannot decode " + path + ": no such audio"};
    return std::unique_ptr<AudioSource>(
        std::make_unique<MemoryAudioSource>(44100, 1, found->second));
  }
  std::map<std::string, std::vector<float>> files;
  std::vector<std::string> opened;
};

}  // namespace vmb::test
