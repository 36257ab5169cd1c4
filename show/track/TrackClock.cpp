/*
 * Makes the clock that a pass of a show plays by, taking the time from the music track while it
 * plays and from the monotonic clock otherwise. A start opens a sink and the audio, passes the
 * offset and hands both to a clock that reads the sink's position; a failure on the way ends in a
 * steady clock and a note. Once the track has ended, stuck or been let go, the clock adds
 * monotonic time to the last position and does not return to the sink.
 */
#include "show/track/TrackClock.h"

#include <algorithm>
#include <cmath>

namespace vmb {
namespace {

constexpr char kNotHeard[] = VMB_TEXT("The music track is not heard:");
constexpr char kOnSystemClock[] = VMB_TEXT("The show runs on the system clock.");

// The frame of a track at `offsetMs` milliseconds into it.
std::int64_t OffsetFrame(std::int64_t offsetMs, int sampleRate) {
  // At 44100 Hz an offset of 1500 ms gives frame 66150.
  return std::llround(double(offsetMs) * sampleRate / 1000.0);
}

// The track's audio, from its offset on, playing on a new sink; or why it cannot play.
Result<std::unique_ptr<ShowClock>> PlayTrack(const MusicTrack& track, const TrackPlayer& player) {
  Result<std::unique_ptr<AudioSink>> sink = player.makeSink();
  if (!sink) return sink.failure();
  Result<std::unique_ptr<AudioSource>> source = player.decoder.Open(track.audio);
  if (!source) return source.failure();
  const Result<std::int64_t> skipped =
      source.value()->Skip(OffsetFrame(track.offsetMs, source.value()->Info().sampleRate));
  if (!skipped) return skipped.failure();
  // The sink takes the source over here, so the offset has to be passed before.
  if (const Status playing = sink.value()->Play(std::move(source.value())); !playing)
    return playing.failure();
  return std::unique_ptr<ShowClock>(
      std::make_unique<TrackShowClock>(std::move(sink.value()), player.clock, player.note));
}

// A clock that is the clock playing now for as long as it lives.
class SeenClock final : public ShowClock {
 public:
  SeenClock(std::unique_ptr<ShowClock> clock, ShowClock*& playing)
      : clock_(std::move(clock)), playing_(playing) {
    playing_ = this;
  }
  // A clock made before this one went is the clock playing now.
  ~SeenClock() override {
    if (playing_ == this) playing_ = nullptr;
  }
  SeenClock(const SeenClock&) = delete;
  SeenClock& operator=(const SeenClock&) = delete;
  double Seconds() override { return clock_->Seconds(); }
  void LetTrackGo() override { clock_->LetTrackGo(); }

 private:
  std::unique_ptr<ShowClock> clock_;
  ShowClock*& playing_;
};

}  // namespace

AudioSinkMaker NoAudioSinks(const std::string& why) {
  return [why]() -> Result<std::unique_ptr<AudioSink>> { return Failure{why}; };
}

// lastMoved_ reads clock_, which is declared before it and so already set. The wait for a stuck
// device thus counts from construction, the device's starting time included.
TrackShowClock::TrackShowClock(std::unique_ptr<AudioSink> sink, MonotonicSeconds clock,
                               ClockNote note)
    : sink_(std::move(sink)),
      clock_(std::move(clock)),
      note_(std::move(note)),
      lastMoved_(clock_()) {}

TrackShowClock::~TrackShowClock() {
  sink_->Stop();
}

double TrackShowClock::Seconds() {
  if (!trackEnded_) {
    const double now = clock_();
    // Only a greater position is taken, so a sink that reports a lower one cannot turn the clock
    // back.
    if (const double played = sink_->PlayedSeconds(); played > last_) {
      last_ = played;
      lastMoved_ = now;
    }
    const bool finished = sink_->Finished();
    if (!finished && now - lastMoved_ < kStuckSeconds) return last_;
    if (!finished && note_) note_(TrackNotHeardNote(kDeviceStuck));
    // Setting this also keeps the note from being given twice.
    trackEnded_ = now;
  }
  // With last_ at 30 and the hand-over at monotonic time 100, a call at 102 gives 32. The seconds
  // a stuck device stood still are not made up.
  return last_ + std::max(0.0, clock_() - *trackEnded_);
}

void TrackShowClock::LetTrackGo() {
  if (!trackEnded_) {
    last_ = std::max(last_, sink_->PlayedSeconds());
    trackEnded_ = clock_();
  }
  sink_->Stop();
}

std::string TrackNotHeardNote(const std::string& why) {
  return std::string(kNotHeard) + " " + why + "\n" + kOnSystemClock;
}

ShowClockStart TrackClockStart(const std::optional<MusicTrack>& track, const TrackPlayer& player) {
  if (!track) {
    return [clock = player.clock]() -> std::unique_ptr<ShowClock> {
      return std::make_unique<SteadyShowClock>(clock);
    };
  }
  // Copies of the returned function share this flag, so the note is given once however many passes
  // fail.
  auto noted = std::make_shared<bool>(false);
  return [track = *track, player, noted]() -> std::unique_ptr<ShowClock> {
    Result<std::unique_ptr<ShowClock>> playing = PlayTrack(track, player);
    if (playing) return std::move(playing.value());
    if (!*noted && player.note) player.note(TrackNotHeardNote(playing.message()));
    *noted = true;
    return std::make_unique<SteadyShowClock>(player.clock);
  };
}

// `playing` is held by reference, so it must outlive both the returned function and the clocks it
// makes.
ShowClockStart ClockStartSeenAt(ShowClockStart start, ShowClock*& playing) {
  return [start = std::move(start), &playing]() -> std::unique_ptr<ShowClock> {
    return std::make_unique<SeenClock>(start(), playing);
  };
}

}  // namespace vmb
