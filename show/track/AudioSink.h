#pragma once

#include <functional>
#include <memory>

#include "base/Result.h"
#include "show/track/AudioSource.h"

namespace vmb {

// An audio device that plays a track: the real one through Qt Multimedia (show/track/ui),
// tests give their own, so that no test needs a sound card.
class AudioSink {
 public:
  // A sink that still plays stops.
  virtual ~AudioSink() = default;
  // Starts playing `source` from where it stands, decoding it as it plays; a device that
  // cannot play it says why.
  virtual Status Play(std::unique_ptr<AudioSource> source) = 0;
  // Seconds of the source the device has played since Play, as it has played them (not as
  // they were handed to it); it never goes back.
  virtual double PlayedSeconds() = 0;
  // Whether the device has played the source to its end (or to where it could no longer be
  // decoded).
  virtual bool Finished() = 0;
  // Stops playing; the played position stays where it came to.
  virtual void Stop() = 0;
};

// The sink of the audio device, or why there is none to play to.
using AudioSinkMaker = std::function<Result<std::unique_ptr<AudioSink>>()>;

}  // namespace vmb
