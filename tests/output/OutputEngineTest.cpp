#include "output/OutputEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "output/ParallelPortOutput.h"
#include "output/Registers.h"
#include "output/VirtualDac.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"
#include "support/ShowEnds.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using test::RecordingPort;
using test::ShowEnd;
using test::TestPoint;
using Write = RecordingPort::Write;
using Writes = std::vector<Write>;

constexpr std::uint16_t kBase = 888;
constexpr std::uint16_t kData = kBase, kStatus = kBase + 1, kControl = kBase + 2, kEpp = kBase + 4;

// The output window and the main window's labels in memory.
class FakeOutputView : public OutputView {
 public:
  void SetItem(int pass, int item, int count) override {
    passes.push_back(pass);
    fileNumbers.push_back(SignedText(item) + "/" + SignedText(count));
  }
  void SetFramesText(const std::string& text) override { frames.push_back(text); }
  void SetPointsText(const std::string& text) override { points.push_back(text); }
  void SetPlayStopCaption(const std::string& text) override { caption = text; }
  bool LoopTicked() const override {
    return loop || (!passes.empty() && passes.back() < passesToPlay);
  }
  std::uint8_t ScanRateSlider() const override { return slider; }
  void Note(const std::string& text) override { notes.push_back(text); }
  void Warn(const std::string& text) override { warnings.push_back(text); }
  void ShowItemRate(int item, const ItemRate& rate) override { rates.emplace_back(item, rate); }

  std::vector<std::string> fileNumbers, frames, points, notes, warnings;
  std::vector<std::pair<int, ItemRate>> rates;
  std::vector<int> passes;
  std::string caption = "STOP";
  bool loop = false;
  int passesToPlay = 0;  // "Loop output" is ticked until this pass has started
  std::uint8_t slider = 5;
};

// An engine's world: a show, the settings, a recording port behind port access, the drivers.
class OutputEngineTest : public testing::Test {
 protected:
  OutputEngineTest() {
    dac.BaseAddress = kBase;
    dac.SpeedFactor = 0;
    port.InitializeWinIo();
  }

  // Appends an entry for frames `first` to `last` of the file built by `file`.
  void Add(const IldaBuilder& file, std::int32_t first, std::int32_t last, std::uint8_t repeat,
           std::uint8_t speed = 10) {
    const std::string path = file.WriteTo(dir / ("f" + std::to_string(show.ShowCount) + ".ild"));
    AddShowItem(show, {speed, repeat, first, last, OffsetOf(file, first), 0, 0, path});
  }
  // The 1-based position of frame `frame`'s header.
  static std::int32_t OffsetOf(const IldaBuilder& file, std::int32_t frame) {
    const std::vector<std::uint8_t> bytes = file.Bytes();
    std::int64_t p = 1;
    for (std::int32_t f = 1; f < frame; ++f) {
      const int format = bytes[std::size_t(p - 1 + 7)];
      const int points = bytes[std::size_t(p - 1 + 24)] * 256 + bytes[std::size_t(p - 1 + 25)];
      p += 32 + points * (format == 0 ? 8 : format == 1 ? 6 : 0);
    }
    return std::int32_t(p);
  }

  OutputSession Session() { return {show, dac, ttl, port, drivers, output, view, pump}; }
  const Writes& PortWrites() const { return recording->writes; }

  test::TempDir dir;
  ShowState show;
  DacSettings dac;
  TtlSettings ttl;
  test::RecordedPortAccess ports;
  RecordingPort*& recording = ports.recording;
  PortAccess& port = ports.port;
  PointDrivers drivers{port, dac};
  OutputState output;
  FakeOutputView view;
  test::ScriptedEventPump pump;
};

Writes NormPoint(std::uint8_t x, std::uint8_t y, std::uint8_t control) {
  return {{kData, x},
          {kControl, std::uint8_t(control | 4)},
          {kData, y},
          {kControl, std::uint8_t(control | 8)},
          {kControl, control}};
}
Writes Dac0832Point(std::uint8_t x, std::uint8_t y, std::uint8_t z) {
  return {{kData, x}, {kControl, 2}, {kData, y}, {kControl, 4}, {kData, z}, {kControl, 8}};
}
Writes Packet(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return {{kEpp, a}, {kEpp, b}, {kEpp, c}};
}
void Append(Writes& to, const Writes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST(ItemPointDelay, IsThirtyOverSpeedTimesFactorTimesAThousandHalvesToEven) {
  struct Case {
    int speed;
    float factor;
    std::int32_t delay;
  };
  for (const Case& c :
       {Case{30, 0.5f, 500}, Case{9, 1.0f, 3333}, Case{15, 0.03125f, 62}, Case{15, 0.09375f, 188},
        Case{10, 0.0f, 0}, Case{0, 1.0f, 30000}, Case{1, 1e9f, std::numeric_limits<int>::max()},
        Case{1, -1e9f, std::numeric_limits<int>::min()}, Case{5, std::nanf(""), 0}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.factor);
    EXPECT_EQ(ItemPointDelay(std::uint8_t(c.speed), c.factor), c.delay);
  }
}

TEST_F(OutputEngineTest, NormDac08SendsEveryRepeatOfEachFrameThenItsRestPoint) {
  // Frame 1: a lit point at the centre and a blanked one at the top right; frame 2: one point
  // at the bottom left. Each frame twice.
  Add(IldaBuilder()
          .Frame(0, {{0, 0, 0, 1}, {32767, 32767, 0x40, 1}})
          .Frame(0, {{-32768, -32768, 0, 1}})
          .End(),
      1, 2, 2, 30);
  dac.SpeedFactor = 0.5f;
  OutputShowNormDac08(Session());

  Writes expected;
  for (int r = 0; r < 2; ++r) {
    Append(expected, NormPoint(127, 127, 0));
    Append(expected, NormPoint(255, 255, 1));
  }
  for (int r = 0; r < 2; ++r) Append(expected, NormPoint(0, 0, 0));
  Append(expected, NormPoint(128, 128, 1));  // the rest point
  EXPECT_EQ(PortWrites(), expected);
  EXPECT_EQ(dac.PointDelay, 500);
  EXPECT_EQ(view.fileNumbers, (std::vector<std::string>{" 1/ 1"}));
  EXPECT_EQ(view.frames, (std::vector<std::string>{"Frame 1/ 2", "Frame 2/ 2"}));
  EXPECT_EQ(view.points, (std::vector<std::string>{"Points 2", "Points 1"}));
  EXPECT_EQ(view.caption, "PLAY");
  // Events run once per frame and once at the end of the item's frames.
  EXPECT_EQ(pump.calls, 3);
}

TEST_F(OutputEngineTest, CoordinatesAxisOptionsAndTheirFlagBytes) {
  struct Case {
    const char* name;
    std::uint8_t format;
    std::int16_t x, y;
    std::uint8_t invertX, invertY, swap;
    std::uint8_t xChannel, yChannel;
  };
  const Case cases[] = {
      {"most negative", 0, -32768, 0, 0, 0, 0, 0, 127},
      {"most positive", 0, 32767, 0, 0, 0, 0, 255, 127},
      {"minus one", 0, -1, 0, 0, 0, 0, 127, 127},
      {"inverted", 0, -32768, 32767, 1, 1, 0, 255, 0},
      {"inverted zero", 0, 0, -1, 1, 1, 0, 128, 128},
      {"swapped, X inverted: Y carries 255 - X", 1, 32767, 0, 1, 0, 1, 127, 0},
      {"a flag of 2 inverts 2D points", 1, 32767, 0, 2, 2, 0, 0, 128},
      {"a flag of 2 leaves 3D points", 0, 32767, 0, 2, 2, 0, 255, 127},
      {"any non-zero swap swaps", 0, 32767, -32768, 0, 0, 7, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording->writes.clear();
    ClearShow(show);
    Add(IldaBuilder().Frame(c.format, {{c.x, c.y, 0, 1}}).End(), 1, 1, 1);
    dac.InvertX = c.invertX;
    dac.InvertY = c.invertY;
    dac.SwapXY = c.swap;
    OutputShowDac0832(Session());
    ASSERT_GE(PortWrites().size(), 3u);
    EXPECT_EQ(PortWrites()[0].value, c.xChannel);
    EXPECT_EQ(PortWrites()[2].value, c.yChannel);
  }
}

TEST_F(OutputEngineTest, TwoDAndThreeDPointsGiveTheSameWrites) {
  const std::vector<TestPoint> points = {{100, -2000, 0, 3}, {-30000, 25000, 0x40, 9}};
  Add(IldaBuilder().Frame(0, points).End(), 1, 1, 1);
  OutputShowDac0832(Session());
  const Writes threeD = PortWrites();
  recording->writes.clear();
  ClearShow(show);
  Add(IldaBuilder().Frame(1, points).End(), 1, 1, 1);
  OutputShowDac0832(Session());
  EXPECT_EQ(PortWrites(), threeD);
}

TEST_F(OutputEngineTest, Dac0832SendsTheTtlBitsWithTheLaserOnBitUnlessBlanked) {
  ttl.TtlTable[9] = 6;  // red and green
  Add(IldaBuilder().Frame(0, {{0, 0, 0, 9}, {0, 0, 0x40, 9}}).End(), 1, 1, 1);
  OutputShowDac0832(Session());
  Writes expected = Dac0832Point(127, 127, 7);
  Append(expected, Dac0832Point(127, 127, 6));
  Append(expected, Dac0832Point(128, 128, 0));
  EXPECT_EQ(PortWrites(), expected);
}

TEST_F(OutputEngineTest, ARepeatOfZeroStepsTheLabelsAndSendsNothing) {
  Add(IldaBuilder().FrameOf(0, 3).FrameOf(0, 4).FrameOf(0, 5).End(), 1, 3, 0);
  OutputShowNormDac08(Session());
  EXPECT_EQ(view.frames, (std::vector<std::string>{"Frame 1/ 3", "Frame 2/ 3", "Frame 3/ 3"}));
  EXPECT_EQ(PortWrites(), NormPoint(128, 128, 1));
}

// A show clock that stands at one time, as a music track that has stopped playing reads.
class StandingShowClock : public ShowClock {
 public:
  explicit StandingShowClock(double seconds) : seconds_(seconds) {}
  double Seconds() override { return seconds_; }

 private:
  double seconds_;
};

// A frame shown no times is never sent, not even while the frame after it is held back until
// its time: the board goes on scanning the frame shown before.
TEST_F(OutputEngineTest, AFrameOfARepeatOfZeroIsNotSentWhileTheNextFrameIsHeldBack) {
  Add(IldaBuilder().Frame(0, std::vector<TestPoint>(1000, {0, 0, 0, 1})).End(), 1, 1, 1);
  Add(IldaBuilder().Frame(0, std::vector<TestPoint>(10, {32767, 32767, 0, 1})).End(), 1, 1, 0);
  Add(IldaBuilder().Frame(0, std::vector<TestPoint>(10, {0, 0, 0, 1})).End(), 1, 1, 1);
  dac.SpeedFactor = 0.001f;  // paced by the clock, as the program's spinning drivers are
  OutputSession session = Session();
  // The third item is due at 0.1 s, 50 ms after the clock, which stands, until a stop.
  session.startClock = [] { return std::make_unique<StandingShowClock>(0.05); };
  pump.onEvents = [this] {
    if (pump.calls >= 50) output.OutputStop = 1;
  };
  OutputShowNormDac08(session);
  const auto secondItemsPoint = [](const Write& write) {
    return write.address == kData && write.value == 255;
  };
  EXPECT_FALSE(std::any_of(PortWrites().begin(), PortWrites().end(), secondItemsPoint));
  EXPECT_EQ(view.fileNumbers.back(), " 3/ 3");
}

// While the next frame is held back, the board sends the frame before again and again: a lit
// point so shown on for longer than 5 ms is noted against that frame, though its own one repeat
// took 0.1 ms; a frame that moves holds no beam still however often it is sent.
TEST_F(OutputEngineTest, ALitPointSentOnWhileTheNextFrameIsHeldBackIsNoted) {
  struct Case {
    const char* what;
    std::vector<TestPoint> before;
    bool noted;
  };
  for (const Case& c : {Case{"one lit point", {{0, 0, 0, 1}}, true},
                        Case{"two lit points apart", {{0, 0, 0, 1}, {900, 900, 0, 1}}, false}}) {
    SCOPED_TRACE(c.what);
    show = ShowState{};
    view = FakeOutputView{};
    Add(IldaBuilder().Frame(0, c.before).End(), 1, 1, 1);
    Add(IldaBuilder().Frame(0, {{5, 5, 0, 1}, {-900, -900, 0, 1}}).End(), 1, 1, 1);
    dac.SpeedFactor = 0.001f;  // paced by the clock, as the program's spinning drivers are
    OutputSession session = Session();
    // The clock stands a second before the show's start: the second item is early until a stop.
    session.startClock = [] { return std::make_unique<StandingShowClock>(-1); };
    pump.calls = 0;
    pump.onEvents = [this] {
      if (pump.calls >= 200) output.OutputStop = 1;
    };
    OutputShowNormDac08(session);
    const std::string prefix = "Item 1, frame 1 holds a lit point still for ";
    ASSERT_EQ(view.warnings.size(), c.noted ? 1u : 0u);
    if (c.noted) {
      EXPECT_EQ(view.warnings[0].substr(0, prefix.size()), prefix);
    }
  }
}

TEST_F(OutputEngineTest, AStopTakesEffectAfterAllRepeatsOfTheCurrentFrame) {
  Add(IldaBuilder().FrameOf(0, 1).FrameOf(0, 1).End(), 1, 2, 3);
  pump.At(1, [this] { output.OutputStop = -1; });  // while frame 1's header is read
  OutputShowNormDac08(Session());
  EXPECT_EQ(PortWrites().size(), 3 * 5u + 5u);  // frame 1 three times, then the rest point
  EXPECT_EQ(view.frames.size(), 1u);
  EXPECT_EQ(output.OutputStop, 0);
  EXPECT_EQ(view.caption, "PLAY");
}

TEST_F(OutputEngineTest, AnEmptyFrameEndsItsItemAndAGoneFileIsNotedWhileTheShowGoesOn) {
  Add(IldaBuilder().FrameOf(0, 1).End().FrameOf(0, 1), 1, 3, 1);  // frame 2 is an end section
  AddShowItem(show, {10, 1, 1, 1, 1, 1, 0, (dir / "gone.ild").string()});
  Add(IldaBuilder().Header(0, 40000).Raw(std::vector<std::uint8_t>(80)), 1, 1, 1);
  Add(IldaBuilder().Frame(0, {{-32768, 0, 0, 1}}).End(), 1, 1, 1);
  OutputShowNormDac08(Session());
  ASSERT_EQ(PortWrites().size(), 3 * 5u);
  EXPECT_EQ(PortWrites()[5], (Write{kData, 0}));  // the fourth item's point
  ASSERT_EQ(view.notes.size(), 2u);
  EXPECT_NE(view.notes[0].find("Item 2 was not played: File open error. Cannot open"),
            std::string::npos);
  EXPECT_EQ(view.notes[1],
            "Item 3 was not played: frame 1 announces 40000 points; at most 32767 points a "
            "frame are played.");
  EXPECT_EQ(view.fileNumbers, (std::vector<std::string>{" 1/ 4", " 2/ 4", " 3/ 4", " 4/ 4"}));
}

// An entry whose file is not ILDA, or ends before the entry's last frame, is skipped with a
// note as a gone file is, before anything of it is sent; the show goes on with the next entry.
TEST_F(OutputEngineTest, AnEntryItsFileCannotPlayWholeIsNotedAsAGoneFileIs) {
  const IldaBuilder twoFrames = IldaBuilder().FrameOf(0, 2).FrameOf(0, 2);
  const std::int32_t secondFrame = 1 + 32 + 2 * 8;
  struct Case {
    const char* what;
    IldaBuilder file;
    std::int32_t first, last, offset;
    std::string note;
  };
  const Case cases[] = {
      {"not ILDA", IldaBuilder().Raw(std::vector<std::uint8_t>(64, 'x')), 1, 1, 1,
       "File open error. Bad ILDA identificator:xxxx (frame 1 at byte position 1)"},
      {"a header that is not ILDA's among the frames",
       IldaBuilder().FrameOf(0, 2).Raw(std::vector<std::uint8_t>(64, 'x')), 1, 2, 1,
       "File open error. Bad ILDA identificator:xxxx (frame 2 at byte position 49)"},
      {"more frames than the file, closed by its end section", IldaBuilder(twoFrames).End(), 1, 5,
       1, "the entry claims frames 1 to 5, but the file ends before frame 3."},
      {"more frames than the file, without an end section", twoFrames, 2, 3, secondFrame,
       "the entry claims frames 2 to 3, but the file ends before frame 3."},
      {"a frame cut short", IldaBuilder().FrameOf(0, 2).Header(0, 2).Raw({1, 2, 3}), 1, 2, 1,
       "the entry claims frames 1 to 2, but the file ends before frame 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show = ShowState{};
    recording->writes.clear();
    view.notes.clear();
    const std::string bad = c.file.WriteTo(dir / "bad.ild");
    AddShowItem(show, {10, 1, c.first, c.last, c.offset, 0, 0, bad});
    Add(IldaBuilder().Frame(0, {{-32768, 0, 0, 1}}).End(), 1, 1, 1);
    OutputShowNormDac08(Session());
    Writes expected = NormPoint(0, 127, 0);
    Append(expected, NormPoint(128, 128, 1));
    EXPECT_EQ(PortWrites(), expected);
    EXPECT_EQ(view.notes, std::vector<std::string>{"Item 1 was not played: " + c.note});
  }
}

// A stop asked for from outside (a signal that ends the program) takes effect where a stop of
// the output window does: after all repeats of the current frame, and in the PWM controller's
// wait for its ready bit.
TEST_F(OutputEngineTest, AStopFromOutsideTakesEffectAtTheStopChecks) {
  std::atomic<int> signalled = 0;
  output.signalStop = &signalled;
  Add(IldaBuilder().FrameOf(0, 1).FrameOf(0, 1).End(), 1, 2, 3);
  drivers.ReplaceWait([&signalled](std::int32_t) { signalled = 15; });  // in frame 1's point
  OutputShowNormDac08(Session());
  EXPECT_EQ(PortWrites().size(), 3 * 5u + 5u);  // frame 1 three times, then the rest point
  EXPECT_EQ(view.frames.size(), 1u);
  EXPECT_EQ(view.caption, "PLAY");

  signalled = 0;
  recording->writes.clear();
  view.frames.clear();
  recording->defaultRead = 0;  // a controller that never becomes ready
  pump.At(pump.calls + 3, [&signalled] { signalled = 1; });  // in the first packet's wait
  OutputShowPwm(Session());
  EXPECT_EQ(PortWrites().size(), 150u * 3);
  EXPECT_EQ(view.frames.size(), 1u);
}

// A file cut short while its frame plays leaves the frame's later records reading as zeros,
// which would be lit points at the centre: they go out blanked, with a note, and the item ends
// at the header that is gone too.
TEST_F(OutputEngineTest, PointsOfAFrameCutShortWhileItPlaysGoOutBlanked) {
  const IldaBuilder file =
      IldaBuilder()
          .Frame(0, {{-32768, 0, 0, 1}})
          .Frame(1, {{16384, 16384, 0, 1}, {16384, -16384, 0, 1}, {-16384, 16384, 0, 1}})
          .FrameOf(0, 1);
  // Frame 2 keeps its header and its first point.
  const auto kept = std::uintmax_t(32 + 8 + 32 + 6);
  struct Case {
    std::int16_t type;
    Writes lit, cut, rest;
  };
  for (const Case& c :
       {Case{NormDac08, NormPoint(191, 191, 0), NormPoint(127, 127, 1), NormPoint(128, 128, 1)},
        Case{Dac0832, Dac0832Point(191, 191, 1), Dac0832Point(127, 127, 0),
             Dac0832Point(128, 128, 0)}}) {
    SCOPED_TRACE(c.type);
    show = ShowState{};
    view.warnings.clear();
    recording->writes.clear();
    dac.DacType = c.type;
    Add(file, 1, 3, 1);
    const std::string path = show.ShowItems[1].Path();
    bool cut = false;
    drivers.ReplaceWait([&](std::int32_t) {  // in frame 1's point
      if (!std::exchange(cut, true)) std::filesystem::resize_file(path, kept);
    });
    ASSERT_TRUE(OutputShow(Session()));
    drivers.ReplaceWait({});
    const Writes all = PortWrites();
    const std::size_t point = c.rest.size();
    ASSERT_EQ(all.size(), 5 * point);
    EXPECT_EQ(Writes(all.begin() + std::ptrdiff_t(point), all.begin() + std::ptrdiff_t(2 * point)),
              c.lit);
    for (std::size_t k = 2; k < 4; ++k)
      EXPECT_EQ(Writes(all.begin() + std::ptrdiff_t(k * point),
                       all.begin() + std::ptrdiff_t((k + 1) * point)),
                c.cut)
          << "point " << k;
    EXPECT_EQ(Writes(all.end() - std::ptrdiff_t(point), all.end()), c.rest);
    EXPECT_EQ(view.warnings,
              std::vector<std::string>{"Item 1: its file was cut short while it played; frame 2 "
                                       "went out blanked where the file no longer holds its "
                                       "points."});
  }
}

// A lit point that stands still for longer than 5 ms, by the rate the output sends at, is
// noted once for its item, however often it comes round; the show goes on and sends it.
TEST_F(OutputEngineTest, ALitPointHeldStillTooLongIsNotedOnceAndPlayed) {
  struct Case {
    const char* what;
    std::int16_t type;
    std::uint8_t speed, repeat;
    const char* held;  // none: not noted
  };
  for (const Case& c : {
           Case{"51 points at 10,000 a second", NormDac08, 10, 51, "5.10 ms"},
           Case{"5 ms exactly", NormDac08, 10, 50, nullptr},
           Case{"45 points at the item's 30,000 a second", Dac0832, 30, 45, nullptr},
           // The PWM controller takes its points at its scan rate: 8,928 a second at 5.
           Case{"45 points at the PWM controller's rate", LaserControllerPwm, 30, 45, "5.04 ms"},
       }) {
    SCOPED_TRACE(c.what);
    show = ShowState{};
    view = FakeOutputView{};
    view.passesToPlay = 2;
    recording->writes.clear();
    dac.DacType = c.type;
    Add(IldaBuilder().Frame(1, {{100, -200, 0, 1}}).End(), 1, 1, c.repeat, c.speed);
    Add(IldaBuilder().FrameOf(1, 2).End(), 1, 1, 1);
    ASSERT_TRUE(OutputShow(Session()));
    EXPECT_EQ(view.passes, (std::vector<int>{1, 1, 2, 2})) << "the show goes on";
    // Every point of both passes goes out, and then the rest output: the boards' rest point,
    // the PWM controller's block of 150 packets filled up.
    const std::size_t points = 2 * (c.repeat + 2u);
    EXPECT_EQ(PortWrites().size(), c.type == LaserControllerPwm ? 3 * 150u
                                   : c.type == NormDac08        ? 5 * (points + 1)
                                                                : 6 * (points + 1));
    std::vector<std::string> expected;
    if (c.held != nullptr)
      expected.push_back("Item 1, frame 1 holds a lit point still for " + std::string(c.held) +
                         ", longer than 5 ms: a risk for the eyes of the audience and for the "
                         "projector.");
    EXPECT_EQ(view.warnings, expected);
  }
}

// The parallel-port engines cannot fail: whether the show runs out or a stop is asked for,
// the boards' last point is the dark rest point at the centre and the PWM controller's last
// block is filled up with filler packets.
TEST_F(OutputEngineTest, TheLaserIsLeftDarkAtEveryEndOfTheShow) {
  struct Case {
    std::int16_t type;
    Writes rest;
  };
  for (const Case& c :
       {Case{NormDac08, NormPoint(128, 128, 1)}, Case{Dac0832, Dac0832Point(128, 128, 0)},
        Case{LaserControllerPwm, Packet(5, 5, 5)}}) {
    std::size_t ranOut = 0;
    for (const ShowEnd end : {ShowEnd::RanOut, ShowEnd::Stopped}) {
      SCOPED_TRACE(testing::Message() << c.type << ", " << test::NameOf(end));
      recording->writes.clear();
      output = OutputState{};
      dac.DacType = c.type;
      const OutputSession session = Session();
      const std::unique_ptr<FrameOutput> laser = MakeParallelPortOutput(session, c.type);
      ASSERT_TRUE(laser);
      EXPECT_TRUE(test::PlayShowToItsEnd(end, *laser, {}));
      const Writes& w = PortWrites();
      ASSERT_GT(w.size(), c.rest.size());
      EXPECT_EQ(Writes(w.end() - std::ptrdiff_t(c.rest.size()), w.end()), c.rest);
      if (c.type == LaserControllerPwm) {
        EXPECT_EQ(output.PacketCount, kPwmBlockPackets);
      }
      if (end == ShowEnd::RanOut) {
        ranOut = w.size();
      } else {
        EXPECT_LT(w.size(), ranOut) << "the stop came before the end";
      }
    }
  }
}

TEST(CheckSpeedFactor, RefusesAFactorThatCannotPaceTheDacsWaitingOnIt) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    std::int16_t type;
    float factor;
    const char* refusal;  // in the message; nullptr when the factor is taken
  };
  for (const Case& c : {Case{NormDac08, kInf, "dac.dat, inf, is not a finite number"},
                        Case{Dac0832, -kInf, "dac.dat, -inf, is not a finite number"},
                        Case{NormDac08, std::nanf(""), "dac.dat, nan, is not a finite number"},
                        Case{Dac0832, 1e30f, "dac.dat, 1e+30, would make every point wait "},
                        // 30 x 33334 x 1000 counts a point at speed 1, just above 10^9.
                        Case{NormDac08, 33334.0f, "dac.dat, 33334, would make every point wait"},
                        Case{NormDac08, 33333.0f, nullptr}, Case{Dac0832, 0.5f, nullptr},
                        Case{NormDac08, 0.0f, nullptr}, Case{NormDac08, -5.0f, nullptr},
                        Case{LaserControllerPwm, kInf, nullptr}, Case{-1, 1e30f, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.factor);
    DacSettings dac;
    dac.DacType = c.type;
    dac.SpeedFactor = c.factor;
    const Status checked = CheckSpeedFactor(dac);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(checked) << checked.message();
      continue;
    }
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.message().rfind(std::string("The speed factor in ") + c.refusal, 0), 0u)
        << checked.message();
    EXPECT_NE(checked.message().find("until the scan speed is calibrated again"),
              std::string::npos);
  }
}

TEST(CheckPacing, RefusesABadFactorFirstAndTellsTheWantOfACalibrationApart) {
  struct Case {
    float factor;
    bool traced;
    const char* refusal;  // the start of the message; nullptr when output may start
    bool uncalibrated;
  };
  for (const Case& c : {Case{std::nanf(""), false, "The speed factor in dac.dat, nan,", false},
                        Case{std::nanf(""), true, "The speed factor in dac.dat, nan,", false},
                        Case{0.0f, false, "The scan speed is not calibrated:", true},
                        Case{-5.0f, false, "The scan speed is not calibrated:", true},
                        Case{0.0f, true, nullptr, false}, Case{0.5f, false, nullptr, false}}) {
    SCOPED_TRACE(testing::Message() << c.factor << (c.traced ? " traced" : ""));
    DacSettings dac;
    dac.DacType = NormDac08;
    dac.SpeedFactor = c.factor;
    const PacingCheck checked = CheckPacing(dac, c.traced);
    EXPECT_EQ(checked.uncalibrated, c.uncalibrated);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(checked.status) << checked.status.message();
      continue;
    }
    ASSERT_FALSE(checked.status);
    EXPECT_EQ(checked.status.message().rfind(c.refusal, 0), 0u) << checked.status.message();
  }
}

TEST_F(OutputEngineTest, LoopOutputPlaysPassAfterPassUntilItIsCleared) {
  Add(IldaBuilder().FrameOf(0, 1).End(), 1, 1, 1);
  view.loop = true;
  // Each pass lets events run twice (after the header, after the item); the third pass clears
  // the box.
  pump.At(5, [this] { view.loop = false; });
  OutputShowNormDac08(Session());
  EXPECT_EQ(PortWrites().size(), 3 * 5u + 5u);
  EXPECT_EQ(view.fileNumbers.size(), 3u);
  EXPECT_EQ(view.passes, (std::vector<int>{1, 2, 3})) << "the view is told the pass by number";
}

TEST_F(OutputEngineTest, PwmSendsPacketsWaitsForTheReadyBitAndFillsTheLastBlock) {
  ttl.TtlTable[1] = 8;
  dac.SwapXY = 1;  // not for the PWM controller
  Add(IldaBuilder().Frame(0, {{32767, -32768, 0, 1}, {0, 0, 0x40, 1}}).End(), 1, 1, 1);
  view.slider = 7;
  OutputShowPwm(Session());
  Writes expected = Packet(255, 0, 9);
  Append(expected, Packet(127, 127, 8));
  for (int k = 2; k < 150; ++k) Append(expected, Packet(5, 5, 5));
  EXPECT_EQ(PortWrites(), expected);
  EXPECT_EQ(recording->readAddresses, (std::vector<std::uint16_t>{kStatus, kStatus}));
  EXPECT_EQ(output.ScanRate, 7);
  EXPECT_EQ(output.PacketCount, 150);
}

TEST_F(OutputEngineTest, PwmPutsTheScanRateInPlaceOfEvery150thPacketAcrossPassesAndItems) {
  Add(IldaBuilder().FrameOf(0, 100).End(), 1, 1, 1);
  Add(IldaBuilder().FrameOf(1, 100).End(), 1, 1, 1);
  view.loop = true;
  view.slider = 3;
  // Every packet lets events run once; the loop ends during the second pass.
  pump.At(1 + 250, [this] { view.loop = false; });
  pump.At(1 + 260, [this] { output.ScanRate = 9; });  // the slider moves meanwhile
  OutputShowPwm(Session());
  const Writes& w = PortWrites();
  ASSERT_EQ(w.size() % 3, 0u);
  std::vector<int> scanRatePackets;
  for (std::size_t p = 0; p < w.size() / 3; ++p)
    if (w[3 * p].value == w[3 * p + 1].value && w[3 * p].value == w[3 * p + 2].value &&
        (w[3 * p].value == 3 || w[3 * p].value == 9))
      scanRatePackets.push_back(int(p) + 1);
  // 400 packets of points and scan rates, then fillers to the end of the third block.
  EXPECT_EQ(scanRatePackets, (std::vector<int>{150, 300}));
  EXPECT_EQ(w[3 * 149].value, 3);
  EXPECT_EQ(w[3 * 299].value, 9);
  EXPECT_EQ(w.size() / 3, 450u);
  EXPECT_EQ(w.back(), (Write{kEpp, 5}));
}

// The PWM controller's ready bit paces its packets: each item tells the packets a second they
// reached on the output's clock, beside those its scan rate asks, each scan rate the slider set
// weighted by the time it was in force. A trace, whose port answers at once, tells none; the
// packets sent unwaited after a stop are not counted.
TEST_F(OutputEngineTest, PwmTellsThePacketRateEachItemReachedBesideTheScanRatesRate) {
  Add(IldaBuilder().FrameOf(0, 100).End(), 1, 1, 3);  // 300 packets
  Add(IldaBuilder().FrameOf(1, 200).End(), 1, 1, 3);  // 600 packets
  view.slider = 5;
  // A controller that takes each packet in the time of 0.9 of the scan rate in force; the time
  // passes in the wait for its ready bit, one look at it a packet.
  double now = 100;
  pump.onEvents = [&] { now += 1 / (0.9 * PwmPacketsPerSecond(output.ScanRate)); };
  // After 500 packets, the slider moves to 1.
  pump.At(1 + 500, [this] { output.ScanRate = 1; });
  const OutputSession session = Session();
  const std::unique_ptr<FrameOutput> laser =
      MakeParallelPortOutput(session, LaserControllerPwm, [&now] { return now; });
  ASSERT_TRUE(OutputShowTo({show, nullptr, output, view, pump}, *laser));
  ASSERT_EQ(view.rates.size(), 2u);
  const double at5 = PwmPacketsPerSecond(5), at1 = PwmPacketsPerSecond(1);
  EXPECT_EQ(view.rates[0].first, 1);
  EXPECT_EQ(view.rates[0].second.asked, 8928);  // as the scan-rate label shows it
  EXPECT_NEAR(view.rates[0].second.reached, 0.9 * at5, 1e-3);
  // Item 2: 200 packets at scan rate 5, then 400 at 1.
  const double seconds = 200 / (0.9 * at5) + 400 / (0.9 * at1);
  EXPECT_EQ(view.rates[1].first, 2);
  EXPECT_EQ(view.rates[1].second.asked, std::int32_t((200 / 0.9 + 400 / 0.9) / seconds));
  EXPECT_NEAR(view.rates[1].second.reached, 600 / seconds, 1e-3);
  EXPECT_FALSE(view.rates[1].second.outOfReach);

  view.rates.clear();
  drivers.ReplaceWait([](std::int32_t) {});
  ASSERT_TRUE(OutputShowTo({show, nullptr, output, view, pump}, *laser));
  EXPECT_TRUE(view.rates.empty());

  // A controller that never becomes ready, stopped in the first packet's wait: the rest of the
  // frame goes out unwaited, and none of it counts as taken at the scan rate.
  drivers.ReplaceWait({});
  recording->defaultRead = 0;
  pump.At(pump.calls + 4, [this] { output.OutputStop = -1; });
  ASSERT_TRUE(OutputShowTo({show, nullptr, output, view, pump}, *laser));
  ASSERT_EQ(view.rates.size(), 1u);
  EXPECT_EQ(view.rates[0].second.reached, 0);
}

TEST_F(OutputEngineTest, PwmStoppedAfterTenPacketsSendsTheRestOfTheFrameUnwaitedAnd140Fillers) {
  Add(IldaBuilder().FrameOf(0, 10).FrameOf(0, 10).End(), 1, 2, 1);
  recording->defaultRead = 0;                      // a controller that never becomes ready
  pump.At(4, [this] { output.OutputStop = -1; });  // in the wait after the first packet
  OutputShowPwm(Session());
  const Writes& w = PortWrites();
  ASSERT_EQ(w.size(), 150u * 3);
  EXPECT_EQ(w[3 * 10], (Write{kEpp, 5}));
  EXPECT_EQ(w[3 * 9 + 2].value, 1);  // the tenth packet still carries a point
  // The first wait read the status three times; after the stop, each wait reads it once.
  EXPECT_EQ(recording->readAddresses.size(), 3u + 9u);
  EXPECT_EQ(view.frames.size(), 1u);
}

TEST_F(OutputEngineTest, ALoopingPwmShowThatSendsNothingStillLetsEventsRun) {
  Add(IldaBuilder().FrameOf(0, 5).End(), 1, 1, 0);
  view.loop = true;
  pump.At(20, [this] { output.OutputStop = -1; });
  OutputShowPwm(Session());
  EXPECT_EQ(pump.calls, 20);
  EXPECT_TRUE(PortWrites().empty());
}

// Each point, the rest point included, waits the item's delay; the PWM engine stores the delay
// but never spins it. The delay of the last item is the one left behind.
TEST_F(OutputEngineTest, EveryPointWaitsTheItemsDelayOfTheExamples) {
  struct Case {
    std::uint8_t speed;
    float factor;
    std::int32_t delay;
  };
  const Case cases[] = {{30, 0.5f, 500}, {9, 1.0f, 3333}, {15, 0.03125f, 62}, {15, 0.09375f, 188}};
  std::vector<std::int32_t> waits;
  drivers.ReplaceWait([&waits](std::int32_t delay) { waits.push_back(delay); });
  for (const std::int16_t type : {NormDac08, Dac0832, LaserControllerPwm})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", delay " << c.delay);
      waits.clear();
      ClearShow(show);
      Add(IldaBuilder().FrameOf(0, 2).End(), 1, 1, 3, 1);  // speed 1 first: delay 30000 x factor
      Add(IldaBuilder().FrameOf(1, 1).End(), 1, 1, 1, c.speed);
      dac.DacType = type;
      dac.SpeedFactor = c.factor;
      ASSERT_TRUE(OutputShow(Session()));
      EXPECT_EQ(dac.PointDelay, c.delay);
      if (type == LaserControllerPwm) {
        EXPECT_TRUE(waits.empty());
        continue;
      }
      const auto first = ItemPointDelay(1, c.factor);
      EXPECT_EQ(waits, (std::vector<std::int32_t>{first, first, first, first, first, first, c.delay,
                                                  c.delay}));
    }
}

// A section of a format other than 0 and 1 inside the marked frames sends nothing but counts as
// a played frame, and the next header is read right behind its header.
TEST_F(OutputEngineTest, ASectionOfAnotherFormatSendsNothingAndTheNextHeaderFollowsItsHeader) {
  ttl.TtlTable[1] = 4;
  Add(IldaBuilder().Header(5, 3).Frame(0, {{0, 0, 0, 1}}).End(), 1, 2, 2);
  const Writes normDac08 = [] {
    Writes w = NormPoint(127, 127, 0);
    Append(w, NormPoint(127, 127, 0));
    Append(w, NormPoint(128, 128, 1));
    return w;
  }();
  const Writes dac0832 = [] {
    Writes w = Dac0832Point(127, 127, 5);
    Append(w, Dac0832Point(127, 127, 5));
    Append(w, Dac0832Point(128, 128, 0));
    return w;
  }();
  const Writes pwm = [] {
    Writes w = Packet(127, 127, 5);
    Append(w, Packet(127, 127, 5));
    for (int k = 2; k < 150; ++k) Append(w, Packet(5, 5, 5));
    return w;
  }();
  const std::pair<std::int16_t, Writes> cases[] = {
      {NormDac08, normDac08}, {Dac0832, dac0832}, {LaserControllerPwm, pwm}};
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    recording->writes.clear();
    view.frames.clear();
    view.points.clear();
    dac.DacType = type;
    ASSERT_TRUE(OutputShow(Session()));
    EXPECT_EQ(PortWrites(), expected);
    EXPECT_EQ(view.frames, (std::vector<std::string>{"Frame 1/ 2", "Frame 2/ 2"}));
    EXPECT_EQ(view.points, (std::vector<std::string>{"Points 3", "Points 1"}));
  }
}

// The PWM controller takes only a flag byte of 1 as set, for 2D and 3D points alike.
TEST_F(OutputEngineTest, PwmTakesOnlyAFlagOfOneAsSet) {
  struct Case {
    std::uint8_t format, invertX, invertY;
    std::uint8_t x, y;
  };
  const Case cases[] = {{0, 1, 1, 0, 128},
                        {1, 1, 1, 0, 128},
                        {0, 2, 2, 255, 127},
                        {1, 2, 2, 255, 127},
                        {1, 0, 255, 255, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.format) << " " << int(c.invertX));
    recording->writes.clear();
    ClearShow(show);
    Add(IldaBuilder().Frame(c.format, {{32767, 0, 0, 1}}).End(), 1, 1, 1);
    dac.InvertX = c.invertX;
    dac.InvertY = c.invertY;
    OutputShowPwm(Session());
    ASSERT_GE(PortWrites().size(), 3u);
    EXPECT_EQ(PortWrites()[0], (Write{kEpp, c.x}));
    EXPECT_EQ(PortWrites()[1], (Write{kEpp, c.y}));
  }
}

TEST_F(OutputEngineTest, OutputShowRunsTheEngineOfTheDacTypeAndNoneForAnUnknownOne) {
  Add(IldaBuilder().FrameOf(0, 1).End(), 1, 1, 1);
  dac.DacType = -1;
  EXPECT_FALSE(OutputShow(Session()));
  EXPECT_TRUE(PortWrites().empty());
  EXPECT_EQ(view.caption, "STOP");
  dac.DacType = Dac0832;
  EXPECT_TRUE(OutputShow(Session()));
  EXPECT_EQ(PortWrites().size(), 12u);
}

// A show played to the virtual DAC comes back as the file's points, in order, with their
// blanking and colour bits, whatever the DAC type.
TEST(VirtualLaser, GivesBackThePointsOfAShowPlayedToIt) {
  test::TempDir dir;
  const std::vector<TestPoint> points = {
      {0, 0, 0, 1}, {32767, -32768, 0x40, 2}, {-20000, 12000, 0, 3}, {100, 30000, 0, 1}};
  const std::string file = IldaBuilder().Frame(1, points).End().WriteTo(dir / "a.ild");
  ShowState show;
  AddShowItem(show, {10, 2, 1, 1, 1, 0, 0, file});
  TtlSettings ttl;
  ttl.TtlTable = {};
  ttl.TtlTable[1] = 2;
  ttl.TtlTable[2] = 4 | 8;
  ttl.TtlTable[3] = 8;
  for (const std::int16_t type : {NormDac08, Dac0832, LaserControllerPwm}) {
    SCOPED_TRACE(type);
    DacSettings dac;
    dac.BaseAddress = 632;
    dac.DacType = type;
    PortAccess port;  // no real port: everything goes to the virtual DAC
    port.InitializeWinIo();
    port.virtualDac().Follow(dac);
    PointDrivers drivers(port, dac);
    OutputState output;
    FakeOutputView view;
    NullEventPump pump;
    ASSERT_TRUE(OutputShow({show, dac, ttl, port, drivers, output, view, pump}));

    std::vector<LaserPoint> expected;
    const bool colour = type != NormDac08;
    const auto laser = [&](std::uint8_t x, std::uint8_t y, bool lit, std::uint8_t index) {
      return LaserPoint{x, y, lit, colour ? ttl.TtlTable[index] : std::uint8_t(2 | 4 | 8)};
    };
    for (int repeat = 0; repeat < 2; ++repeat) {
      expected.push_back(laser(127, 127, true, 1));
      expected.push_back(laser(255, 0, false, 2));
      expected.push_back(laser(49, 174, true, 3));
      expected.push_back(laser(128, 245, true, 1));
    }
    if (type != LaserControllerPwm) expected.push_back(laser(128, 128, false, 0));
    EXPECT_EQ(port.virtualDac().TakePoints(), expected);
    EXPECT_TRUE(port.virtualDac().TakePoints().empty());
  }
}

TEST(VirtualLaser, APwmControllerIsReadyOnlyAtItsScanRate) {
  DacSettings dac;
  dac.BaseAddress = 888;
  dac.DacType = LaserControllerPwm;
  double now = 0;
  VirtualDac laser;
  laser.Follow(dac, [&now] { return now; });
  std::uint8_t status = 0;
  const auto packet = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    for (const std::uint8_t v : {a, b, c}) laser.WriteByte(892, v);
  };
  for (int k = 0; k < 149; ++k) packet(10, 20, 1);
  laser.ReadByte(889, status);
  EXPECT_EQ(status, kReadyBit);  // no scan rate given yet: ready at once
  packet(8, 8, 8);               // the 150th packet: scan rate 8, 6,250 packets a second
  EXPECT_EQ(laser.ScanRate(), 8);
  packet(30, 40, 3);
  now += 0.9 / 6250;
  laser.ReadByte(889, status);
  EXPECT_EQ(status, 0);
  now += 0.2 / 6250;
  laser.ReadByte(889, status);
  EXPECT_EQ(status, kReadyBit);
  packet(5, 5, 5);  // a filler draws nothing
  const std::vector<LaserPoint> points = laser.TakePoints();
  ASSERT_EQ(points.size(), 150u);
  EXPECT_EQ(points.back(), (LaserPoint{30, 40, true, 2}));
}

}  // namespace
}  // namespace vmb
