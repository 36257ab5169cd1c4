#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "base/Clock.h"
#include "base/Result.h"
#include "output/PointPacing.h"
#include "show/track/ShowClock.h"

namespace vmb {

struct OutputFrame;
class OutputPacing;

// How often an output that holds a frame, or waits for its DAC, lets window events run and
// looks for a stop.
inline constexpr double kPacingSliceSeconds = 0.005;

// A frame within this of its time is on time: what a clock's rounding leaves.
inline constexpr double kDueSlackSeconds = 1e-9;
// How late a wait wakes, and the walk reads the next frame, on a busy machine (the small
// lateness the boards' pacing makes up, PointPacing::kMostMadeUpSeconds): lateness within it is
// not made up by leaving a repeat out.
inline constexpr double kLateSlackSeconds = PointPacing::kMostMadeUpSeconds;

// Seconds one scan of `frame` takes at its rate, and all its repeats.
double ScanSeconds(const OutputFrame& frame);
double FrameSeconds(const OutputFrame& frame);

// A frame's time on the show's clock: its repeats one after the other from `due`.
struct FrameSlot {
  double due = 0;
  double scan = 0;  // seconds of one repeat
  int repeats = 0;
  bool onShowClock = true;  // false for a frame played outside a pass of the show
  double End() const { return due + repeats * scan; }
  // The repeats whose time has wholly passed at `now`, by more than `slack`: a frame that comes
  // late leaves them out, so that the one it plays next starts less than a scan (and that
  // slack) after its own time. None outside a pass, where there is no show to keep in step with.
  int Passed(double now, double slack = kLateSlackSeconds) const;
};

// What a hold keeps on show: the frame before the one being played, while that one is early, or
// the frame being played, for its own time.
enum class Held { FrameBefore, ThisFrame };

// When the frames an output plays are due. In a pass of the show, each at its Due on the show's
// clock, which the walk hands over. Frames played outside a walk are due, on the output's own
// clock from the first of them, when the frame before has had its time; one that comes later
// than that by more than its own time starts the times anew there.
// Every kind of output holds to it by one rule: a frame early is held back (the frame before
// it goes on showing) until it is due; a frame late leaves out the repeats whose time has passed
// (the whole frame once all have), and its points still go at their own rate, never faster.
class FrameSchedule {
 public:
  explicit FrameSchedule(MonotonicSeconds own) : own_(std::move(own)) {}
  // A pass starts on `clock`, and ends before the clock is let go.
  void BeginPass(ShowClock& clock) { pass_ = &clock; }
  void EndPass();
  bool InPass() const { return pass_ != nullptr; }
  // Seconds on the show's clock.
  double Now();
  // The time of `frame`, which starts now.
  FrameSlot Take(const OutputFrame& frame);
  // Holds until `showTime` on the show's clock: between looks at the clock and at a stop, `tend`
  // spends at most the seconds it is given on the output's own link (answering, asking, or
  // sleeping). False once a stop is asked for; a failure of `tend` ends the hold with it.
  Result<bool> HoldUntil(double showTime, OutputPacing& pacing,
                         const std::function<Status(double seconds)>& tend, Held held);
  // How long the frame before the one taken last went on showing beyond its own time, on the
  // output's own clock: all of each hold of it while that one was early, and what the show's
  // clock fell behind during its own holds, beyond the slack of a clock's jitter; 0 once taken.
  double TakeShownOnSeconds() { return std::exchange(shownOnBefore_, 0); }
  // The frame before the one taken last was sent again, to show for `seconds` more, while that
  // one was early.
  void SentAgain(double seconds) { shownOnBefore_ += seconds; }

 private:
  MonotonicSeconds own_;
  ShowClock* pass_ = nullptr;
  std::unique_ptr<ShowClock> ownClock_;
  double ownDue_ = 0;         // on the own clock, once it runs
  double shownOnBefore_ = 0;  // of the frame before the one taken last
  double shownOnThis_ = 0;    // of the one taken last
};

}  // namespace vmb
