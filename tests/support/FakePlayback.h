/*
 * Records what playback code does to its preview panel, so that a test can check it without a
 * window. Calls from the code under test land in public fields, some with the latest value and
 * some with a history or a count, while the test itself sets the delay and loop ticks that the
 * code reads back.
 */
#pragma once

#include <string>
#include <vector>

#include "show/PlaybackView.h"
#include "support/Fakes.h"

namespace vmb::test {

// The preview panel in memory: remembers every text shown and the state of every control.
class FakePlayback : public PlaybackView {
 public:
  Canvas& PicPreview() override { return canvas; }
  void SetFramesText(const std::string& text) override {
    frames = text;
    framesShown.push_back(text);
  }
  void SetPointsText(const std::string& text) override {
    points = text;
    pointsShown.push_back(text);
  }
  void ClearPreview() override {
    canvas.Clear(0);
    ++previewClears;
  }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetPlayEnabled(bool enabled) override { playEnabled = enabled; }
  void SetStopEnabled(bool enabled) override { stopEnabled = enabled; }
  bool DelayTicked() const override { return delay; }
  bool LoopTicked() const override { return loop; }
  // Nothing fires here; the test must run the tick itself. A start while already active counts
  // again.
  void StartTimer(int intervalMs) override {
    timerActive = true;
    interval = intervalMs;
    ++timerStarts;
  }
  void StopTimer() override { timerActive = false; }
  bool TimerActive() const override { return timerActive; }

  RecordingCanvas canvas;
  std::string frames, points, caption;
  std::vector<std::string> framesShown, pointsShown;
  int previewClears = 0;
  bool playEnabled = false, stopEnabled = false;
  bool delay = false, loop = false;
  bool timerActive = false;
  int interval = 0;
  int timerStarts = 0;
};

}  // namespace vmb::test
