#include "output/Calibration.h"

#include <gtest/gtest.h>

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

  // Each pass takes `seconds` / 100 on the clock.
  Result<Calibration> Run(double seconds) {
    int reads = 0;
    CalibrationSession session{
        dir.path(), dac,
        ttl,        drivers,
        pump,       [this](const std::string& text) { labels.push_back(text); },
        stop,       [&reads, seconds] { return reads++ == 0 ? 1000.0 : 1000.0 + seconds; }};
    return RunCalibration(session, messages, format);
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
  bool stop = false;
};

TEST_F(CalibrationTest, FiveHundredPointsInTenSecondsGiveRate5000AndDelay167) {
  WritePattern(IldaBuilder().FrameOf(0, 500).End());
  const Result<Calibration> c = Run(10.0);
  ASSERT_TRUE(c) << c.message();
  EXPECT_EQ(c->CalibrationRate, 5000);
  EXPECT_EQ(c->SpeedFactor, float(5000.0 / 30000.0));
  EXPECT_EQ(c->PointDelay, 167);
  EXPECT_EQ(dac.SpeedFactor, c->SpeedFactor);
  EXPECT_EQ(dac.PointDelay, 167);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "speed= 5000 delayfactor=0.17");
  EXPECT_EQ(messages.shown[0].title, kProgramName);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  ASSERT_EQ(labels.size(), 100u);
  EXPECT_EQ(labels.front(), " 1/100");
  EXPECT_EQ(labels.back(), " 100/100");
  EXPECT_EQ(pump.calls, 100);
  // 100 passes of 500 points, then the park with the new delay: centred and blanked.
  const auto& w = recording->writes;
  ASSERT_EQ(w.size(), 100u * 500u * 5u + 5u);
  EXPECT_EQ(std::vector<Write>(w.end() - 5, w.end()),
            (std::vector<Write>{{888, 128}, {890, 5}, {888, 128}, {890, 9}, {890, 1}}));
}

// The labels and the window events run once per pass; their time is not counted as the
// points', whose delay it would otherwise stretch.
TEST_F(CalibrationTest, TheTimeOfTheLabelsAndWindowEventsIsLeftOut) {
  WritePattern(IldaBuilder().FrameOf(0, 500).End());
  double now = 1000;
  // Each point takes 1/1024 s, so that the sums are exact.
  drivers.ReplaceWait([&now](std::int32_t) { now += 1.0 / 1024; });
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
                             [&now] { return now; }};
  for (int call = 1; call <= 100; ++call) pump.At(call, [&now] { now += 0.25; });
  const Result<Calibration> c = RunCalibration(session, messages, format);
  ASSERT_TRUE(c) << c.message();
  EXPECT_EQ(passes, 100);
  EXPECT_EQ(c->CalibrationRate, 1024);  // the 50 s of labels and events aside
  EXPECT_EQ(c->PointDelay, 34);
}

TEST(CalibrationOf, ARateOf30000GivesFactorOneAndDelay1000) {
  const Calibration c = CalibrationOf(300, 1.0);
  EXPECT_EQ(c.CalibrationRate, 30000);
  EXPECT_EQ(c.SpeedFactor, 1.0f);
  EXPECT_EQ(c.PointDelay, 1000);
  // The time is a real number of seconds: 1.5 s gives two thirds of the rate of 1 s.
  EXPECT_EQ(CalibrationOf(300, 1.5).CalibrationRate, 20000);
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
    double seconds;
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
    const Result<Calibration> result = Run(c.seconds);
    ASSERT_FALSE(result);
    EXPECT_NE(result.message().find(c.reason), std::string::npos) << result.message();
    EXPECT_EQ(dac.SpeedFactor, 0.25f);
    EXPECT_EQ(dac.PointDelay, 77);
    EXPECT_TRUE(messages.shown.empty());
  }
}

}  // namespace
}  // namespace vmb
