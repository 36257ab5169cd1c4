#include "show/track/aubio/AubioBeats.h"

#include <aubio/aubio.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vmb {
namespace {

// aubio's own tools' sizes at 44100 Hz: the beat tracker looks at 1024 samples every 512, the
// onset detector at 512 every 256, which places an onset within a few milliseconds. Other rates
// take the power of two that keeps the hop nearest to the same time (the beat tracker keeps its
// tempo range in hops), the window twice the hop.
constexpr double kTempoHopSeconds = 512.0 / 44100, kOnsetHopSeconds = 256.0 / 44100;

uint_t HopFor(double seconds, int sampleRate) {
  return uint_t(1) << uint_t(std::max(0L, std::lround(std::log2(seconds * sampleRate))));
}

// The functions of aubio this program calls, looked up in the library once it is loaded.
struct Aubio {
  std::string error;  // why aubio could not be loaded; empty when it was
  decltype(&new_fvec) newFvec = nullptr;
  decltype(&del_fvec) delFvec = nullptr;
  decltype(&new_aubio_tempo) newTempo = nullptr;
  decltype(&del_aubio_tempo) delTempo = nullptr;
  decltype(&aubio_tempo_do) tempoDo = nullptr;
  decltype(&aubio_tempo_get_last_s) tempoLastS = nullptr;
  decltype(&aubio_tempo_get_bpm) tempoBpm = nullptr;
  decltype(&new_aubio_onset) newOnset = nullptr;
  decltype(&del_aubio_onset) delOnset = nullptr;
  decltype(&aubio_onset_do) onsetDo = nullptr;
  decltype(&aubio_onset_get_last_s) onsetLastS = nullptr;
};

template <typename Function>
void LookUp(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && error.empty()) error = std::string("aubio lacks ") + name;
}

Aubio Load() {
  Aubio aubio;
  void* library = dlopen(VMB_AUBIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    aubio.error = std::string("The beat detection needs the aubio library (Debian's libaubio5): ") +
                  dlerror();
    return aubio;
  }
  LookUp(library, "new_fvec", aubio.newFvec, aubio.error);
  LookUp(library, "del_fvec", aubio.delFvec, aubio.error);
  LookUp(library, "new_aubio_tempo", aubio.newTempo, aubio.error);
  LookUp(library, "del_aubio_tempo", aubio.delTempo, aubio.error);
  LookUp(library, "aubio_tempo_do", aubio.tempoDo, aubio.error);
  LookUp(library, "aubio_tempo_get_last_s", aubio.tempoLastS, aubio.error);
  LookUp(library, "aubio_tempo_get_bpm", aubio.tempoBpm, aubio.error);
  LookUp(library, "new_aubio_onset", aubio.newOnset, aubio.error);
  LookUp(library, "del_aubio_onset", aubio.delOnset, aubio.error);
  LookUp(library, "aubio_onset_do", aubio.onsetDo, aubio.error);
  LookUp(library, "aubio_onset_get_last_s", aubio.onsetLastS, aubio.error);
  return aubio;
}

// Loaded once for the process and never unloaded, as the libraries it brings expect.
const Aubio& LoadedAubio() {
  static const Aubio aubio = Load();
  return aubio;
}

// Feeds the samples to a detector `hop` at a time (the last hop filled with silence) and
// collects the times at which it reports one.
class Pass {
 public:
  Pass(const Aubio& aubio, uint_t hop)
      : aubio_(aubio), in_(aubio.newFvec(hop)), out_(aubio.newFvec(1)) {}
  ~Pass() {
    aubio_.delFvec(in_);
    aubio_.delFvec(out_);
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // `detect` runs the detector on in and out and gives the time of what it found; false when
  // `progress` says to stop.
  template <typename Detect, typename Time>
  bool Run(std::span<const float> samples, const Detect& detect, const Time& time,
           const std::function<bool(std::size_t)>& progress, std::vector<double>& found) {
    const std::size_t hop = in_->length;
    for (std::size_t at = 0, step = 0; at < samples.size(); at += hop, ++step) {
      const std::size_t n = std::min(hop, samples.size() - at);
      std::copy_n(samples.begin() + std::ptrdiff_t(at), n, in_->data);
      std::fill(in_->data + n, in_->data + hop, 0.0f);
      detect(in_, out_);
      if (out_->data[0] != 0) found.push_back(double(time()));
      if (step % 256 == 255 && !progress(at + n)) return false;
    }
    return true;
  }

 private:
  const Aubio& aubio_;
  fvec_t* in_;
  fvec_t* out_;
};

}  // namespace

Result<TrackedBeats> TrackBeats(std::span<const float> samples, int sampleRate,
                                const AudioProgress& progress) {
  const Aubio& aubio = LoadedAubio();
  if (!aubio.error.empty()) return Failure{aubio.error};
  if (sampleRate < 1) return Failure{"The track gives no sample rate."};
  const auto total = std::int64_t(2 * samples.size());
  const auto report = [&](std::int64_t before) {
    return [&, before](std::size_t done) {
      return !progress || progress(before + std::int64_t(done), total);
    };
  };
  TrackedBeats tracked;

  const uint_t tempoHop = HopFor(kTempoHopSeconds, sampleRate);
  const uint_t onsetHop = HopFor(kOnsetHopSeconds, sampleRate);
  const std::unique_ptr<aubio_tempo_t, decltype(aubio.delTempo)> tempo(
      aubio.newTempo("default", 2 * tempoHop, tempoHop, uint_t(sampleRate)), aubio.delTempo);
  const std::unique_ptr<aubio_onset_t, decltype(aubio.delOnset)> onset(
      aubio.newOnset("default", 2 * onsetHop, onsetHop, uint_t(sampleRate)), aubio.delOnset);
  if (!tempo || !onset) return Failure{"aubio cannot track beats at this sample rate."};

  Pass beats(aubio, tempoHop);
  if (!beats.Run(
          samples, [&](fvec_t* in, fvec_t* out) { aubio.tempoDo(tempo.get(), in, out); },
          [&] { return aubio.tempoLastS(tempo.get()); }, report(0), tracked.beats))
    return Failure::Notice(kBeatDetectionStoppedMessage);
  tracked.bpm = aubio.tempoBpm(tempo.get());
  Pass onsets(aubio, onsetHop);
  if (!onsets.Run(
          samples, [&](fvec_t* in, fvec_t* out) { aubio.onsetDo(onset.get(), in, out); },
          [&] { return aubio.onsetLastS(onset.get()); }, report(std::int64_t(samples.size())),
          tracked.onsets))
    return Failure::Notice(kBeatDetectionStoppedMessage);
  // The onset detector moves each onset back by its delay, so the first may lie before 0.
  std::erase_if(tracked.onsets, [](double t) { return t < 0; });
  return tracked;
}

Result<BeatGrid> DetectBeats(std::span<const float> samples, int sampleRate,
                             const AudioProgress& progress) {
  const Result<TrackedBeats> tracked = TrackBeats(samples, sampleRate, progress);
  if (!tracked) return tracked.failure();
  return PlaceBeatsOnOnsets(*tracked);
}

}  // namespace vmb
