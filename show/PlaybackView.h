#pragma once

#include <string>

#include "ilda/PreviewView.h"

namespace vmb {

// What the animation loops and the thumbnail click also read and set: the buttons, the check
// boxes, the frame-rate timer and the panel's caption.
class PlaybackView : public PreviewView {
 public:
  // Erases PicPreview to its own background colour.
  virtual void ClearPreview() = 0;
  virtual void SetPlayEnabled(bool enabled) = 0;  // CmdPlay
  virtual void SetStopEnabled(bool enabled) = 0;  // CmdStop
  virtual bool DelayTicked() const = 0;           // ChkDelay
  virtual bool LoopTicked() const = 0;            // ChkLoop
  // Timer1: runs with the given interval until stopped; every tick clears TickPending.
  virtual void StartTimer(int intervalMs) = 0;
  virtual void StopTimer() = 0;
  virtual bool TimerActive() const = 0;
};

}  // namespace vmb
