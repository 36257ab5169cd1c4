#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/FrameOutput.h"
#include "show/ShowList.h"
#include "support/FakeShowClock.h"

namespace vmb::test {

// The frames of a show made to be timed on the laser's side: each `points` points at `rate`,
// shown `repeat` times. The first point of the show's frame k stands where no other point of
// the show does, so that what the laser was handed tells which frame started when.
struct ClockedFrames {
  int points = 100;
  int repeat = 2;
  std::int32_t rate = 10000;
  double Scan() const { return double(points) / rate; }
  double Seconds() const { return repeat * Scan(); }
};

// The first point of the show's frame `frame` (up to 40,000 frames).
OutputPoint ClockMark(int frame);

// Appends an item of `count` such frames, the show's frames `first` on, written to a file in
// `folder`, with the playing time the timeline gives it.
void AddClockedItem(ShowState& show, const std::string& folder, const ClockedFrames& frames,
                    int first, int count);

// When each of the show's frames started on the laser's side, on the link's clock; none for a
// frame left out.
using FrameStarts = std::vector<std::optional<double>>;

// An output on a fake link, and how to read the starts off its fake.
struct ClockedRig {
  std::shared_ptr<void> fake;
  std::unique_ptr<FrameOutput> output;
  double* now = nullptr;
  std::function<FrameStarts(int frames)> starts;
  // How far ahead of the beam the DAC holds points: those it holds when the show's clock comes
  // to stand play on, early by up to that much.
  double buffered = 0;
};

struct ClockedKind {
  const char* name;
  ClockedRig (*make)();
};
// IDN (frames as the receiver got them), Helios (as the DAC started them, at the end of the
// scan in progress) and Ether Dream (as the DAC played their first points).
const std::vector<ClockedKind>& ClockedKinds();

// Plays `show` to the rig's output through the walk, each pass on a show clock that reads
// `showAt` of the link's seconds since it started; gives the last such clock. What the walk
// warns of goes to `warnings`, when given.
std::unique_ptr<FakeShowClock> PlayOnShowClock(const ShowState& show, ClockedRig& rig,
                                               const std::function<double(double)>& showAt,
                                               std::vector<std::string>* warnings = nullptr);

}  // namespace vmb::test
