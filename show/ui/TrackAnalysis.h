#pragma once

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "show/track/Beats.h"
#include "show/track/Waveform.h"

namespace vmb {

// What the window draws of a track: its waveform and its beats.
struct TrackPicture {
  Waveform waveform;
  BeatGrid beats;
  std::string beatsNote;  // why the beats could not be found, when they could not
};

// Decodes a track and finds its beats once, on a worker thread, and keeps the result in memory
// for the rest of the run. One track is worked on at a time; asking for another stops it.
class TrackAnalysis : public QObject {
  Q_OBJECT
 public:
  explicit TrackAnalysis(QObject* parent = nullptr);
  // Stops the worker and waits for it.
  ~TrackAnalysis() override;

  // The picture of the audio at `path`, or none while it is computed (which this starts, when
  // it is not under way) or when it could not be (then `Failure(path)` says why).
  std::shared_ptr<const TrackPicture> Picture(const std::string& path);
  // Why the audio at `path` could not be decoded; empty when it was, or is not yet.
  std::string Failure(const std::string& path) const;

 signals:
  // How far the work on the track under way has come, 0 to 100.
  void progressed(int percent);
  // The work on `path` is over: its picture, or its failure, is there.
  void finished(const std::string& path);

 private:
  void Start(const std::string& path);
  void StopWorker();
  void Finish(unsigned run, const std::string& path, std::shared_ptr<const TrackPicture> picture,
              const std::string& failure);
  void Report(unsigned run, int percent);

  std::map<std::string, std::shared_ptr<const TrackPicture>> pictures_;
  std::map<std::string, std::string> failures_;
  std::string working_;  // the path the worker is on, empty when it is idle
  unsigned run_ = 0;     // counts the runs, so that a stopped run's reports are told apart
  std::atomic<bool> stop_ = false;
  std::thread worker_;
};

}  // namespace vmb
