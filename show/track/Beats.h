#pragma once

#include <optional>
#include <span>
#include <vector>

namespace vmb {

// What the beat tracker and the onset detector found in a track, in seconds from its start,
// each list rising, with the tracker's tempo in beats per minute (0 when it found none).
struct TrackedBeats {
  std::vector<double> beats;
  std::vector<double> onsets;
  double bpm = 0;
};

// A track's beats, in seconds from its start, and its tempo in beats per minute (0 when the
// track has too few beats to tell).
struct BeatGrid {
  double tempo = 0;
  std::vector<double> beats;
};

// The beat tracker keeps the beat but misses some and lands up to a tenth of a second off it,
// while the onset detector finds each struck note within a few milliseconds but knows no beat.
// So each tracked beat moves to the onset it belongs to (the nearest, within a third of a
// beat), a beat the tracker skipped is put back on its onset (or, where no note is struck, half
// way between its neighbours), the onsets that go on at the beat before the first and after
// the last tracked beat become beats too, and the tempo is fitted to all of them.
BeatGrid PlaceBeatsOnOnsets(const TrackedBeats& tracked);

// The time in the rising list `times` (beats or onsets) nearest to `time`, the earlier of two
// as near; none when the list is empty.
std::optional<double> NearestTime(std::span<const double> times, double time);

}  // namespace vmb
