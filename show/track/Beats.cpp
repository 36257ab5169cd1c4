#include "show/track/Beats.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vmb {
namespace {

// A beat moves to an onset at most this part of a beat away.
constexpr double kOnsetReach = 1.0 / 3;

// The beat's length in seconds: from the tracker's tempo, or from its beats' middle interval.
std::optional<double> RoughPeriod(const TrackedBeats& tracked) {
  if (tracked.bpm > 0) return 60.0 / tracked.bpm;
  if (tracked.beats.size() < 2) return std::nullopt;
  std::vector<double> intervals;
  for (std::size_t i = 1; i < tracked.beats.size(); ++i)
    intervals.push_back(tracked.beats[i] - tracked.beats[i - 1]);
  std::nth_element(intervals.begin(), intervals.begin() + std::ptrdiff_t(intervals.size() / 2),
                   intervals.end());
  const double middle = intervals[intervals.size() / 2];
  return middle > 0 ? std::optional(middle) : std::nullopt;
}

// The onset nearest to `time` within `reach`, if any.
std::optional<double> NearestOnset(const std::vector<double>& onsets, double time, double reach) {
  const std::optional<double> best = NearestTime(onsets, time);
  if (best && std::fabs(*best - time) <= reach) return best;
  return std::nullopt;
}

// Each tracked beat on its onset; two beats that land on one onset are one beat.
std::vector<double> SnapBeats(const TrackedBeats& tracked, double period) {
  std::vector<double> beats;
  for (const double beat : tracked.beats) {
    const double placed = NearestOnset(tracked.onsets, beat, period * kOnsetReach).value_or(beat);
    if (beats.empty() || placed - beats.back() > period / 2) beats.push_back(placed);
  }
  return beats;
}

// Puts back the beats the tracker skipped between two of its beats.
std::vector<double> FillGaps(const std::vector<double>& beats, const std::vector<double>& onsets,
                             double period) {
  std::vector<double> filled;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    if (i > 0) {
      const double gap = beats[i] - beats[i - 1];
      const auto missing = std::lround(gap / period) - 1;
      for (long j = 1; j <= missing; ++j) {
        const double expected = beats[i - 1] + gap * double(j) / double(missing + 1);
        filled.push_back(NearestOnset(onsets, expected, period * kOnsetReach).value_or(expected));
      }
    }
    filled.push_back(beats[i]);
  }
  return filled;
}

// The onsets that go on at the beat from `from` in steps of `step` (a period back or forth),
// as long as each step finds one.
std::vector<double> OnsetsAtTheBeat(const std::vector<double>& onsets, double from, double step) {
  std::vector<double> found;
  const double reach = std::fabs(step) * kOnsetReach;
  for (double at = from + step;; at += step) {
    const std::optional<double> onset = NearestOnset(onsets, at, reach);
    if (!onset || *onset < 0) break;
    found.push_back(*onset);
    at = *onset;
  }
  return found;
}

// The tempo of the least-squares line through the beats against their numbers.
double FittedTempo(const std::vector<double>& beats) {
  const auto n = double(beats.size());
  double sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
  for (std::size_t i = 0; i < beats.size(); ++i) {
    const auto x = double(i);
    sumX += x;
    sumY += beats[i];
    sumXX += x * x;
    sumXY += x * beats[i];
  }
  const double slope = (n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX);
  return slope > 0 ? 60.0 / slope : 0;
}

}  // namespace

std::optional<double> NearestTime(std::span<const double> times, double time) {
  if (times.empty()) return std::nullopt;
  const auto after = std::lower_bound(times.begin(), times.end(), time);
  if (after == times.end()) return times.back();
  if (after == times.begin()) return *after;
  return time - *(after - 1) <= *after - time ? *(after - 1) : *after;
}

BeatGrid PlaceBeatsOnOnsets(const TrackedBeats& tracked) {
  const std::optional<double> period = RoughPeriod(tracked);
  if (!period || tracked.beats.empty()) return {tracked.bpm, tracked.beats};
  std::vector<double> beats = FillGaps(SnapBeats(tracked, *period), tracked.onsets, *period);
  std::vector<double> before = OnsetsAtTheBeat(tracked.onsets, beats.front(), -*period);
  const std::vector<double> after = OnsetsAtTheBeat(tracked.onsets, beats.back(), *period);
  std::reverse(before.begin(), before.end());
  beats.insert(beats.begin(), before.begin(), before.end());
  beats.insert(beats.end(), after.begin(), after.end());
  BeatGrid grid;
  grid.tempo = beats.size() >= 2 ? FittedTempo(beats) : tracked.bpm;
  grid.beats = std::move(beats);
  return grid;
}

}  // namespace vmb
