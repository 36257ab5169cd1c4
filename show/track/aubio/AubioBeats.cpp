#include "show/track/aubio/AubioBeats.h"

#include <aubio/aubio.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "show/track/MixDown.h"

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

// One of aubio's detectors fed the track's samples as they come, `hop` at a time (the last hop
// filled with silence), collecting the times at which it reports what it detects.
class Detector {
 public:
  // `detect` runs the detector on a hop and its output, `time` gives the time of what it found.
  using Detect = std::function<void(fvec_t* in, fvec_t* out)>;
  using Time = std::function<smpl_t()>;

  Detector(const Aubio& aubio, uint_t hop, Detect detect, Time time)
      : aubio_(aubio),
        in_(aubio.newFvec(hop)),
        out_(aubio.newFvec(1)),
        detect_(std::move(detect)),
        time_(std::move(time)) {}
  ~Detector() {
    aubio_.delFvec(in_);
    aubio_.delFvec(out_);
  }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  // Takes the next samples of the track, running the detector on each hop they fill.
  void Feed(std::span<const float> samples) {
    while (!samples.empty()) {
      const std::size_t n = std::min(std::size_t(in_->length) - filled_, samples.size());
      std::copy_n(samples.begin(), n, in_->data + filled_);
      filled_ += n;
      samples = samples.subspan(n);
      if (filled_ == in_->length) RunHop();
    }
  }
  // The track has ended: runs the detector on the hop it ends in, if it ends within one.
  void Finish() {
    if (filled_ == 0) return;
    std::fill(in_->data + filled_, in_->data + in_->length, 0.0f);
    RunHop();
  }
  // The times it found, handed over once the track has ended.
  std::vector<double> TakeFound() { return std::move(found_); }

 private:
  void RunHop() {
    detect_(in_, out_);
    if (out_->data[0] != 0) found_.push_back(double(time_()));
    filled_ = 0;
  }

  const Aubio& aubio_;
  fvec_t* in_;
  fvec_t* out_;
  Detect detect_;
  Time time_;
  std::size_t filled_ = 0;  // samples of the hop under way
  std::vector<double> found_;
};

}  // namespace

Result<TrackedBeats> TrackBeats(AudioSource& source, const AudioProgress& progress) {
  const Aubio& aubio = LoadedAubio();
  if (!aubio.error.empty()) return Failure{aubio.error};
  const int sampleRate = source.Info().sampleRate;
  if (sampleRate < 1) return Failure{"The track gives no sample rate."};

  const uint_t tempoHop = HopFor(kTempoHopSeconds, sampleRate);
  const uint_t onsetHop = HopFor(kOnsetHopSeconds, sampleRate);
  const std::unique_ptr<aubio_tempo_t, decltype(aubio.delTempo)> tempo(
      aubio.newTempo("default", 2 * tempoHop, tempoHop, uint_t(sampleRate)), aubio.delTempo);
  const std::unique_ptr<aubio_onset_t, decltype(aubio.delOnset)> onset(
      aubio.newOnset("default", 2 * onsetHop, onsetHop, uint_t(sampleRate)), aubio.delOnset);
  if (!tempo || !onset) return Failure{"aubio cannot track beats at this sample rate."};

  // Both detectors in one pass over the track, each keeping its own hops.
  Detector beats(
      aubio, tempoHop, [&](fvec_t* in, fvec_t* out) { aubio.tempoDo(tempo.get(), in, out); },
      [&] { return aubio.tempoLastS(tempo.get()); });
  Detector onsets(
      aubio, onsetHop, [&](fvec_t* in, fvec_t* out) { aubio.onsetDo(onset.get(), in, out); },
      [&] { return aubio.onsetLastS(onset.get()); });
  const Result<std::int64_t> read = ReadMono(source, progress, kBeatDetectionStoppedMessage,
                                             [&](std::span<const float> samples, std::int64_t) {
                                               beats.Feed(samples);
                                               onsets.Feed(samples);
                                             });
  if (!read) return read.failure();
  beats.Finish();
  onsets.Finish();

  TrackedBeats tracked;
  tracked.beats = beats.TakeFound();
  tracked.bpm = aubio.tempoBpm(tempo.get());
  tracked.onsets = onsets.TakeFound();
  // The onset detector moves each onset back by its delay, so the first may lie before 0.
  std::erase_if(tracked.onsets, [](double t) { return t < 0; });
  return tracked;
}

Result<BeatGrid> DetectBeats(AudioSource& source, const AudioProgress& progress) {
  const Result<TrackedBeats> tracked = TrackBeats(source, progress);
  if (!tracked) return tracked.failure();
  return PlaceBeatsOnOnsets(*tracked);
}

}  // namespace vmb
