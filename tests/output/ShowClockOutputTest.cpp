// Each network and USB output played through the walk of the show on a show clock of its own:
// one that runs ahead, one that runs behind and one that stands for a while, as a music track's
// played position may. Every frame starts within one frame's time of its due time on that
// clock, the time the timeline gives it. On the fake links, whose clocks move only while the
// output waits; the show clock is reckoned from the link's. The parallel-port boards' part, the
// pacing that follows the show's clock, is in PointPacingTest.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/OutputEngine.h"
#include "output/idn/IdnPackets.h"
#include "support/ClockedShow.h"
#include "support/EtherDreamTestDac.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace vmb {
namespace {

using test::ClockedFrames;
using test::ClockedKinds;
using test::ClockedRig;
using test::FakeShowClock;
using test::FrameStarts;

struct ClockCase {
  const char* name;
  std::function<double(double)> showAt;
  bool stands = false;
};
const ClockCase kClocks[] = {
    {"a clock 1 % ahead", [](double t) { return 1.01 * t; }},
    {"a clock 1 % behind", [](double t) { return 0.99 * t; }},
    {"a clock that stands 300 ms, then goes on",
     [](double t) { return t < 2     ? t
                           : t < 2.3 ? 2.0
                                     : t - 0.3; }, true},
};

// Frames of 100 points at 10,000 a second, each shown twice: 20 ms a frame.
const ClockedFrames kFrames;

TEST(ShowClockOutput, EveryFrameStartsWithinOneFramesTimeOfItsDueTimeOnTheShowsClock) {
  constexpr int kCount = 500;  // 10 s: the clocks move 100 ms and 300 ms from the link's
  test::TempDir dir;
  ShowState show;
  test::AddClockedItem(show, dir.path().string(), kFrames, 0, kCount);
  for (const test::ClockedKind& kind : ClockedKinds()) {
    for (const ClockCase& clock : kClocks) {
      SCOPED_TRACE(std::string(kind.name) + " on " + clock.name);
      ClockedRig rig = kind.make();
      const std::unique_ptr<FakeShowClock> played = PlayOnShowClock(show, rig, clock.showAt);
      ASSERT_TRUE(played);
      const FrameStarts starts = rig.starts(kCount);
      // Points the DAC already holds when the clock comes to stand play on.
      const double mostEarly = kFrames.Seconds() + (clock.stands ? rig.buffered : 0);
      int shown = 0;
      for (int k = 0; k < kCount; ++k) {
        if (!starts[std::size_t(k)]) continue;
        ++shown;
        const double late = played->At(*starts[std::size_t(k)]) - k * kFrames.Seconds();
        ASSERT_LE(late, kFrames.Seconds()) << "frame " << k;
        ASSERT_GE(late, -mostEarly) << "frame " << k;
      }
      // Frames are left out only where the clock ran ahead of what the laser could show.
      EXPECT_GE(shown, kCount - 5);
      EXPECT_TRUE(starts.back().has_value());
    }
  }
}

// An item whose file is gone keeps its time: the items after it start where the timeline puts
// them, so that the show stays with its music.
TEST(ShowClockOutput, AnItemThatCannotBePlayedKeepsItsTimeInAShowSetToMusicOnly) {
  constexpr int kCount = 20;
  constexpr float kGoneSeconds = 1.5f;
  test::TempDir dir;
  ShowState show;
  test::AddClockedItem(show, dir.path().string(), kFrames, 0, kCount);
  AddShowItem(show, {10, 2, 1, 1, 1, 0, kGoneSeconds, (dir / "gone.ild").string()});
  test::AddClockedItem(show, dir.path().string(), kFrames, kCount, kCount);
  struct Case {
    const char* name;
    std::optional<MusicTrack> track;
    double gap;  // where the item after the gone one starts, beyond the first item's end
  };
  for (const Case& c : {Case{"set to music", MusicTrack{"music.wav", 0}, kGoneSeconds},
                        Case{"without music", std::nullopt, 0.0}}) {
    show.Track = c.track;
    for (const test::ClockedKind& kind : ClockedKinds()) {
      SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
      ClockedRig rig = kind.make();
      const std::unique_ptr<FakeShowClock> played =
          PlayOnShowClock(show, rig, [](double t) { return t; });
      ASSERT_TRUE(played);
      const FrameStarts starts = rig.starts(2 * kCount);
      ASSERT_TRUE(starts[kCount].has_value());
      EXPECT_NEAR(played->At(*starts[kCount]), kCount * kFrames.Seconds() + c.gap,
                  kFrames.Seconds());
    }
  }
}

// A frame that the output cannot play (one scan of 20 s, longer than an IDN frame lasts) ends
// its item with a note; without music the next item follows at once, so the frame's time is
// not held for it.
TEST(ShowClockOutput, AFrameTheOutputCannotPlayTakesNoTimeWithoutMusic) {
  constexpr int kCount = 20;
  test::TempDir dir;
  ShowState show;
  test::AddClockedItem(show, dir.path().string(), kFrames, 0, kCount);
  test::IldaBuilder tooLong;
  tooLong.FrameOf(1, 20000);
  AddShowItem(show, {1, 1, 1, 1, 1, 0, 20.0f, tooLong.End().WriteTo((dir / "long.ild").string())});
  test::AddClockedItem(show, dir.path().string(), kFrames, kCount, kCount);
  ClockedRig rig = ClockedKinds().front().make();  // IDN
  const std::unique_ptr<FakeShowClock> played =
      PlayOnShowClock(show, rig, [](double t) { return t; });
  ASSERT_TRUE(played);
  const FrameStarts starts = rig.starts(2 * kCount);
  ASSERT_TRUE(starts[kCount].has_value());
  EXPECT_NEAR(played->At(*starts[kCount]), kCount * kFrames.Seconds(), kFrames.Seconds());
}

// While the show's clock stands, each kind of output goes on showing a frame (the receiver and
// the Helios DAC scan their last frame again, the Ether Dream is handed it again once its buffer
// has played out): a frame of one lit spot shown on so for longer than 5 ms holds the beam there
// and is noted, though its own ten repeats take 2 ms. A clock that runs leaves nothing to note.
TEST(ShowClockOutput, AFrameOfOneLitSpotShownOnWhileTheClockStandsIsNoted) {
  constexpr int kCount = 1000;
  test::TempDir dir;
  test::IldaBuilder file;
  for (int k = 0; k < kCount; ++k) {
    const test::TestPoint spot{std::int16_t(-30000 + 50 * k), std::int16_t(1000), 0, 1};
    file.Frame(1, {spot, spot});
  }
  ShowState show;
  // Ten repeats of two points at 10,000 a second: 2 ms a frame, 2 s the show.
  AddShowItem(show, {10, 10, 1, kCount, 1, 0, 2.0f, file.End().WriteTo(dir / "spots.ild")});
  show.Track = MusicTrack{"music.wav", 0};
  const std::string noted = "Item 1, frame ";
  const std::string still = " holds a lit point still for ";
  for (const test::ClockedKind& kind : ClockedKinds()) {
    for (const bool stands : {true, false}) {
      SCOPED_TRACE(std::string(kind.name) + (stands ? ", the clock standing" : ", running"));
      ClockedRig rig = kind.make();
      std::vector<std::string> warnings;
      const auto standing = [](double t) { return t < 1 ? t : t < 1.3 ? 1.0 : t - 0.3; };
      const auto running = [](double t) { return t; };
      ASSERT_TRUE(PlayOnShowClock(
          show, rig,
          stands ? std::function<double(double)>(standing) : std::function<double(double)>(running),
          &warnings));
      ASSERT_EQ(warnings.size(), stands ? 1u : 0u);
      if (stands) {
        EXPECT_EQ(warnings[0].substr(0, noted.size()), noted);
        EXPECT_NE(warnings[0].find(still), std::string::npos) << warnings[0];
      }
    }
  }
}

// "Loop output" ticked for `passes` passes.
class LoopingView : public test::QuietOutputView {
 public:
  explicit LoopingView(int passes) : passes_(passes) {}
  void SetItem(int pass, int, int) override { pass_ = pass; }
  bool LoopTicked() const override { return pass_ < passes_; }

 private:
  int passes_;
  int pass_ = 0;
};

// Looped without music, the Ether Dream's next pass starts once the points it holds of the pass
// before have played: no frame of the second pass is left out for them.
TEST(ShowClockOutput, AnEtherDreamLoopedWithoutMusicPlaysEveryFrameOfEachPass) {
  constexpr int kCount = 50;  // 1 s a pass
  test::TempDir dir;
  ShowState show;
  test::AddClockedItem(show, dir.path().string(), kFrames, 0, kCount);
  ClockedRig rig = ClockedKinds()[2].make();
  ASSERT_STREQ(ClockedKinds()[2].name, "Ether Dream");
  auto& fake = *static_cast<test::FakeEtherDreamLink*>(rig.fake.get());
  OutputState state;
  LoopingView view(2);
  test::ScriptedEventPump pump;
  ASSERT_TRUE(OutputShowTo({show, nullptr, state, view, pump, {}}, *rig.output));
  fake.dac.PlayUntil(fake.now);
  std::map<std::pair<int, int>, int> frameAt;
  for (int k = 0; k < kCount; ++k) {
    const idn::Sample mark = idn::SampleOf(test::ClockMark(k), {});
    frameAt[{mark.x, mark.y}] = k;
  }
  std::vector<int> seen(kCount);
  for (const test::EtherDreamPointSeen& point : fake.dac.played)
    if (const auto found = frameAt.find({point.x, point.y}); found != frameAt.end())
      ++seen[std::size_t(found->second)];
  // Each frame twice a pass; the last points of the show may go with the stream's end.
  for (int k = 0; k + 15 < kCount; ++k) EXPECT_EQ(seen[std::size_t(k)], 4) << "frame " << k;
}

}  // namespace
}  // namespace vmb
