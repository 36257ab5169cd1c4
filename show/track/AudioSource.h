#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace vmb {

// What an audio file holds, as its decoder reads it from the file's header.
struct AudioInfo {
  int sampleRate = 0;  // frames per second
  int channels = 0;
  std::int64_t frames = 0;  // per channel; 0 when the file does not say
  std::string format;       // such as "WAV", "FLAC", "OGG (Vorbis)"

  double Seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0; }
};

// An audio file opened for decoding, read from its start to its end.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual const AudioInfo& Info() const = 0;
  // Decodes the next frames into `out` (interleaved, Info().channels samples a frame, -1 to 1)
  // and gives how many frames it decoded: fewer than asked only at the end of the file, 0
  // after it.
  virtual Result<std::size_t> Read(std::span<float> out) = 0;
  // Passes over the next `frames` frames without handing them out, as a show that starts part
  // of the way into its track does, and gives how many it passed: fewer only at the end. A
  // source that can seek overrides this; by default the frames are decoded and dropped.
  virtual Result<std::int64_t> Skip(std::int64_t frames) {
    const std::size_t channels = std::size_t(std::max(Info().channels, 1));
    std::vector<float> dropped(4096 * channels);
    std::int64_t passed = 0;
    while (passed < frames) {
      const std::size_t wanted = std::size_t(std::min<std::int64_t>(frames - passed, 4096));
      const Result<std::size_t> read = Read(std::span(dropped).first(wanted * channels));
      if (!read) return read.failure();
      if (read.value() == 0) break;
      passed += std::int64_t(read.value());
    }
    return passed;
  }
};

// Opens audio files; the real one decodes files through libsndfile, tests give their own.
class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  // The file opened for decoding, or why it cannot be decoded.
  virtual Result<std::unique_ptr<AudioSource>> Open(const std::string& path) = 0;
};

// Reports how far a long task over an audio file has come (`done` of `total`, `total` 0 when
// unknown) and answers whether it is to go on; a worker thread's task stops when it says no.
using AudioProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

}  // namespace vmb
