#pragma once

#include <optional>
#include <span>
#include <vector>

#include "show/ShowList.h"
#include "show/Timeline.h"
#include "show/track/Waveform.h"

namespace vmb {

// A stretch of a lane under the timeline: the pixel columns [left, right) show the track's
// seconds [from, to), the playing time of one entry.
struct LaneSegment {
  int left = 0;
  int right = 0;
  double from = 0;
  double to = 0;
  bool operator==(const LaneSegment&) const = default;
};

// A column of the waveform: its pixel rows top to bottom, both drawn.
struct LaneColumn {
  int x = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const LaneColumn&) const = default;
};

// What a lane `height` pixels high draws: the waveform's columns, a tick at each beat, and a
// mark at the first and at the last column of each entry.
struct LaneDrawing {
  std::vector<LaneColumn> wave;
  std::vector<int> beats;
  std::vector<int> entryStarts;
  std::vector<int> entryEnds;
};

// Where in the track the entry of a slot plays: seconds [from, to).
struct SlotTime {
  int slot = 0;
  double from = 0;
  double to = 0;
  bool operator==(const SlotTime&) const = default;
};

// The playing times of the entries on view in the slots, the show starting `offset` seconds
// into the track.
std::vector<SlotTime> SlotTimes(const ShowState& show, double offset);
// The lane under the slots: each slot that shows an entry spans that entry's playing time;
// `slotPixels[k]` are slot k's columns.
std::vector<LaneSegment> SlotSegments(std::span<const SlotTime> times,
                                      std::span<const BarSpan> slotPixels);
// The whole-show bar: each entry's block spans its playing time.
std::vector<LaneSegment> OverviewSegments(const ShowOverview& overview, double offset, int width);

// Draws the segments of a track's waveform and beats (in seconds, rising). A column past the
// track's end shows nothing; a segment of no time shows only its marks.
LaneDrawing DrawLane(const Waveform& waveform, std::span<const double> beats,
                     std::span<const LaneSegment> segments, int height);

// The column at which the play head stands when the track plays at `seconds`: in the segment
// whose time holds them; none when no segment does (the time is not on view).
std::optional<int> HeadColumn(std::span<const LaneSegment> segments, double seconds);

}  // namespace vmb
