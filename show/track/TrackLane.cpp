/*
 * Turns the playing times of a show's entries into what a lane under the timeline draws. SlotTimes
 * with SlotSegments, or OverviewSegments alone for the whole show, pair pixel columns with
 * stretches of the track. DrawLane and HeadColumn then read such segments, and both place times
 * through ColumnOf, so a beat and the play head at the same second fall on the same column. The
 * functions keep no state between calls.
 */
#include "show/track/TrackLane.h"

#include <algorithm>
#include <cmath>

namespace vmb {
namespace {

// The waveform's buckets [first, last) that the track's seconds [from, to) cover: at least
// one, so that a column narrower than a bucket still shows it. A column edge that the
// arithmetic puts a hair past a bucket's edge stays on it.
std::pair<std::size_t, std::size_t> BucketsOf(const Waveform& waveform, double from, double to) {
  // At 48000 Hz with 240 frames a bucket this is 200, so the seconds [0.5, 0.51) cover the buckets
  // [100, 102).
  const double perSecond = double(waveform.sampleRate) / double(waveform.framesPerBucket);
  constexpr double kHair = 1e-9;
  const auto first = std::size_t(std::max(0.0, std::floor(from * perSecond + kHair)));
  const auto last = std::size_t(std::max(0.0, std::ceil(to * perSecond - kHair)));
  return {first, std::max(first + 1, last)};
}

// Row 0 is the top: at height 21 a sample of 1 gives row 0, 0 gives row 10 and -1 gives row 20.
// Samples beyond full scale are held to the edge rows.
int Row(float sample, int height) {
  const double middle = double(height - 1) / 2;
  return std::clamp(int(std::lround(middle - double(std::clamp(sample, -1.0f, 1.0f)) * middle)), 0,
                    height - 1);
}

// Needs a segment with at least one column and some time, which DrawLane checks before the call.
void DrawWave(const Waveform& waveform, const LaneSegment& segment, int height,
              LaneDrawing& drawing) {
  if (waveform.framesPerBucket < 1 || waveform.sampleRate < 1) return;
  const int columns = segment.right - segment.left;
  const double perColumn = (segment.to - segment.from) / columns;
  for (int c = 0; c < columns; ++c) {
    // Reckoned from the segment's start for each column, so that rounding errors do not add up
    // across a wide segment.
    const double from = segment.from + c * perColumn;
    auto [first, last] = BucketsOf(waveform, from, from + perColumn);
    // Later columns lie further on in the track, so none of them could show anything either.
    if (first >= waveform.peaks.size()) return;
    last = std::min(last, waveform.peaks.size());
    Peak peak = waveform.peaks[first];
    for (std::size_t b = first + 1; b < last; ++b) {
      peak.low = std::min(peak.low, waveform.peaks[b].low);
      peak.high = std::max(peak.high, waveform.peaks[b].high);
    }
    drawing.wave.push_back({segment.left + c, Row(peak.high, height), Row(peak.low, height)});
  }
}

// The column of a segment that holds the track's `seconds`, which lie in [from, to).
int ColumnOf(const LaneSegment& segment, double seconds) {
  // In columns [100, 150) showing seconds [10, 20), second 12.5 is a quarter of the way and gives
  // column 112. The minimum keeps a time just before the end from being rounded into the column
  // after the segment.
  const int columns = segment.right - segment.left;
  return segment.left +
         std::min(columns - 1, int(std::floor((seconds - segment.from) /
                                              (segment.to - segment.from) * columns)));
}

void DrawBeats(std::span<const double> beats, const LaneSegment& segment, LaneDrawing& drawing) {
  // The search needs the beats in rising order. A beat on the edge between two adjoining segments
  // belongs to the later one, so it is not drawn twice.
  for (auto beat = std::lower_bound(beats.begin(), beats.end(), segment.from);
       beat != beats.end() && *beat < segment.to; ++beat)
    drawing.beats.push_back(ColumnOf(segment, *beat));
}

}  // namespace

std::vector<SlotTime> SlotTimes(const ShowState& show, double offset) {
  std::vector<SlotTime> times;
  for (int k = 0; k < show.TimelineSlots; ++k) {
    const int entry = EntryInSlot(show, k);
    if (entry == 0) continue;
    const double from = offset + EntryStart(show, entry);
    times.push_back({k, from, from + double(show.ShowItems[std::size_t(entry)].Duration)});
  }
  return times;
}

std::vector<LaneSegment> SlotSegments(std::span<const SlotTime> times,
                                      std::span<const BarSpan> slotPixels) {
  std::vector<LaneSegment> segments;
  for (const SlotTime& time : times) {
    if (time.slot < 0 || std::size_t(time.slot) >= slotPixels.size()) continue;
    // Looked up by slot number, not by place in `times`, since SlotTimes leaves out slots without
    // an entry.
    const BarSpan pixels = slotPixels[std::size_t(time.slot)];
    segments.push_back({pixels.left, pixels.right, time.from, time.to});
  }
  return segments;
}

std::vector<LaneSegment> OverviewSegments(const ShowOverview& overview, double offset, int width) {
  std::vector<LaneSegment> segments;
  const std::vector<BarSpan> spans = OverviewSpans(overview, width);
  double from = offset;
  for (std::size_t n = 1; n <= spans.size(); ++n) {
    const BarSpan span = spans[n - 1];
    const double to = from + overview.durations[n - 1];
    segments.push_back({span.left, span.right, from, to});
    // Offset 2 with durations 4 and 6 gives [2, 6) and [6, 12). The time moves on even past a
    // block with no columns, so the blocks after it stay in step with the track.
    from = to;
  }
  return segments;
}

LaneDrawing DrawLane(const Waveform& waveform, std::span<const double> beats,
                     std::span<const LaneSegment> segments, int height) {
  LaneDrawing drawing;
  for (const LaneSegment& segment : segments) {
    if (segment.right <= segment.left) continue;
    drawing.entryStarts.push_back(segment.left);
    drawing.entryEnds.push_back(segment.right - 1);
    // The marks are already set by now, and the division by the segment's time in ColumnOf is kept
    // from a zero.
    if (!(segment.to > segment.from) || height < 1) continue;
    DrawWave(waveform, segment, height, drawing);
    DrawBeats(beats, segment, drawing);
  }
  return drawing;
}

// A segment with no columns is passed over, as ColumnOf would put the head left of it. Where
// segments overlap in time, the first one wins.
std::optional<int> HeadColumn(std::span<const LaneSegment> segments, double seconds) {
  for (const LaneSegment& segment : segments)
    if (segment.right > segment.left && segment.from <= seconds && seconds < segment.to)
      return ColumnOf(segment, seconds);
  return std::nullopt;
}

}  // namespace vmb
