#include <gtest/gtest.h>

#include <filesystem>

#include "app/Browser.h"
#include "show/FrameIndex.h"
#include "show/Preview.h"
#include "show/track/TrackClock.h"
#include "support/FakePlayback.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using Strings = std::vector<std::string>;

TEST(PreviewTimerInterval, IsAThousandOverTheRateWithHalvesToEven) {
  struct Case {
    int rate;
    int interval;
  };
  for (const Case& c : {Case{16, 62}, Case{6, 167}, Case{20, 50}, Case{10, 100}, Case{5, 200},
                        Case{7, 143}, Case{0, 100}, Case{4, 100}, Case{21, 100}, Case{255, 100}}) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(PreviewTimerInterval(std::uint8_t(c.rate)), c.interval);
  }
}

// The preview panel, the event pump and a browser over a temporary directory. The pump stands
// in for the timer: every wait for events brings one tick unless a test says otherwise.
class PreviewTest : public testing::Test {
 protected:
  PreviewTest() {
    state.Preview.PreviewRate = 10;
    pump.onWait = [this] { TimerTick(state.Preview); };
    // A loop that never ends would hang the test; this ends it and fails the test instead.
    pump.At(5000, [this] {
      ADD_FAILURE() << "the preview did not end";
      state.Preview.StopRequested = true;
      state.WindowClosed = true;
    });
  }

  // Lists the directory and selects the file in `slot` as a click would.
  void Select(int slot) {
    ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
    ClickThumbnail(state, slot, view, messages);
    view.framesShown.clear();
    view.pointsShown.clear();
    view.previewClears = 0;
  }

  std::string Write(const IldaBuilder& file, const std::string& name) {
    return file.WriteTo(dir / name);
  }

  void ExpectIdle() {
    EXPECT_TRUE(view.playEnabled);
    EXPECT_FALSE(view.stopEnabled);
    EXPECT_FALSE(view.timerActive);
    EXPECT_FALSE(state.Preview.FilePlaying);
    EXPECT_EQ(state.Preview.Running, PreviewKind::None);
  }

  test::TempDir dir;
  AppState state;
  test::FakePlayback view;
  test::ScriptedEventPump pump;
  test::RecordingMessages messages;
};

IldaBuilder Frames(std::initializer_list<int> points, std::uint8_t format = 0) {
  IldaBuilder file;
  for (int n : points) file.FrameOf(format, n);
  return file;
}

TEST_F(PreviewTest, PlayWithoutAChosenFileDoesNothing) {
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.timerStarts, 0);
  EXPECT_FALSE(view.playEnabled);
  EXPECT_FALSE(view.stopEnabled);
  EXPECT_EQ(pump.calls, 0);
}

TEST_F(PreviewTest, PlayOnAFileThePreviewCannotPlayTellsWhyAndStaysStopped) {
  struct Case {
    const char* what;
    IldaBuilder file;
    bool deleted;  // after it was chosen
    std::string says;
  };
  const std::vector<Case> cases = {
      {"deleted after it was chosen", Frames({2, 3}).End(), true,
       "File open error. Cannot open " + (dir / "a.ild").string() + ": No such file or directory"},
      {"true colour", Frames({2, 3}, 5).End(), false, "File open error. Bad Format Code: 0 0 0 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.file, "a.ild");
    Select(0);
    if (c.deleted) std::filesystem::remove(dir / "a.ild");
    messages.shown.clear();
    view.timerStarts = 0;
    ClickPlay(PreviewSourcesOf(state), view, pump, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, c.says);
    EXPECT_EQ(messages.shown[0].title, "Error");
    EXPECT_EQ(view.timerStarts, 0);
    EXPECT_EQ(pump.calls, 0);
    EXPECT_TRUE(view.framesShown.empty());
    ExpectIdle();
  }
}

TEST_F(PreviewTest, PlaysEachFrameOnceAndReturnsToIdle) {
  Write(Frames({2, 3, 4}).End(), "a.ild");
  Select(0);
  state.Preview.StopRequested = true;  // left from the click; Play withdraws it
  pump.At(1, [this] {
    EXPECT_FALSE(view.playEnabled);
    EXPECT_TRUE(view.stopEnabled);
    EXPECT_TRUE(view.timerActive);
    EXPECT_TRUE(state.Preview.FilePlaying);
  });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 3", "Frame 2/ 3", "Frame 3/ 3"}));
  EXPECT_EQ(view.pointsShown, (Strings{"Points 2", "Points 3", "Points 4"}));
  EXPECT_EQ(view.previewClears, 3);
  EXPECT_EQ(view.canvas.lines.size(), 4u);  // the last frame stays in the box
  EXPECT_EQ(view.interval, 100);
  EXPECT_EQ(pump.waits, 0);  // without "Use delay" nothing waits for the timer
  EXPECT_EQ(pump.calls, 3);
  ExpectIdle();
}

TEST_F(PreviewTest, TheFirstHeadersTotalDecidesHowManyFramesAPassPlays) {
  struct Case {
    const char* name;
    IldaBuilder file;
    bool loop;
    int stopAtCall;
    Strings frames;
  };
  const std::vector<Case> cases = {
      {"more frames announced than present: the end section ends the pass",
       Frames({1, 1}).Total(5).End(),
       false,
       0,
       {"Frame 1/ 5", "Frame 2/ 5"}},
      {"looping starts again from frame 1 after the end section",
       Frames({1, 1}).Total(5).End(),
       true,
       5,
       {"Frame 1/ 5", "Frame 2/ 5", "Frame 1/ 5", "Frame 2/ 5", "Frame 1/ 5"}},
      {"fewer frames announced than present",
       Frames({1, 1, 1, 1}).Total(2).End(),
       false,
       0,
       {"Frame 1/ 2", "Frame 2/ 2"}},
      {"an unsupported section ends the preview even when looping",
       Frames({3}).Header(2, 0).Total(4),
       true,
       0,
       {"Frame 1/ 4"}},
      {"a true-colour section too",
       Frames({3, 3}).Header(4, 2).Total(4),
       true,
       0,
       {"Frame 1/ 4", "Frame 2/ 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = AppState{};
    state.Preview.PreviewRate = 10;
    view = test::FakePlayback{};
    view.loop = c.loop;
    pump.calls = 0;
    pump.actions.erase(pump.actions.begin(), pump.actions.lower_bound(4999));
    if (c.stopAtCall > 0) pump.At(c.stopAtCall, [this] { ClickStop(state.Preview); });
    Write(c.file, "a.ild");
    Select(0);
    ClickPlay(PreviewSourcesOf(state), view, pump, messages);
    EXPECT_EQ(view.framesShown, c.frames);
    ExpectIdle();
  }
}

TEST_F(PreviewTest, APassWithoutFramesWaitsForTicksWhileLoopingUntilStop) {
  struct Case {
    const char* name;
    IldaBuilder file;
  };
  const std::vector<Case> cases = {{"total of 0", Frames({3, 3}).Total(0).End()},
                                   {"first section empty", IldaBuilder().End().Total(3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file, "a.ild");
    Select(0);
    view.loop = false;
    pump.calls = pump.waits = 0;
    ClickPlay(PreviewSourcesOf(state), view, pump, messages);
    EXPECT_EQ(pump.calls, 0);  // ends at once
    EXPECT_TRUE(view.framesShown.empty());
    ExpectIdle();

    view.loop = true;
    pump.At(6, [this] { ClickStop(state.Preview); });
    ClickPlay(PreviewSourcesOf(state), view, pump, messages);
    EXPECT_TRUE(view.framesShown.empty());
    EXPECT_EQ(view.previewClears, 0);
    // Each empty pass waited for a tick in the event loop instead of spinning.
    EXPECT_EQ(pump.calls, 6);
    EXPECT_EQ(pump.waits, 3);
    ExpectIdle();
    pump.actions.erase(6);
  }
}

TEST_F(PreviewTest, AnEmptyLoopingPassTakesAnotherThumbnail) {
  Write(IldaBuilder().End().Total(3), "a.ild");
  Write(Frames({2, 2}).End(), "b.ild");
  Select(0);
  view.loop = true;
  pump.At(4, [this] { ClickThumbnail(state, 1, view, messages); });
  pump.At(8, [this] { ClickStop(state.Preview); });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  // The click shows b.ild's first frame; the preview then plays it, looping, until Stop.
  EXPECT_EQ(view.framesShown,
            (Strings{"Frame 1/ 2", "Frame 1/ 2", "Frame 2/ 2", "Frame 1/ 2", "Frame 2/ 2"}));
  ExpectIdle();
}

TEST_F(PreviewTest, UseDelayHoldsEachFrameUntilTheNextTick) {
  Write(Frames({1, 1, 1, 1}).End(), "a.ild");
  Select(0);
  view.delay = true;
  std::vector<std::size_t> framesAtWait;
  int waits = 0;
  pump.onWait = [&] {
    framesAtWait.push_back(view.framesShown.size());
    if (++waits % 2 == 0) TimerTick(state.Preview);  // a tick at every second wait
  };
  // Unticking "Use delay" after the second frame lets the rest run without waiting.
  pump.At(6, [this] { view.delay = false; });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown.size(), 4u);
  EXPECT_EQ(framesAtWait, (std::vector<std::size_t>{1, 1, 2, 2}));
  EXPECT_EQ(pump.calls, 8);
  ExpectIdle();
}

TEST_F(PreviewTest, StopDuringTheWaitEndsTheFilePreviewAfterThatWait) {
  Write(Frames({1, 1, 1}).End(), "a.ild");
  Select(0);
  view.delay = true;
  view.loop = true;
  pump.onWait = [] {};  // no tick comes: only Stop ends the wait
  pump.At(3, [this] { ClickStop(state.Preview); });
  pump.At(1, [this] { TimerTick(state.Preview); });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 3", "Frame 2/ 3"}));
  EXPECT_EQ(pump.calls, 4);
  ExpectIdle();
}

TEST_F(PreviewTest, AnotherThumbnailSwitchesTheRunningFilePreview) {
  Write(Frames({1, 1, 1}).End(), "a.ild");
  Write(Frames({2, 2}, 1).End(), "b.ild");
  Select(0);
  pump.At(2, [this] { ClickThumbnail(state, 1, view, messages); });
  pump.At(3, [this] {
    EXPECT_FALSE(view.playEnabled);
    EXPECT_TRUE(state.Preview.FilePlaying);
    EXPECT_FALSE(state.Preview.FileSwitchPending);
  });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  // The click shows b.ild's first frame, then the preview goes on with b.ild from frame 1.
  EXPECT_EQ(view.framesShown,
            (Strings{"Frame 1/ 3", "Frame 2/ 3", "Frame 1/ 2", "Frame 1/ 2", "Frame 2/ 2"}));
  EXPECT_EQ(view.pointsShown,
            (Strings{"Points 1", "Points 1", "Points 2", "Points 2", "Points 2"}));
  EXPECT_EQ(view.caption, "Preview: b.ild");
  ExpectIdle();
}

TEST_F(PreviewTest, AnEmptyThumbnailStopsTheFilePreview) {
  Write(Frames({1, 1, 1}).End(), "a.ild");
  Select(0);
  view.loop = true;
  pump.At(1, [this] { ClickThumbnail(state, 7, view, messages); });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 3"}));
  EXPECT_TRUE(state.Preview.StopRequested);
  ExpectIdle();
}

class ShowPreviewTest : public PreviewTest {
 protected:
  // Four 3D frames of 1, 2, 3 and 4 points; their headers lie at 1, 41, 89 and 145.
  ShowPreviewTest() { show = Write(Frames({1, 2, 3, 4}).End(), "show.ild"); }

  void Add(std::int32_t first, std::int32_t last, std::int32_t offset, std::uint8_t repeat,
           const std::string& path) {
    AddShowItem(state.Show, {9, repeat, first, last, offset, offset, 1.0f, path});
  }

  std::string show;
};

TEST_F(ShowPreviewTest, PlaysTheMarkedFramesOfEachItemWithTheirRepeats) {
  Add(2, 3, 41, 2, show);
  Add(4, 4, 145, 3, show);  // first and last frame the same: one frame, three times
  // The number of items is fixed when the preview starts.
  pump.At(2, [this] { Add(1, 1, 1, 1, show); });
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 2", "Frame 2/ 2", "Frame 1/ 1"}));
  EXPECT_EQ(view.pointsShown, (Strings{"Points 2", "Points 3", "Points 4"}));
  EXPECT_EQ(view.previewClears, 2 + 2 + 3);
  EXPECT_EQ(view.canvas.lines.size(), 4u);
  // Once before playing, then once per header and once per repetition.
  EXPECT_EQ(pump.calls, 1 + 3 + 3 + 4);
  EXPECT_EQ(view.interval, 100);
  EXPECT_FALSE(state.Preview.FilePlaying);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, SkipsTheRestOfAnItemAtAnUnsupportedOrEmptySection) {
  const std::string table = Write(Frames({1}).Header(2, 0).FrameOf(0, 5), "table.ild");
  const std::string shortFile = Write(Frames({2}).End(), "short.ild");
  Add(1, 3, 1, 1, table);
  Add(1, 3, 1, 2, shortFile);
  Add(4, 4, 145, 1, show);
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 3", "Frame 1/ 3", "Frame 2/ 3", "Frame 1/ 1"}));
  EXPECT_EQ(view.pointsShown, (Strings{"Points 1", "Points 2", "Points 0", "Points 4"}));
  EXPECT_EQ(view.previewClears, 1 + 2 + 1);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, AnEntryWhoseFileIsGoneIsNamedForASecondAndTheShowGoesOn) {
  Add(1, 1, 1, 1, show);
  Add(1, 2, 1, 1, (dir / "gone.ild").string());
  Add(4, 4, 145, 1, show);
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 1", "Entry 2: cannot open", "Frame 1/ 1"}));
  EXPECT_EQ(view.pointsShown, (Strings{"Points 1", "gone.ild", "Points 4"}));
  EXPECT_EQ(view.previewClears, 2);
  EXPECT_EQ(pump.waits, 10);  // ten ticks at 10 frames a second, with "Use delay" unticked
  ExpectIdle();
}

TEST_F(ShowPreviewTest, StopWhileAGoneFileIsNamedEndsTheShowPreview) {
  Add(1, 1, 1, 1, (dir / "gone.ild").string());
  Add(4, 4, 145, 1, show);
  pump.At(5, [this] { ClickStop(state.Preview); });
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Entry 1: cannot open"}));
  EXPECT_EQ(view.previewClears, 0);
  EXPECT_LT(pump.waits, 10);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, StopDuringTheWaitLetsOneMoreFrameBeDrawn) {
  Add(1, 3, 1, 2, show);
  view.delay = true;
  pump.onWait = [] {};
  pump.At(5, [this] { ClickStop(state.Preview); });  // the first wait for a tick
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 3", "Frame 2/ 3"}));
  EXPECT_EQ(view.previewClears, 4);  // the second frame with both its repetitions
  EXPECT_EQ(pump.waits, 1);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, AnEmptyShowDoesNothing) {
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.timerStarts, 0);
  EXPECT_EQ(pump.calls, 0);
}

TEST_F(ShowPreviewTest, TheShowPreviewAskedForDuringTheFilePreviewStartsAfterIt) {
  Add(1, 2, 1, 1, show);
  Write(Frames({7, 7}).End(), "a.ild");
  Select(0);  // a.ild
  view.loop = true;
  pump.At(3, [this] {
    ClickShowPreview(PreviewSourcesOf(state), view, pump);
    EXPECT_EQ(view.timerStarts, 1);  // nothing started inside the running loop
  });
  pump.At(5, [this] {
    EXPECT_FALSE(state.Preview.FilePlaying);
    EXPECT_EQ(state.Preview.Running, PreviewKind::Show);
    EXPECT_TRUE(view.stopEnabled);
  });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown,
            (Strings{"Frame 1/ 2", "Frame 2/ 2", "Frame 1/ 2", "Frame 1/ 2", "Frame 2/ 2"}));
  EXPECT_EQ(view.pointsShown,
            (Strings{"Points 7", "Points 7", "Points 7", "Points 1", "Points 2"}));
  EXPECT_EQ(view.timerStarts, 2);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, PlayDuringTheShowPreviewStartsTheFileAfterIt) {
  Add(1, 4, 1, 1, show);
  Write(Frames({7}).End(), "a.ild");
  ListDirectory(state.Browser, ListIldaFiles(dir.path().string()));
  pump.At(3, [this] {
    // A click on a thumbnail stops the show and enables Play, which is then pressed.
    ClickThumbnail(state, 0, view, messages);
    ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  });
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 4", "Frame 1/ 1", "Frame 1/ 1"}));
  EXPECT_EQ(view.pointsShown, (Strings{"Points 1", "Points 7", "Points 7"}));
  EXPECT_EQ(view.timerStarts, 2);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, StopAlsoDropsAPreviewAskedForMeanwhile) {
  Add(1, 2, 1, 1, show);
  Write(Frames({7, 7}).End(), "a.ild");
  Select(0);
  view.loop = true;
  pump.At(2, [this] {
    ClickShowPreview(PreviewSourcesOf(state), view, pump);
    ClickStop(state.Preview);
  });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.framesShown, (Strings{"Frame 1/ 2", "Frame 2/ 2"}));
  EXPECT_EQ(view.timerStarts, 1);
  ExpectIdle();
}

TEST_F(ShowPreviewTest, ClosingTheWindowEndsEitherPreviewWithoutDrawingMore) {
  Add(1, 3, 1, 3, show);
  pump.At(3, [this] { state.WindowClosed = true; });  // during the first frame's repetitions
  ClickShowPreview(PreviewSourcesOf(state), view, pump);
  EXPECT_EQ(view.previewClears, 1);
  EXPECT_EQ(view.framesShown.size(), 1u);

  state.WindowClosed = false;
  pump.actions.erase(3);
  Write(Frames({7, 7}).End(), "a.ild");
  Select(0);
  view.loop = true;
  pump.calls = 0;
  pump.At(2, [this] { state.WindowClosed = true; });
  ClickPlay(PreviewSourcesOf(state), view, pump, messages);
  EXPECT_EQ(view.previewClears, 2);
  EXPECT_FALSE(state.Preview.FilePlaying);

  view.previewClears = 0;
  ClickPlay(PreviewSourcesOf(state), view, pump,
            messages);  // nothing starts once the window has closed
  EXPECT_EQ(view.previewClears, 0);
}

// The show's clock as a test sets it: the preview reads `now`; it is let go when the show ends.
class FakeShowClock final : public ShowClock {
 public:
  FakeShowClock(const double& now, bool& released) : now_(now), released_(released) {}
  ~FakeShowClock() override { released_ = true; }
  double Seconds() override { return now_; }

 private:
  const double& now_;
  bool& released_;
};

TEST_F(ShowPreviewTest, OnTheShowsClockEachFrameIsDrawnWhenDueAndOnesWhoseTimeHasPassedAreLeftOut) {
  // At 10K a frame of 2500 points plays for 0.25 s, 5000 for 0.5 s: entry 1's frames are due at
  // 0, 0.25 and 0.75 s, entry 2's one frame, twice, at 1 s; the show ends at 1.5 s.
  const std::string first = Write(Frames({2500, 5000, 2500}).End(), "first.ild");
  const std::string second = Write(Frames({2500}).End(), "second.ild");
  struct Case {
    const char* clock;
    double startsAt;  // where the clock stands as the show starts
    double pace;      // how far it runs while the preview waits for a time, in that time
    Strings drawn;
    Strings points;
  };
  const std::vector<Case> cases = {
      {"on time",
       0,
       1,
       {"Frame 1/ 3", "Frame 2/ 3", "Frame 3/ 3", "Frame 1/ 1"},
       {"Points 2500", "Points 5000", "Points 2500", "Points 2500"}},
      // Frame 1's time has passed at the start; frame 2 is drawn at once, late.
      {"ahead",
       0.6,
       1,
       {"Frame 2/ 3", "Frame 3/ 3", "Frame 1/ 1"},
       {"Points 5000", "Points 2500", "Points 2500"}},
      // Frame 2 is drawn at 0.5 s; the wait for frame 3 ends at 1 s, when its time is over.
      {"running fast",
       0,
       2,
       {"Frame 1/ 3", "Frame 2/ 3", "Frame 1/ 1"},
       {"Points 2500", "Points 5000", "Points 2500"}},
      // The first frame is drawn; the wait for the second ends only with Stop.
      {"stalled", 0, 0, {"Frame 1/ 3"}, {"Points 2500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    state.Show = {};
    ASSERT_TRUE(AddShowItem(state.Show, IndexFile(first, 10, 1).Values()));
    ASSERT_TRUE(AddShowItem(state.Show, IndexFile(second, 10, 2).Values()));
    view = {};
    pump.calls = pump.waits = 0;
    double now = c.startsAt;
    bool released = false;
    int starts = 0;
    const ShowClock* playing = nullptr;
    // The timer ticks once its interval has passed on the clock's pace.
    pump.onWait = [&] {
      playing = state.PlayingClock;
      now += c.pace * view.interval / 1000.0;
      TimerTick(state.Preview);
    };
    if (c.pace == 0) pump.At(20, [this] { ClickStop(state.Preview); });
    PreviewSources sources = PreviewSourcesOf(state);
    sources.startClock = ClockStartSeenAt(
        [&]() -> std::unique_ptr<ShowClock> {
          ++starts;
          return std::make_unique<FakeShowClock>(now, released);
        },
        state.PlayingClock);
    ClickShowPreview(sources, view, pump);

    EXPECT_EQ(view.framesShown, c.drawn);
    EXPECT_EQ(view.pointsShown, c.points);
    EXPECT_EQ(view.previewClears, int(c.drawn.size()));  // each frame once, whatever its repeat
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(released);
    // Told while the show played, and gone with it.
    EXPECT_NE(playing, nullptr);
    EXPECT_EQ(state.PlayingClock, nullptr);
    // Played to the show's end, or stopped on the stalled clock's first wait.
    if (c.pace > 0)
      EXPECT_GE(now, 1.5);
    else
      EXPECT_EQ(now, 0);
    EXPECT_GT(pump.waits, 0);
    ExpectIdle();
  }
}

}  // namespace
}  // namespace vmb
