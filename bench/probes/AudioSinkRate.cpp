// Plays a generated tone through the real audio sink (Qt Multimedia, on whatever sound server
// PULSE_SERVER names: scripts/measure-audio-sink starts one with a null sink) and prints how
// the played position runs beside the monotonic clock: its rate, how far it lags the time
// since Play (a position that counted written data would run ahead by the sink's buffer), and
// whether it keeps running while this thread spins without letting any event run.
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <thread>

#include "base/Clock.h"
#include "show/track/ui/AudioSinkModule.h"

namespace {

// A quiet 440 Hz tone of `seconds`, two channels, decoded as it is read.
class Tone : public vmb::AudioSource {
 public:
  explicit Tone(double seconds) {
    info_.sampleRate = 44100;
    info_.channels = 2;
    info_.frames = std::int64_t(seconds * info_.sampleRate);
    info_.format = "tone";
  }
  const vmb::AudioInfo& Info() const override { return info_; }
  vmb::Result<std::size_t> Read(std::span<float> out) override {
    const std::size_t frames =
        std::min<std::size_t>(out.size() / 2, std::size_t(info_.frames - at_));
    for (std::size_t i = 0; i < frames; ++i, ++at_) {
      const float sample = float(0.1 * std::sin(2 * std::numbers::pi * 440 * double(at_) / 44100));
      out[2 * i] = out[2 * i + 1] = sample;
    }
    return frames;
  }

 private:
  vmb::AudioInfo info_;
  std::int64_t at_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  // The module as the programs load it.
  vmb::Result<std::unique_ptr<vmb::AudioSink>> sink = vmb::ModuleAudioSinks(vmb::AudioModuleFolders(
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()))();
  if (!sink) {
    std::printf("no sink: %s\n", sink.message().c_str());
    return 1;
  }
  const double start = vmb::SteadySeconds();
  if (const vmb::Status playing = sink.value()->Play(std::make_unique<Tone>(seconds)); !playing) {
    std::printf("does not play: %s\n", playing.message().c_str());
    return 1;
  }
  double soundAt = 0, firstAt = 0, firstPlayed = 0, lastAt = 0, lastPlayed = 0;
  double mostLag = 0, leastLag = 1e9;
  // A loaded machine may start the server's playing late: the track is given half a minute more
  // than its length to end, which the test's time limit still bounds.
  while (!sink.value()->Finished() && vmb::SteadySeconds() - start < seconds + 30) {
    const double now = vmb::SteadySeconds() - start;
    // From 3 s to 5 s this thread spins, as an output's busy-wait does, and no event runs.
    if (now > 3 && now < 5) {
      while (vmb::SteadySeconds() - start < 5) {
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double at = vmb::SteadySeconds() - start;
    const double played = sink.value()->PlayedSeconds();
    if (played > 0 && soundAt == 0) soundAt = at;
    // The rate and the lag once the server has settled, the spinning included.
    if (at >= 2.5 && firstAt == 0) firstAt = at, firstPlayed = played;
    if (firstAt > 0 && played < seconds - 0.01) {
      lastAt = at, lastPlayed = played;
      mostLag = std::max(mostLag, at - played), leastLag = std::min(leastLag, at - played);
    }
    if (std::fmod(at, at < 3 ? 0.25 : 5.0) < 0.0015)
      std::printf("t=%.3f s played=%.3f s lag=%.1f ms\n", at, played, (at - played) * 1000);
  }
  const double end = vmb::SteadySeconds() - start;
  std::printf("first sound reported %.1f ms after Play\n", soundAt * 1000);
  std::printf("rate: %.5f played seconds a second over %.2f s\n",
              (lastPlayed - firstPlayed) / (lastAt - firstAt), lastAt - firstAt);
  std::printf("from 2.5 s on, lag behind the time since Play: %.1f to %.1f ms\n", leastLag * 1000,
              mostLag * 1000);
  const double played = sink.value()->PlayedSeconds();
  std::printf("finished: %s at %.3f s, played %.3f s of %.3f s\n",
              sink.value()->Finished() ? "yes" : "no", end, played, seconds);
  // The sink's position is in whole microseconds of the server's.
  std::printf("played to its end: %s\n",
              sink.value()->Finished() && played >= seconds - 0.002 ? "yes" : "no");
  return 0;
}
