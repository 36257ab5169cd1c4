#include "show/track/TrackLane.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "show/track/FitToBeat.h"
#include "show/track/MusicTrack.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

// A waveform of 100 buckets a second: bucket b swings from -b/100 to +b/100.
Waveform Ramp(int buckets) {
  Waveform waveform{1000, 10, {}};
  for (int b = 0; b < buckets; ++b) waveform.peaks.push_back({-float(b) / 100, float(b) / 100});
  return waveform;
}

ShowState ShowOf(std::initializer_list<float> durations) {
  ShowState show;
  for (const float duration : durations) AddShowItem(show, {9, 1, 1, 1, 1, 1, duration, "a.ild"});
  return show;
}

TEST(TrackLane, EachSlotSpansItsEntrysPlayingTimeInTheTrack) {
  ShowState show = ShowOf({0.5f, 0.25f, 1.0f});
  // The show starts 2 s into the track.
  EXPECT_EQ(SlotTimes(show, 2.0),
            (std::vector<SlotTime>{{0, 2.0, 2.5}, {1, 2.5, 2.75}, {2, 2.75, 3.75}}));
  // Scrolled on by one step (five entries), the strip shows none of them.
  show.TimelineValue = 1;
  EXPECT_TRUE(SlotTimes(show, 0).empty());
  show.TimelineValue = 0;
  const std::vector<BarSpan> pixels{{0, 40}, {50, 90}, {100, 140}, {150, 190}};
  EXPECT_EQ(
      SlotSegments(SlotTimes(show, 0), pixels),
      (std::vector<LaneSegment>{{0, 40, 0, 0.5}, {50, 90, 0.5, 0.75}, {100, 140, 0.75, 1.75}}));
}

TEST(TrackLane, DrawsEachColumnsPeakTheBeatsAndTheEntriesEnds) {
  const Waveform waveform = Ramp(100);  // one second
  // Ten columns over 0.5 s to 1.0 s: five buckets each, the column's widest its last.
  const LaneSegment segment{20, 30, 0.5, 1.0};
  const LaneDrawing drawing = DrawLane(waveform, std::vector<double>{0.4, 0.5, 0.75, 0.99, 1.0},
                                       std::span(&segment, 1), 201);
  ASSERT_EQ(drawing.wave.size(), 10u);
  // Rows run from 0 (+1) to 200 (-1) around the middle row 100.
  EXPECT_EQ(drawing.wave[0], (LaneColumn{20, 100 - 54, 100 + 54}));
  EXPECT_EQ(drawing.wave[9], (LaneColumn{29, 100 - 99, 100 + 99}));
  // The beats within [0.5, 1.0), at their columns.
  EXPECT_EQ(drawing.beats, (std::vector<int>{20, 25, 29}));
  EXPECT_EQ(drawing.entryStarts, std::vector<int>{20});
  EXPECT_EQ(drawing.entryEnds, std::vector<int>{29});
}

TEST(TrackLane, ShowsNothingPastTheTracksEndAndOnlyTheMarksOfAnEntryOfNoTime) {
  const Waveform waveform = Ramp(100);
  const std::vector<LaneSegment> segments{{0, 10, 0.9, 1.4}, {10, 20, 1.4, 1.4}};
  const LaneDrawing drawing = DrawLane(waveform, {}, segments, 21);
  // 0.9 s to 1.0 s is two columns of the ten; the rest lies past the end.
  EXPECT_EQ(drawing.wave.size(), 2u);
  EXPECT_EQ(drawing.entryStarts, (std::vector<int>{0, 10}));
  EXPECT_EQ(drawing.entryEnds, (std::vector<int>{9, 19}));
}

TEST(TrackLane, TheShowBarSpansEachEntrysBlock) {
  ShowState show = ShowOf({1.0f, 3.0f});
  const std::vector<LaneSegment> segments = OverviewSegments(OverviewOf(show), 0.5, 100);
  EXPECT_EQ(segments, (std::vector<LaneSegment>{{0, 25, 0.5, 1.5}, {25, 100, 1.5, 4.5}}));
}

TEST(TrackInTheShow, NamesItsAudioAbsolutelyAndIsSavedRelativeToTheProject) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "music");
  const std::string project = (dir / "show.lsp").string();
  const MusicTrack inShow = TrackInShow(project, {"music/intro.wav", 1500});
  EXPECT_EQ(inShow, (MusicTrack{(dir / "music" / "intro.wav").string(), 1500}));

  ASSERT_TRUE(SaveProjectTrack(project, inShow));
  const TrackReading read = ReadTrackFile(project);
  ASSERT_TRUE(read.track);
  EXPECT_EQ(*read.track, (MusicTrack{"music/intro.wav", 1500}));
  // Without a track the file goes.
  ASSERT_TRUE(SaveProjectTrack(project, std::nullopt));
  EXPECT_FALSE(std::filesystem::exists(TrackFilePath(project)));
  EXPECT_TRUE(SaveProjectTrack(project, std::nullopt));
}

TEST(FitToBeat, TheMarkedFramesOnePassIsReadAndTheMarkedDurationKept) {
  test::TempDir dir;
  // Two frames of 900 points: 0.2 s a pass at 9K.
  const std::string file =
      test::IldaBuilder().FrameOf(1, 900).FrameOf(1, 900).End().WriteTo(dir / "clip.ild");
  IndexedFile indexed = IndexFile(file, 9, 13);
  ASSERT_TRUE(indexed.status);
  const float marked = indexed.index.MarkedDuration;
  // 13 passes end at 2.6 s, nearer the beat at 2.8 than at 2.3: 14 passes.
  const std::vector<double> beats{1.8, 2.3, 2.8, 3.3};
  const Result<std::optional<int>> repeat =
      FitMarkedFramesToBeat(indexed.index, file, 9, 13, 0, beats);
  ASSERT_TRUE(repeat);
  EXPECT_EQ(*repeat, 14);
  EXPECT_EQ(indexed.index.MarkedDuration, marked);
}

}  // namespace
}  // namespace vmb
