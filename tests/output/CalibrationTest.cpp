#include "output/Calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "output/PortAccess.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"

namespace vmb {
namespace {

using test::IldaBuilder;
using test::RecordingPort;
using Write = RecordingPort::Write;

class CalibrationTest : public testing::Test {
 protected:
  CalibrationTest() {
    dac.BaseAddress = 888;
    dac.SpeedFactor = 0.25f;
    dac.PointDelay = 77;
    port.InitializeWinIo();
  }

  void WritePattern(const IldaBuilder& file) { file.WriteTo(dir / "calibrate.dat"); }

  // Runs the calibration on a simulated machine whose clock moves only as points are sent:
  // each point takes `fixedSeconds` for its writes and `thousandCountSeconds` for every 1,000
  // counts of its wait. The waits are kept in `waits`.
  Result<Calibration> Run(double thousandCountSeconds, double fixedSeconds = 0) {
    drivers.ReplaceWait([this, thousandCountSeconds, fixedSeconds](std::int32_t counts) {
      waits.push_back(counts);
      now += fixedSeconds + counts / 1000 * thousandCountSeconds;
    });
    CalibrationSession session{
        dir.path(), dac,
        ttl,        drivers,
        pump,       [this](const std::string& text) { labels.push_back(text); },
        stop,       [this] { return now; }};
    return RunCalibration(session, messages, format);
  }

  // The points sent at each of the two waits.
  std::size_t PointsAt(std::int32_t counts) const {
    return std::size_t(std::count(waits.begin(), waits.end(), counts));
  }

  test::TempDir dir;
  DacSettings dac;
  TtlSettings ttl;
  test::RecordedPortAccess ports;
  RecordingPort*& recording = ports.recording;
  PortAccess& port = ports.port;
  PointDrivers drivers{port, dac};
  test::ScriptedEventPump pump;
  test::RecordingMessages messages;
  PlainDecimalFormat format;
  std::vector<std::string> labels;
  std::vector<std::int32_t> waits;
  double now = 1000;
  bool stop = false;
};

// The worked examples: with no fixed cost, 500 points a pass that take 10 s over 100 passes at
// 1,000 counts take 20 s at 2,000; a point's fixed cost lies in both times and drops out.
TEST(CalibrationOf, TheTwoWaitsGiveTheRateOfTheCountsAlone) {
  struct Case {
    const char* name;
    std::int64_t points;
    double at1000, at2000;
    std::int32_t rate;
    float factor;
    std::int32_t delay;
  };
  for (const Case& c : {
           Case{"500 points in 10 s", 50000, 10.0, 20.0, 5000, float(5000.0 / 30000.0), 167},
           Case{"the same with 2.5 s of writes", 50000, 12.5, 22.5, 5000, float(5000.0 / 30000.0),
                167},
           Case{"a rate of 30000", 30000, 1.0, 2.0, 30000, 1.0f, 1000},
           Case{"1.5 s gives two thirds of the rate of 1 s", 30000, 1.5, 3.0, 20000,
                float(20000.0 / 30000.0), 667},
           Case{"the whole part of the rate", 10, 3.0, 6.0, 3, float(3.0 / 30000.0), 0},
       }) {
    SCOPED_TRACE(c.name);
    const Calibration calibration = CalibrationOf(c.points, c.at1000, c.at2000);
    EXPECT_EQ(calibration.CalibrationRate, c.rate);
    EXPECT_EQ(calibration.SpeedFactor, c.factor);
    EXPECT_EQ(calibration.PointDelay, c.delay);
  }
  EXPECT_EQ(CalibrationMessage(CalibrationOf(50000, 10.0, 20.0), PlainDecimalFormat()),
            "speed= 5000 delayfactor=0.17");
}

// Each pass sends the pattern once at 1,000 counts and once at 2,000, the one or the other
// first in turn; the rate is that of the counts alone, whatever the writes cost.
TEST_F(CalibrationTest, EachPassSendsThePatternAtBothWaitsAndTheFixedCostDropsOut) {
  WritePattern(IldaBuilder().FrameOf(0, 500).End());
  // 1,000 counts take 1/4096 s and a point's writes 1/8192 s besides.
  const Result<Calibration> c = Run(1.0 / 4096, 1.0 / 8192);
  ASSERT_TRUE(c) << c.message();
  EXPECT_EQ(c->CalibrationRate, 4096);
  EXPECT_EQ(c->SpeedFactor, float(4096.0 / 30000.0));
  EXPECT_EQ(c->PointDelay, 137);
  EXPECT_EQ(dac.SpeedFactor, c->SpeedFactor);
  EXPECT_EQ(dac.PointDelay, 137);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "speed= 4096 delayfactor=0.14");
  EXPECT_EQ(messages.shown[0].title, kProgramName);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  ASSERT_EQ(labels.size(), 100u);
  EXPECT_EQ(labels.front(), " 1/100");
  EXPECT_EQ(labels.back(), " 100/100");
  EXPECT_EQ(pump.calls, 100);
  // A pass's 500 points at each wait make a span of 500/4096 s, enough over 100 passes: the
  // pattern goes out once a wait and pass. Then the park with the new delay.
  ASSERT_EQ(waits.size(), 100u * 1000u + 1u);
  EXPECT_EQ(PointsAt(1000), 50000u);
  EXPECT_EQ(PointsAt(2000), 50000u);
  EXPECT_EQ((std::vector<std::int32_t>{waits[0], waits[499], waits[500], waits[1000], waits[1500]}),
            (std::vector<std::int32_t>{1000, 1000, 2000, 2000, 1000}));
  EXPECT_EQ(waits.back(), 137);
  const auto& w = recording->writes;
  ASSERT_EQ(w.size(), 100u * 1000u * 5u + 5u);
  EXPECT_EQ(std::vector<Write>(w.end() - 5, w.end()),
            (std::vector<Write>{{888, 128}, {890, 5}, {888, 128}, {890, 9}, {890, 1}}));
}

// A pattern whose passes would be too short to time well is sent as often in each pass as it
// takes for the span of the counts to reach kCalibrationSpanSeconds; the labels still count
// the 100 passes.
TEST_F(CalibrationTest, AShortPatternIsRepeatedWithinEachPassUntilTheSpanIsLongEnough) {
  WritePattern(IldaBuilder().FrameOf(0, 5).End());
  const double thousandCounts = 1.0 / 65536;
  const Result<Calibration> c = Run(thousandCounts, 1.0 / 65536);
  ASSERT_TRUE(c) << c.message();
  EXPECT_EQ(c->CalibrationRate, 65536);
  EXPECT_EQ(labels.size(), 100u);
  EXPECT_EQ(labels.back(), " 100/100");
  EXPECT_EQ(PointsAt(1000), PointsAt(2000));
  const double span = double(PointsAt(1000)) * thousandCounts;
  EXPECT_GE(span, kCalibrationSpanSeconds);
  EXPECT_LT(span, 2 * kCalibrationSpanSeconds);
}

// The labels and the window events run once per pass, and the pattern is read there; none of
// it is timed with the points, whose delay it would otherwise stretch.
TEST_F(CalibrationTest, TheTimeOfTheLabelsAndWindowEventsIsLeftOut) {
  WritePattern(IldaBuilder().FrameOf(0, 500).End());
  int passes = 0;
  CalibrationSession session{dir.path(),
                             dac,
                             ttl,
                             drivers,
                             pump,
                             [&](const std::string&) {
                               ++passes;
                               now += 0.25;
                             },
                             stop,
                             [this] { return now; }};
  // Each 1,000 counts take 1/1024 s, so that the sums are exact.
  drivers.ReplaceWait([this](std::int32_t counts) { now += counts / 1000 / 1024.0; });
  for (int call = 1; call <= 100; ++call) pump.At(call, [this] { now += 0.25; });
  const Result<Calibration> c = RunCalibration(session, messages, format);
  ASSERT_TRUE(c) << c.message();
  EXPECT_EQ(passes, 100);
  EXPECT_EQ(c->CalibrationRate, 1024);  // the 50 s of labels and events aside
  EXPECT_EQ(c->PointDelay, 34);
}

TEST_F(CalibrationTest, ThePatternsPointsGoThroughTheAxisOptionsAndTheTtlTable) {
  struct Case {
    const char* name;
    std::uint8_t invertX, swap, type;
    std::vector<std::uint8_t> firstWrites;  // the data bytes of the first point
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, {255, 0}},
      {"swapped", 0, 1, 0, {0, 255}},
      {"swapped and X inverted", 1, 1, 0, {0, 0}},
      {"a flag of 2 is not set", 2, 0, 0, {255, 0}},
      {"DAC0832 with red and blue", 0, 0, 1, {255, 0, 1 | 2 | 8}},
  };
  ttl.TtlTable[4] = 2 | 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording->writes.clear();
    messages.shown.clear();
    // The format code says 2D, but the pattern's records are always read as 3D points.
    WritePattern(
        IldaBuilder().Frame(0, {{32767, -32768, 0, 4}}, [](IldaHeader& h) { h.FormatCode = 1; }));
    dac.InvertX = c.invertX;
    dac.SwapXY = c.swap;
    dac.DacType = c.type;
    ASSERT_TRUE(Run(1.0));
    std::vector<std::uint8_t> data;
    for (const Write& w : recording->writes)
      if (w.address == 888 && data.size() < c.firstWrites.size()) data.push_back(w.value);
    EXPECT_EQ(data, c.firstWrites);
  }
}

TEST_F(CalibrationTest, WhatCannotBeMeasuredChangesNoSettingAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    double thousandCountSeconds;
    const char* reason;
  };
  const Case cases[] = {
      {"no pattern", [] {}, 1.0, "Cannot open"},
      {"no points", [this] { WritePattern(IldaBuilder().End()); }, 1.0, "holds 0 points"},
      {"too many points",
       [this] { WritePattern(IldaBuilder().Header(0, 40000).Raw(std::vector<std::uint8_t>(64))); },
       1.0, "holds 40000 points"},
      // A header announcing 100 points (832 bytes with it) in a file of 100 bytes.
      {"cut short",
       [this] { WritePattern(IldaBuilder().Header(0, 100).Raw(std::vector<std::uint8_t>(68))); },
       1.0,
       "calibrate.dat is cut short: its first section announces 100 points, 832 bytes with "
       "its header, but the file holds 100 bytes."},
      {"no time", [this] { WritePattern(IldaBuilder().FrameOf(0, 5)); }, 0.0, "too short"},
      {"stopped",
       [this] {
         WritePattern(IldaBuilder().FrameOf(0, 5));
         pump.At(3, [this] { stop = true; });
       },
       1.0, "stopped"},
      {"a PWM controller", [this] { dac.DacType = LaserControllerPwm; }, 1.0, "no calibration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "calibrate.dat");
    dac.DacType = NormDac08;
    stop = false;
    pump.calls = 0;
    pump.actions.clear();
    c.prepare();
    const Result<Calibration> result = Run(c.thousandCountSeconds);
    ASSERT_FALSE(result);
    EXPECT_NE(result.message().find(c.reason), std::string::npos) << result.message();
    EXPECT_EQ(dac.SpeedFactor, 0.25f);
    EXPECT_EQ(dac.PointDelay, 77);
    EXPECT_TRUE(messages.shown.empty());
  }
}

}  // namespace
}  // namespace vmb
