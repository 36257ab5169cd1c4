/*
 * Pins down the exact port writes and busy waits with which the drivers send laser points to two
 * kinds of DAC. A Rig joins settings, port access and a recording port, so that each test can send
 * points and compare the recorded address and value pairs in order. The base address comes from
 * the shared settings at each write, and each driver keeps its own wait counter between points.
 * Runs of points, parking, changes of base and waits below one are all checked against this same
 * record of writes.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "output/DacSettings.h"
#include "output/PointDrivers.h"
#include "output/PortAccess.h"
#include "support/RecordingPort.h"

namespace vmb {
namespace {

using test::RecordingPort;
using Write = RecordingPort::Write;
using Writes = std::vector<Write>;

// Drivers over port access whose real port is a recording one, based on LPT1.
struct Rig {
  Rig() {
    settings.BaseAddress = 888;
    // Must come before any point is sent, so that the writes have a recording port to reach.
    port.InitializeWinIo();
  }
  // Casts to the field's own type, so tests can also store values that no DAC has, such as 255 and
  // -1.
  void SetDacType(int type) { settings.DacType = decltype(settings.DacType)(type); }

  test::RecordedPortAccess ports;
  // A reference to the pointer, not a copy, so it follows whatever port the access object sets
  // there later.
  RecordingPort*& recording = ports.recording;
  PortAccess& port = ports.port;
  DacSettings settings;
  // Built from port and settings, so it has to stay declared after both.
  PointDrivers drivers{port, settings};
};

TEST(PointDriversNormDac08, WritesXAndYEachWithItsStrobeThenLeavesTheControlByte) {
  struct Case {
    const char* name;
    std::uint16_t base;
    std::uint8_t x, y, control;
    Writes expected;
  };
  // The strobes 4 and 8 are combined with the control byte: with control 1 they go out as 5 and 9,
  // and the last write puts back the plain 1.
  const Case cases[] = {
      {"lit on LPT1", 888, 0x12, 0xF0, 0, {{888, 0x12}, {890, 4}, {888, 0xF0}, {890, 8}, {890, 0}}},
      {"blanked on LPT2", 632, 0, 255, 1, {{632, 0}, {634, 5}, {632, 255}, {634, 9}, {634, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.settings.BaseAddress = c.base;
    rig.drivers.SendPointNormDac08(c.x, c.y, c.control, 0);
    EXPECT_EQ(rig.recording->writes, c.expected);
  }
}

TEST(PointDriversDac0832, TwoPointsInARowStrobeEachByteAndNeverClearTheControlRegister) {
  Rig rig;
  rig.drivers.SendPointDac0832(0x11, 0x22, 0x0F, 0);
  rig.drivers.SendPointDac0832(0xEE, 0xDD, 0, 0);  // laser and colours off
  // Six writes a point: x, y and z each go to the data register, followed by strobe 2, 4 or 8. The
  // 8 stays on the control register until the next point's 2.
  EXPECT_EQ(rig.recording->writes, (Writes{{888, 0x11},
                                           {890, 2},
                                           {888, 0x22},
                                           {890, 4},
                                           {888, 0x0F},
                                           {890, 8},
                                           {888, 0xEE},
                                           {890, 2},
                                           {888, 0xDD},
                                           {890, 4},
                                           {888, 0},
                                           {890, 8}}));
  EXPECT_EQ(rig.recording->WritesTo(890), (std::vector<std::uint8_t>{2, 4, 8, 2, 4, 8}));
}

TEST(PointDriversPark, EachDacTypeComesToRestCentredAndDark) {
  struct Case {
    int dacType;
    Writes expected;
    std::int32_t normDac08Counter, dac0832Counter;
  };
  // Type 0 sends 128, 128 with control 1, and type 1 sends 128, 128 and a zero third byte. Each of
  // these waits one count, which shows in its own counter; type 2 makes a single control write,
  // and the other values write nothing.
  const Case cases[] = {
      {0, {{888, 128}, {890, 5}, {888, 128}, {890, 9}, {890, 1}}, 1, 0},
      {1, {{888, 128}, {890, 2}, {888, 128}, {890, 4}, {888, 0}, {890, 8}}, 0, 1},
      {2, {{890, 5}}, 0, 0},
      {3, {}, 0, 0},
      {255, {}, 0, 0},
      {-1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dacType);
    Rig rig;
    rig.SetDacType(c.dacType);
    rig.drivers.ParkLaser();
    EXPECT_EQ(rig.recording->writes, c.expected);
    EXPECT_EQ(rig.drivers.NormDac08Counter(), c.normDac08Counter);
    EXPECT_EQ(rig.drivers.Dac0832Counter(), c.dac0832Counter);
  }
}

TEST(PointDriversBase, ABaseStoredBetweenPointsTakesEffectWithTheNextPoint) {
  Rig rig;
  rig.drivers.SendPointDac0832(1, 2, 3, 0);
  rig.settings.BaseAddress = 632;
  rig.drivers.SendPointNormDac08(4, 5, 1, 0);
  rig.settings.BaseAddress = 0;  // the base of a missing settings file
  // The rig leaves DacType at its default, and the writes expected are those of type 0. With base
  // 0 they go to addresses 0 and 2: the drivers do not hold back a zero base.
  rig.drivers.ParkLaser();
  EXPECT_EQ(rig.recording->writes, (Writes{{888, 1},
                                           {890, 2},
                                           {888, 2},
                                           {890, 4},
                                           {888, 3},
                                           {890, 8},
                                           {632, 4},
                                           {634, 5},
                                           {632, 5},
                                           {634, 9},
                                           {634, 1},
                                           {0, 128},
                                           {2, 5},
                                           {0, 128},
                                           {2, 9},
                                           {2, 1}}));
}

// Moves the base address once, right after its `after`-th write, as a dialog storing a new base
// would between two writes.
class BaseMovingPort : public RecordingPort {
 public:
  BaseMovingPort(DacSettings& settings, std::size_t after, std::uint16_t to)
      : settings_(settings), after_(after), to_(to) {}
  bool WriteByte(std::uint16_t address, std::uint8_t value) override {
    const bool written = RecordingPort::WriteByte(address, value);
    // Tests after the write is recorded, so write number after_ still uses the old base and the
    // next one is the first to use the new. Equality makes the move happen once.
    if (writes.size() == after_) settings_.BaseAddress = to_;
    return written;
  }

 private:
  DacSettings& settings_;
  std::size_t after_;
  std::uint16_t to_;
};

TEST(PointDriversBase, TheBaseIsReadAtEveryWriteOfAPoint) {
  // The Norm DAC 08 point's writes as register offsets and values.
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> point = {
      {0, 0x40}, {2, 4}, {0, 0xC0}, {2, 8}, {2, 0}};
  // Stops short of the fifth write, since a move after that could not show within this point.
  for (std::size_t after = 1; after < point.size(); ++after) {
    SCOPED_TRACE(after);
    DacSettings settings;
    settings.BaseAddress = 888;
    // Borrowed from the unique_ptr handed over below, so it is usable only while port lives.
    BaseMovingPort* recording = nullptr;
    PortAccess port([&] {
      auto real = std::make_unique<BaseMovingPort>(settings, after, 632);
      recording = real.get();
      return real;
    });
    port.InitializeWinIo();
    PointDrivers drivers(port, settings);
    drivers.SendPointNormDac08(0x40, 0xC0, 0, 0);
    Writes expected;
    // With after 2, the writes go to 888 and 890, then to 632, 634 and 634, so the base changes in
    // the middle of the point.
    for (std::size_t i = 0; i < point.size(); ++i)
      expected.push_back(
          {std::uint16_t((i < after ? 888 : 632) + point[i].first), point[i].second});
    EXPECT_EQ(recording->writes, expected);
  }
}

TEST(PointDriversWait, ADelayBelowOneSpinsNothingButTheWritesAreAllMade) {
  for (std::int32_t delay : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(delay);
    Rig rig;
    // Leaves both counters at 1000, so the zeros checked below prove that a short delay resets
    // them rather than leaving them untouched.
    rig.drivers.SendPointNormDac08(1, 2, 0, 1000);
    rig.drivers.SendPointDac0832(1, 2, 3, 1000);
    rig.recording->writes.clear();
    rig.drivers.SendPointNormDac08(1, 2, 0, delay);
    rig.drivers.SendPointDac0832(1, 2, 3, delay);
    // Five writes from the first driver and six from the second.
    EXPECT_EQ(rig.recording->writes.size(), 11u);
    EXPECT_EQ(rig.drivers.NormDac08Counter(), 0);
    EXPECT_EQ(rig.drivers.Dac0832Counter(), 0);
  }
}

// A run of points, as output sends a frame's, against the same points sent one at a time: the
// same writes, the same waits handed to a trace (below 1 as well), the counters left alike.
TEST(PointDriversRun, WritesAndWaitsAsItsPointsSentOneAtATime) {
  const std::vector<ControlPoint> control = {NormDac08Point(1, 2, kControlLit),
                                             NormDac08Point(3, 4, kControlBlank)};
  const std::vector<ColourPoint> colour = {{5, 6, 7}, {8, 9, 0}};
  for (const std::int32_t delay : {0, -3, 4}) {
    for (const bool traced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "delay " << delay << (traced ? ", traced" : ""));
      // Fresh rigs for each combination, so no counter or write carries over from the one before.
      Rig one, run;
      std::vector<std::int32_t> oneWaits, runWaits;
      // Without a replaced wait the drivers spin on their counters; both ways have to match
      // between single points and runs.
      if (traced) {
        one.drivers.ReplaceWait([&](std::int32_t d) { oneWaits.push_back(d); });
        run.drivers.ReplaceWait([&](std::int32_t d) { runWaits.push_back(d); });
      }
      // Gives both rigs the same earlier point with a wait of 7, so a run that treats the old
      // counter differently from single points is caught even at delay 0 or -3.
      for (Rig* rig : {&one, &run}) rig->drivers.SendPointNormDac08(9, 9, kControlLit, 7);
      for (const ControlPoint& p : control)
        one.drivers.SendPointNormDac08(p.x, p.y, p.control, delay);
      for (const ColourPoint& p : colour) one.drivers.SendPointDac0832(p.x, p.y, p.z, delay);
      run.drivers.SendPointsNormDac08(control, delay);
      run.drivers.SendPointsDac0832(colour, delay);
      EXPECT_EQ(run.recording->writes, one.recording->writes);
      EXPECT_EQ(runWaits, oneWaits);
      // One wait for the opening point, two for the control points and two for the colour points.
      // Delays below 1 are handed to the trace as well, so the count is five for each delay.
      EXPECT_EQ(oneWaits.size(), traced ? 5u : 0u);
      EXPECT_EQ(run.drivers.NormDac08Counter(), one.drivers.NormDac08Counter());
      EXPECT_EQ(run.drivers.Dac0832Counter(), one.drivers.Dac0832Counter());
    }
  }
}

TEST(PointDriversWait, TheBusyWaitSpinsExactlyItsCountInSteps) {
  for (std::int32_t delay : {-5, 0, 1, 2, 7, 1000, 1 << 20}) {
    SCOPED_TRACE(delay);
    // Starts at an odd value so that a wait which fails to reset the counter is seen, even when it
    // makes no step.
    volatile std::int32_t counter = -42;
    std::int32_t counts = 0;
    bool stepsByOne = true;
    BusyWait(counter, delay, [&] {
      ++counts;
      // The step callback runs after the increment: at the first call counts and counter are both
      // 1.
      stepsByOne = stepsByOne && counter == counts;
    });
    EXPECT_EQ(counts, delay < 1 ? 0 : delay);
    EXPECT_TRUE(stepsByOne);
    // For a delay below 1 this means the counter was set to 0, not left at -42.
    EXPECT_EQ(counter, counts);
  }
}

TEST(PointDriversWait, EachDriverSpinsItsDelayOnItsOwnCounterKeptBetweenPoints) {
  Rig rig;
  // This delay and the 65537 below do not fit in 16 bits, so a counter cut to that width would
  // fail.
  rig.drivers.SendPointNormDac08(1, 2, 0, 123457);
  EXPECT_EQ(rig.drivers.NormDac08Counter(), 123457);
  EXPECT_EQ(rig.drivers.Dac0832Counter(), 0);
  rig.drivers.SendPointDac0832(1, 2, 3, 65537);
  EXPECT_EQ(rig.drivers.Dac0832Counter(), 65537);
  EXPECT_EQ(rig.drivers.NormDac08Counter(), 123457);
  rig.drivers.SendPointNormDac08(1, 2, 1, 3);
  // The count starts again from zero with each point: 3, not 123460, while the other driver's
  // counter keeps its value.
  EXPECT_EQ(rig.drivers.NormDac08Counter(), 3);
  EXPECT_EQ(rig.drivers.Dac0832Counter(), 65537);
}

}  // namespace
}  // namespace vmb
