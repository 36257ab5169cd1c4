/*
 * Works out when each frame is due and holds the output until then. In a pass the show's clock and
 * the frame's Due decide; outside one, frames follow each other on a clock made at first use.
 */
#include "output/FrameSchedule.h"

#include <algorithm>
#include <cmath>

#include "output/FrameOutput.h"

namespace vmb {

double ScanSeconds(const OutputFrame& frame) {
  return double(frame.Points.size()) / std::max(frame.PointRate, std::int32_t(1));
}

double FrameSeconds(const OutputFrame& frame) {
  return std::max(frame.Repeat, 0) * ScanSeconds(frame);
}

int FrameSlot::Passed(double now, double slack) const {
  const double late = now - slack - due;
  // An empty frame has a scan of 0 and must not reach the division. With scans of 0.02 s and 5
  // repeats, 0.05 s late gives 2.
  if (!onShowClock || !(scan > 0) || late < 0) return 0;
  return int(std::min(std::floor(late / scan), double(repeats)));
}

void FrameSchedule::EndPass() {
  pass_ = nullptr;
  ownClock_.reset();
  ownDue_ = 0;
}

double FrameSchedule::Now() {
  if (pass_) return pass_->Seconds();
  if (!ownClock_) ownClock_ = std::make_unique<SteadyShowClock>(own_);
  return ownClock_->Seconds();
}

Result<bool> FrameSchedule::HoldUntil(double showTime, OutputPacing& pacing,
                                      const std::function<Status(double seconds)>& tend,
                                      Held held) {
  const double ownStart = own_(), showStart = Now();
  Result<bool> going = true;
  for (double now = showStart; now < showTime - kDueSlackSeconds; now = Now()) {
    if (!pacing.KeepGoing()) {
      going = false;
      break;
    }
    if (Status tended = tend(std::min(showTime - now, kPacingSliceSeconds)); !tended) {
      going = tended.failure();
      break;
    }
  }
  const double own = own_() - ownStart;
  if (held == Held::FrameBefore)
    shownOnBefore_ += own;
  else
    shownOnThis_ += std::max(0.0, own - (Now() - showStart) - kLateSlackSeconds);
  return going;
}

FrameSlot FrameSchedule::Take(const OutputFrame& frame) {
  shownOnBefore_ = std::exchange(shownOnThis_, 0);
  FrameSlot slot{frame.Due, ScanSeconds(frame), std::max(frame.Repeat, 0), true};
  if (pass_) return slot;
  // Must be read before Now(), which creates the clock.
  const bool first = !ownClock_;
  const double now = Now();
  slot.onShowClock = false;
  // A frame continues from the last one's end unless that lies further back than its own length:
  // for 0.1 s due at 2.0, a clock at 2.05 keeps 2.0, one at 2.2 starts afresh there.
  slot.due = first || now - ownDue_ > FrameSeconds(frame) ? now : ownDue_;
  ownDue_ = slot.End();
  return slot;
}

}  // namespace vmb
