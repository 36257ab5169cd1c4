#include "show/ui/TrackAnalysis.h"

#include <QMetaObject>
#include <algorithm>

#include "show/track/aubio/AubioBeats.h"
#include "show/track/sndfile/SndfileDecoder.h"

namespace vmb {
namespace {

// The decoding takes the first half of the progress bar, the beats the second.
int Percent(int phase, std::int64_t done, std::int64_t total) {
  const int within = total > 0 ? int(std::clamp<std::int64_t>(done * 50 / total, 0, 50)) : 0;
  return phase * 50 + within;
}

// The beats of the audio at `path`, from a decoding of their own, so that the first decoding,
// for the waveform, need not keep the whole track's samples for them.
Result<BeatGrid> BeatsOf(AudioDecoder& decoder, const std::string& path,
                         const AudioProgress& progress) {
  Result<std::unique_ptr<AudioSource>> source = decoder.Open(path);
  if (!source) return source.failure();
  return DetectBeats(*source.value(), progress);
}

}  // namespace

TrackAnalysis::TrackAnalysis(QObject* parent) : QObject(parent) {
  setObjectName("TrackAnalysis");
}

TrackAnalysis::~TrackAnalysis() {
  StopWorker();
}

void TrackAnalysis::StopWorker() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
  stop_ = false;
  working_.clear();
}

std::shared_ptr<const TrackPicture> TrackAnalysis::Picture(const std::string& path) {
  if (const auto found = pictures_.find(path); found != pictures_.end()) return found->second;
  if (!failures_.contains(path) && working_ != path) Start(path);
  return nullptr;
}

std::string TrackAnalysis::Failure(const std::string& path) const {
  const auto found = failures_.find(path);
  return found == failures_.end() ? std::string() : found->second;
}

void TrackAnalysis::Start(const std::string& path) {
  StopWorker();
  working_ = path;
  const unsigned run = ++run_;
  emit progressed(0);
  worker_ = std::thread([this, run, path] {
    // Reports come back to the window's thread through its event queue.
    int reported = -1;
    // `frames` stands for the total where the file's header does not tell it.
    const auto progress = [this, run, &reported](int phase, std::int64_t frames = 0) {
      return [this, run, phase, frames, &reported](std::int64_t done, std::int64_t total) {
        const int percent = Percent(phase, done, total > 0 ? total : frames);
        if (percent != reported) {
          reported = percent;
          QMetaObject::invokeMethod(
              this, [this, run, percent] { Report(run, percent); }, Qt::QueuedConnection);
        }
        return !stop_;
      };
    };
    const auto finish = [this, run, path](std::shared_ptr<const TrackPicture> picture,
                                          const std::string& failure) {
      QMetaObject::invokeMethod(
          this, [=, this] { Finish(run, path, picture, failure); }, Qt::QueuedConnection);
    };
    SndfileDecoder decoder;
    Result<std::unique_ptr<AudioSource>> source = decoder.Open(path);
    if (!source) return finish(nullptr, source.message());
    const Result<DecodedTrack> track = DecodeTrack(*source.value(), progress(0));
    if (!track) return finish(nullptr, track.message());
    auto picture = std::make_shared<TrackPicture>();
    picture->waveform = track->waveform;
    const Result<BeatGrid> beats = BeatsOf(decoder, path, progress(1, track->frames));
    if (beats)
      picture->beats = *beats;
    else
      picture->beatsNote = beats.message();
    finish(std::move(picture), "");
  });
}

void TrackAnalysis::Report(unsigned run, int percent) {
  if (run == run_ && !working_.empty()) emit progressed(percent);
}

void TrackAnalysis::Finish(unsigned run, const std::string& path,
                           std::shared_ptr<const TrackPicture> picture,
                           const std::string& failure) {
  // A run that was stopped for another track tells nothing.
  if (run != run_) return;
  if (worker_.joinable()) worker_.join();
  working_.clear();
  if (picture)
    pictures_[path] = std::move(picture);
  else
    failures_[path] = failure;
  emit finished(path);
}

}  // namespace vmb
