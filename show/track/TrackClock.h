#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.h"
#include "base/Text.h"
#include "show/track/AudioSink.h"
#include "show/track/AudioSource.h"
#include "show/track/MusicTrack.h"
#include "show/track/ShowClock.h"

namespace vmb {

// Why a track is not heard when the program was told not to play sound.
inline constexpr char kAudioTurnedOff[] = VMB_TEXT("audio is turned off (--audio none)");

// The makers of a program that plays no sound: each says why.
AudioSinkMaker NoAudioSinks(const std::string& why);

// Where a clock's note goes (the output window's notes, standard error).
using ClockNote = std::function<void(const std::string& text)>;

// Why a track is no longer heard when the device stopped playing it without saying so.
inline constexpr char kDeviceStuck[] = VMB_TEXT("the audio device stopped playing it");

// The clock of a show that plays its music track: the sink's played position. Once the sink
// has played the track to its end the clock goes on from there on the monotonic clock, so that
// a show longer than its track does not stop. A device whose played position stands still for
// kStuckSeconds while the track is not at its end has stopped playing without saying so (a
// stuck device or sound server): the clock goes on from there on the monotonic clock too, and
// `note` says so, rather than the show standing with it until it is stopped. Letting the clock
// go stops the track.
class TrackShowClock final : public ShowClock {
 public:
  // Longer than any device takes to start playing (a PulseAudio null sink takes ~1.7 s).
  static constexpr double kStuckSeconds = 5;

  explicit TrackShowClock(std::unique_ptr<AudioSink> sink, MonotonicSeconds clock = SteadySeconds,
                          ClockNote note = {});
  ~TrackShowClock() override;
  TrackShowClock(const TrackShowClock&) = delete;
  TrackShowClock& operator=(const TrackShowClock&) = delete;
  double Seconds() override;
  void LetTrackGo() override;

 private:
  std::unique_ptr<AudioSink> sink_;
  MonotonicSeconds clock_;
  ClockNote note_;
  double last_ = 0;   // the latest played position read
  double lastMoved_;  // the monotonic time the played position last moved on
  // The monotonic time from which the clock runs on its own: the track was seen played to its
  // end, or the device stuck.
  std::optional<double> trackEnded_;
};

// What a show needs to play its track.
struct TrackPlayer {
  AudioDecoder& decoder;
  AudioSinkMaker makeSink;
  ClockNote note;
  MonotonicSeconds clock = SteadySeconds;
};

// The note that the track is not heard, and why; the show plays on all the same.
std::string TrackNotHeardNote(const std::string& why);

// The start of the clocks of one play of a show with `track` (its audio named as the open show
// keeps it: TrackInShow): each start opens the track's audio, passes its offset and plays it on
// a new sink, and the clock is its played position. With no track: the monotonic clock. When
// the track cannot be played (no audio device, the audio cannot be decoded, sound turned off),
// the clock is the monotonic one and the note says why, once for all the passes of the play.
ShowClockStart TrackClockStart(const std::optional<MusicTrack>& track, const TrackPlayer& player);

// `start`, with each clock it makes set in `playing` while it lives (the clock playing now, for
// the play head), and `playing` cleared when it goes.
ShowClockStart ClockStartSeenAt(ShowClockStart start, ShowClock*& playing);

}  // namespace vmb
