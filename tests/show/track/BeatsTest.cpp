#include "show/track/Beats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "show/track/aubio/AubioBeats.h"
#include "support/AudioFiles.h"
#include "support/FakeAudio.h"
#include "support/Fakes.h"

namespace vmb {
namespace {

// Each beat of `placed` is within `tolerance` of the one of `expected` at its place.
void ExpectBeats(const std::vector<double>& placed, const std::vector<double>& expected,
                 double tolerance = 1e-9) {
  ASSERT_EQ(placed.size(), expected.size()) << testing::PrintToString(placed);
  for (std::size_t i = 0; i < placed.size(); ++i)
    EXPECT_NEAR(placed[i], expected[i], tolerance) << "beat " << i;
}

TEST(BeatPlacement, MovesEachTrackedBeatOntoItsOnset) {
  // Onsets every half second (120 BPM), with an off-beat note between two; the tracker lands
  // up to 0.1 s off and at 122 BPM.
  TrackedBeats tracked;
  tracked.onsets = {0.5, 1.0, 1.5, 1.75, 2.0, 2.5, 3.0};
  tracked.beats = {1.08, 1.42, 2.1, 2.45};
  tracked.bpm = 122;
  const BeatGrid grid = PlaceBeatsOnOnsets(tracked);
  // The tracked ones on their onsets, and the onsets at the beat before and after them.
  ExpectBeats(grid.beats, {0.5, 1.0, 1.5, 2.0, 2.5, 3.0});
  EXPECT_NEAR(grid.tempo, 120, 1e-9);
}

TEST(BeatPlacement, PutsBackTheBeatsTheTrackerSkipped) {
  TrackedBeats tracked;
  // A kick every 0.6 s (100 BPM) from 0.3 s on, but none at 2.7 s (a break).
  tracked.onsets = {0.3, 0.9, 1.5, 2.1, 3.3, 3.9};
  tracked.beats = {0.31, 2.12, 3.9};  // two skipped, then three (one of them over the break)
  tracked.bpm = 97;
  const BeatGrid grid = PlaceBeatsOnOnsets(tracked);
  ExpectBeats(grid.beats, {0.3, 0.9, 1.5, 2.1, 2.7, 3.3, 3.9});
  EXPECT_NEAR(grid.tempo, 100, 1e-9);
}

TEST(BeatPlacement, KeepsABeatThatNoNoteIsNear) {
  TrackedBeats tracked;
  tracked.onsets = {1.0, 3.0};
  tracked.beats = {1.02, 1.5, 2.0, 2.5, 2.97};
  tracked.bpm = 120;
  ExpectBeats(PlaceBeatsOnOnsets(tracked).beats, {1.0, 1.5, 2.0, 2.5, 3.0});
  // Two tracked beats on one onset are one beat.
  tracked.onsets = {1.0, 1.5};
  tracked.beats = {1.4, 1.6};
  ExpectBeats(PlaceBeatsOnOnsets(tracked).beats, {1.0, 1.5});
}

TEST(BeatPlacement, WithoutBeatsGivesTheTrackersTempoAndNothingElse) {
  TrackedBeats tracked;
  tracked.onsets = {0.5, 1.0};
  tracked.bpm = 90;
  const BeatGrid grid = PlaceBeatsOnOnsets(tracked);
  EXPECT_TRUE(grid.beats.empty());
  EXPECT_EQ(grid.tempo, 90);
  EXPECT_TRUE(PlaceBeatsOnOnsets({}).beats.empty());
}

TEST(NearestTime, IsTheNearestOfARisingListAndOfTwoAsNearTheEarlier) {
  const std::vector<double> times = {1.0, 1.5, 3.0};
  struct Case {
    double time, nearest;
  };
  for (const Case& c : {Case{0.2, 1.0}, Case{1.0, 1.0}, Case{1.2, 1.0}, Case{1.25, 1.0},
                        Case{1.3, 1.5}, Case{2.5, 3.0}, Case{2.25, 1.5}, Case{9.0, 3.0}}) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(NearestTime(times, c.time), c.nearest);
  }
  EXPECT_EQ(NearestTime({}, 1.0), std::nullopt);
}

TEST(BeatDetection, RunsOverAnAudioSourceReportingHowFarItIsAndStopsWhenAsked) {
  const int rate = 22050;
  const std::vector<float> kick = test::KickTrack(120, 10, rate, 0.5);
  test::MemoryAudioSource source(rate, 1, kick);
  std::vector<std::int64_t> reported;
  const Result<BeatGrid> grid = DetectBeats(source, [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, std::int64_t(kick.size()));
    EXPECT_LE(done, total);
    reported.push_back(done);
    return true;
  });
  ASSERT_TRUE(grid) << grid.message();
  EXPECT_NEAR(grid->tempo, 120, 1);
  EXPECT_GE(grid->beats.size(), 15u);
  ASSERT_GE(reported.size(), 2u);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), std::int64_t(kick.size()));

  test::MemoryAudioSource again(rate, 1, kick);
  const Result<BeatGrid> stopped =
      DetectBeats(again, [](std::int64_t, std::int64_t) { return false; });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.failure().kind, Failure::Kind::Notice);
  EXPECT_EQ(stopped.message(), kBeatDetectionStoppedMessage);
  test::MemoryAudioSource noRate(0, 1, kick);
  EXPECT_FALSE(DetectBeats(noRate, nullptr));
  test::MemoryAudioSource damaged(rate, 1, kick);
  damaged.failAfter = kick.size() / 2;
  EXPECT_EQ(test::MessageOf(DetectBeats(damaged, nullptr)), "damaged in the middle");
}

TEST(BeatDetection, FindsTheSameBeatsHoweverTheDecoderHandsOutTheTrack) {
  // The detectors' hops run on across the decoder's reads, whatever their length, and a
  // stereo track of the same sound on both channels mixes down to the mono one.
  const int rate = 22050;
  const std::vector<float> kick = test::KickTrack(97, 12, rate, 0.3);
  test::MemoryAudioSource whole(rate, 1, kick);
  const Result<BeatGrid> expected = DetectBeats(whole, nullptr);
  ASSERT_TRUE(expected) << expected.message();
  ASSERT_GE(expected->beats.size(), 15u);
  std::vector<float> stereo;
  for (const float s : kick) stereo.insert(stereo.end(), {s, s});
  struct Case {
    const char* name;
    int channels;
    std::size_t chunk;
  };
  for (const Case& c : {Case{"reads of 1000 frames", 1, 1000}, Case{"reads of 257 frames", 1, 257},
                        Case{"stereo", 2, std::numeric_limits<std::size_t>::max()}}) {
    SCOPED_TRACE(c.name);
    test::MemoryAudioSource source(rate, c.channels, c.channels == 1 ? kick : stereo);
    source.chunk = c.chunk;
    const Result<BeatGrid> grid = DetectBeats(source, nullptr);
    ASSERT_TRUE(grid) << grid.message();
    EXPECT_EQ(grid->beats, expected->beats);
    EXPECT_EQ(grid->tempo, expected->tempo);
  }
}

}  // namespace
}  // namespace vmb
