// The Helios output: a show's frames reach the DAC in order with their rates, colours and
// blanking, the status asked before every frame, the frames held on the show's clock, the dark
// rest frame and the stop at the end; through the recording DAC of traces as line by line; and
// a DAC that is not attached, falls silent, goes away, never gets ready or lets a frame time
// out, and a stop while a frame is held or while the DAC is busy. On a fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/helios/HeliosOutput.h"
#include "output/helios/HeliosRecording.h"
#include "support/FakeHelios.h"
#include "support/IdnReceiver.h"
#include "support/ShowEnds.h"

namespace vmb {
namespace {

using test::CountingPacing;
using test::FakeHeliosDac;
using test::HeliosFrameSeen;
using test::ShowEnd;

// `count` points that differ in position, colour and blanking.
std::vector<OutputPoint> PointsOf(int count, int seed = 0) {
  std::vector<OutputPoint> points(count);
  for (int i = 0; i < count; ++i)
    points[i] = {.X = std::int16_t(i * 37 % 60000 + seed - 30000),
                 .Y = std::int16_t(20000 - i * 11 % 50000 - seed),
                 .Blanked = (i + seed) % 4 == 1,
                 .Color = MakeRgb(std::uint8_t(i + seed), std::uint8_t(2 * i), 200)};
  return points;
}

// What the DAC should be sent of `points`: every `step`-th from `first`, `count` of them.
std::vector<helios::Point> Expected(const std::vector<OutputPoint>& points, const idn::Axes& axes,
                                    std::size_t first = 0, std::size_t count = SIZE_MAX,
                                    std::size_t step = 1) {
  std::vector<helios::Point> expected;
  for (std::size_t i = first; i < points.size() && expected.size() < count; i += step)
    expected.push_back(helios::PointOf(points[i], axes));
  return expected;
}

const std::vector<helios::Point> kDarkCentre(10, helios::Point{2048, 2048, 0, 0, 0, 0});

struct DacFrame {
  std::vector<helios::Point> points;
  std::uint16_t rate;
};

TEST(HeliosOutput, ShowReachesTheDacInOrderWithRatesColoursBlankingAndTheStatusBeforeEach) {
  DacSettings dac;
  dac.InvertY = 1;
  dac.SwapXY = 1;
  const idn::Axes axes{false, true, true};
  const std::vector<OutputPoint> small = PointsOf(3), one = PointsOf(1, 5),
                                 split = PointsOf(5000, 7), refused = PointsOf(45, 9),
                                 fast = PointsOf(10, 11);
  const std::vector<OutputFrame> show = {
      {small, 2, 1000}, {one, 1, 30000}, {split, 2, 20000}, {refused, 1, 30000}, {fast, 1, 100000}};
  const std::vector<DacFrame> expected = {
      {Expected(small, axes), 1000},
      {Expected(one, axes), 30000},
      {Expected(split, axes, 0, 2500), 20000},  // split in two, shown twice over
      {Expected(split, axes, 2500), 20000},
      {Expected(split, axes, 0, 2500), 20000},
      {Expected(split, axes, 2500), 20000},
      {Expected(refused, axes, 0, 44), 29333},  // one short, at a rate that keeps its time
      {Expected(fast, axes, 0, 5, 2), 50000},   // every other point at half the rate
      {kDarkCentre, 1000}};

  FakeHeliosDac fake;
  HeliosOutput output(3, dac, fake.Link());
  EXPECT_EQ(output.Name(), "Helios 3");
  ASSERT_TRUE(output.Begin());
  EXPECT_EQ(fake.openedIndex, 3u);
  EXPECT_EQ(output.Name(), "Helios 3 (Fake Helios)");
  CountingPacing pacing;
  const double start = fake.now;
  std::vector<double> dues;
  double due = start;
  for (const OutputFrame& frame : show) {
    dues.push_back(due);
    ASSERT_TRUE(output.Play(frame, pacing));
    due += frame.Repeat * double(frame.Points.size()) / frame.PointRate;
  }
  output.Rest();
  output.End();

  EXPECT_EQ(fake.faults, std::vector<std::string>());
  ASSERT_EQ(fake.frames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fake.frames[i].points, expected[i].points);
    EXPECT_EQ(fake.frames[i].rate, expected[i].rate);
    EXPECT_EQ(fake.frames[i].flags, 0);
  }
  // Each show frame goes out when those before it have been shown, the pieces of the split one
  // as soon as the DAC takes them; the rest frame when the show's time is over.
  for (const auto& [frame, at] :
       {std::pair{0, dues[0]}, {1, dues[1]}, {2, dues[2]}, {6, dues[3]}, {7, dues[4]}, {8, due}}) {
    SCOPED_TRACE(frame);
    EXPECT_GE(fake.frames[frame].at, at);
    EXPECT_LT(fake.frames[frame].at, at + 0.01);
  }
  // Opened: asked for readiness, name and firmware, shutter opened; every frame after a status
  // request; the end stops the DAC before the dark frame and after it, then closes the shutter.
  EXPECT_TRUE(fake.order.starts_with("svno")) << fake.order;
  EXPECT_TRUE(fake.order.ends_with("xsfxc")) << fake.order;
  for (std::size_t at = fake.order.find('f'); at != std::string::npos;
       at = fake.order.find('f', at + 1))
    EXPECT_EQ(fake.order[at - 1], 's') << at;
  for (const test::HeliosTransferSeen& transfer : fake.transfers)
    EXPECT_EQ(transfer.timeoutMs,
              helios::TransferTimeoutMs(transfer.kind == transfer.Bulk ? transfer.bytes.size()
                                                                       : helios::kControlSize));
}

TEST(HeliosOutput, TraceWritesEveryTransferOneALineWithTheDacAlwaysReady) {
  std::string trace;
  DacSettings dac;
  dac.InvertX = 1;
  HeliosOutput output(0, dac, TracingHeliosLink(trace));
  ASSERT_TRUE(output.Begin());
  EXPECT_EQ(output.Name(), "Helios 0 (Helios trace)");
  CountingPacing pacing;
  const std::vector<OutputPoint> first = {{.X = -32768, .Y = 32767, .Color = MakeRgb(1, 2, 3)},
                                          {.X = 0, .Y = 0, .Blanked = true}};
  const std::vector<OutputPoint> second = PointsOf(300, 3), third = PointsOf(6000, 4);
  ASSERT_TRUE(output.Play({first, 3, 1000}, pacing));
  ASSERT_TRUE(output.Play({second, 1, 12000}, pacing));
  ASSERT_TRUE(output.Play({third, 1, 30000}, pacing));
  output.Rest();
  output.End();

  const std::vector<test::TracedTransfer> lines = test::ReadHeliosTrace(trace);
  std::vector<std::string> kinds;
  for (const auto& line : lines) kinds.push_back(line.kind);
  ASSERT_EQ(lines.size(), 4 + 2 + 2 + 4 + 3 + 2u) << trace;
  // Begin: status, firmware version, name, shutter open.
  EXPECT_TRUE(
      trace.starts_with("INT 0300\nINT 0400\nINT 0500\nINT 0201\n"
                        "INT 0300\nBULK FFFFFF010203FF7FF80000000000E803020000\n"))
      << trace;
  const idn::Axes axes{true, false, false};
  const std::vector<std::pair<std::size_t, DacFrame>> frames = {
      {7, {Expected(second, axes), 12000}},
      {9, {Expected(third, axes, 0, 3000), 30000}},
      {11, {Expected(third, axes, 3000), 30000}},
      {14, {kDarkCentre, 1000}}};
  for (const auto& [line, expected] : frames) {
    SCOPED_TRACE(line);
    EXPECT_EQ(lines[line - 1].kind, "INT");
    EXPECT_EQ(lines[line - 1].bytes, (std::vector<std::uint8_t>{0x03, 0x00}));
    ASSERT_EQ(lines[line].kind, "BULK");
    const std::optional<HeliosFrameSeen> seen = test::ReadHeliosFrame(lines[line].bytes);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->points, expected.points);
    EXPECT_EQ(seen->rate, expected.rate);
  }
  EXPECT_TRUE(trace.ends_with("INT 0100\nINT 0200\n")) << trace;
  EXPECT_EQ(lines[12].bytes, (std::vector<std::uint8_t>{0x01, 0x00}));  // stop before the rest
}

TEST(HeliosOutput, FramesStayOnTheShowsClockWhenTheWalkIsSlow) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(100);
  constexpr int kFrames = 1000;
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_TRUE(output.Play({points, 1, 10000}, pacing));  // 10 ms each
    fake.now += 0.002;                                     // the walk reads the next frame
  }
  EXPECT_EQ(fake.faults, std::vector<std::string>());
  ASSERT_EQ(fake.frames.size(), std::size_t(kFrames));
  // Late by the walk's time and a status request, never by more: the lateness does not add up.
  for (int i = 1; i < kFrames; ++i) {
    const double late = fake.frames[i].at - fake.frames[0].at - i * 0.01;
    ASSERT_GE(late, 0.002 - 1e-9) << i;
    ASSERT_LT(late, 0.004) << i;
  }
}

TEST(HeliosOutput, HeldFrameLetsEventsRunAndKeepsAskingTheDac) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing(&fake.now);
  const double start = fake.now;
  ASSERT_TRUE(output.Play({PointsOf(10), 3, 10}, pacing));  // 1 s a scan, shown 3 times
  EXPECT_GE(fake.now - start, 3.0);
  EXPECT_LT(fake.now - start, 3.01);
  EXPECT_EQ(fake.frames.size(), 1u);
  const std::string held = fake.order.substr(fake.order.find('f') + 1);
  EXPECT_GE(held.size(), 10u) << fake.order;  // a status request about every quarter second
  EXPECT_EQ(held, std::string(held.size(), 's'));
  ASSERT_GT(pacing.times.size(), 500u);
  for (std::size_t i = 1; i < pacing.times.size(); ++i)
    EXPECT_LE(pacing.times[i] - pacing.times[i - 1], 0.0051) << i;
}

TEST(HeliosOutput, StopDuringAHeldFrameReturnsAtOnceAndTheLaserRestsDark) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing(&fake.now, 3);
  const double start = fake.now;
  ASSERT_TRUE(output.Play({PointsOf(1000), 5, 1000}, pacing));  // 5 s asked for
  EXPECT_EQ(pacing.calls, 3);
  EXPECT_LT(fake.now - start, 0.03);
  output.Rest();
  output.End();
  EXPECT_EQ(fake.faults, std::vector<std::string>());
  ASSERT_EQ(fake.frames.size(), 2u);
  EXPECT_EQ(fake.frames[1].points, kDarkCentre);
  EXPECT_TRUE(fake.order.ends_with("xsfxc")) << fake.order;
}

TEST(HeliosOutput, StopWhileTheDacIsBusyReturnsAtOnce) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing(&fake.now, 3);
  const double start = fake.now;
  // Two pieces of 25 s each, twice: the third piece waits for the DAC to start the second.
  ASSERT_TRUE(output.Play({PointsOf(5000), 2, 100}, pacing));
  EXPECT_EQ(pacing.calls, 3);
  EXPECT_LT(fake.now - start, 0.05);
  EXPECT_EQ(fake.frames.size(), 2u);
  output.Rest();
  output.End();
  EXPECT_EQ(fake.faults, std::vector<std::string>());
  EXPECT_EQ(fake.frames.back().points, kDarkCentre);
}

// However the show ends, the Helios is stopped and its shutter closed; at its end and after a
// stop its last frame is dark at the centre. A DAC that no longer becomes ready takes no dark
// frame, but the stop and the closed shutter still reach it.
TEST(HeliosOutput, TheLaserIsLeftDarkAtEveryEndOfTheShow) {
  for (const ShowEnd end : {ShowEnd::RanOut, ShowEnd::Stopped, ShowEnd::Failed}) {
    SCOPED_TRACE(test::NameOf(end));
    FakeHeliosDac fake;
    HeliosOutput output(0, DacSettings{}, fake.Link());
    const Status played = test::PlayShowToItsEnd(end, output, [&] { fake.neverReady = true; });
    EXPECT_EQ(played.ok(), end != ShowEnd::Failed);
    EXPECT_EQ(fake.faults, std::vector<std::string>());
    ASSERT_FALSE(fake.frames.empty());
    if (end == ShowEnd::Failed) {
      EXPECT_TRUE(fake.order.ends_with("xc")) << fake.order;
    } else {
      EXPECT_EQ(fake.frames.back().points, kDarkCentre);
      EXPECT_TRUE(fake.order.ends_with("xsfxc")) << fake.order;
    }
  }
}

TEST(HeliosOutput, FailuresSayWhatHappenedToTheDac) {
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(100);
  {
    FakeHeliosDac fake;
    fake.refuseOpen = "No Helios DAC is attached.";
    HeliosOutput output(0, DacSettings{}, fake.Link());
    EXPECT_EQ(output.Begin().message(), "No Helios DAC is attached.");
    EXPECT_EQ(output.Play({points, 1, 1000}, pacing).message(), "The Helios DAC 0 is not open.");
    output.Rest();
    output.End();
    EXPECT_TRUE(fake.transfers.empty());
  }
  {
    FakeHeliosDac fake;
    fake.silent = true;
    HeliosOutput output(1, DacSettings{}, fake.Link());
    const double start = fake.now;
    EXPECT_EQ(output.Begin().message(), "The Helios DAC 1 has answered nothing for a second.");
    EXPECT_GE(fake.now - start, 1.0);
    EXPECT_LT(fake.now - start, 1.1);
  }
  struct Case {
    const char* what;
    void (*fail)(FakeHeliosDac&);
    std::string message;
  };
  for (const Case& c : {Case{"silent", [](FakeHeliosDac& f) { f.silent = true; },
                             "The Helios DAC 0 has answered nothing for a second."},
                        Case{"unplugged", [](FakeHeliosDac& f) { f.gone = "has been unplugged"; },
                             "The Helios DAC 0 has been unplugged."},
                        Case{"never ready", [](FakeHeliosDac& f) { f.neverReady = true; },
                             "The Helios DAC 0 has not become ready for a frame for a second."},
                        Case{"takes no frame", [](FakeHeliosDac& f) { f.bulkTimeOuts = 1000; },
                             "The Helios DAC 0 has taken no frame for a second."}}) {
    SCOPED_TRACE(c.what);
    FakeHeliosDac fake;
    HeliosOutput output(0, DacSettings{}, fake.Link());
    ASSERT_TRUE(output.Begin());
    ASSERT_TRUE(output.Play({points, 1, 1000}, pacing));
    c.fail(fake);
    const double start = fake.now;
    EXPECT_EQ(output.Play({points, 1, 1000}, pacing).message(), c.message);
    EXPECT_LT(fake.now - start, 2.5);
    output.Rest();
    output.End();
  }
  {
    // Silent while a long frame is held: the show ends within about a second, not at its end.
    FakeHeliosDac fake;
    HeliosOutput output(0, DacSettings{}, fake.Link());
    ASSERT_TRUE(output.Begin());
    fake.silent = true;
    const double start = fake.now;
    EXPECT_EQ(output.Play({points, 100, 10}, pacing).message(),  // 1,000 s asked for
              "The Helios DAC 0 has answered nothing for a second.");
    EXPECT_LT(fake.now - start, 2.0);
  }
}

TEST(HeliosOutput, FrameNotTakenInTimeGoesAgainAfterAStatusRequest) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  fake.bulkTimeOuts = 2;
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(200);
  ASSERT_TRUE(output.Play({points, 1, 10000}, pacing));
  EXPECT_EQ(fake.faults, std::vector<std::string>());
  ASSERT_EQ(fake.frames.size(), 1u);
  EXPECT_EQ(fake.frames[0].points, Expected(points, {}));
}

TEST(HeliosOutput, FrameTooSlowForTheDacCannotBePlayedAndTheShowGoesOn) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const Status tooSlow = output.Play({PointsOf(20), 1, 6}, pacing);
  ASSERT_FALSE(tooSlow);
  EXPECT_EQ(tooSlow.failure().kind, Failure::Kind::Notice);
  EXPECT_NE(tooSlow.message().find("cannot be played"), std::string::npos) << tooSlow.message();
  EXPECT_FALSE(HeliosOutput::CannotBePlayed({PointsOf(20), 1, 7}).has_value());
  EXPECT_TRUE(fake.frames.empty());
  ASSERT_TRUE(output.Play({PointsOf(5), 1, 1000}, pacing));
  EXPECT_EQ(fake.frames.size(), 1u);
}

TEST(HeliosOutput, FramesShownNotAtAllSendNothing) {
  FakeHeliosDac fake;
  HeliosOutput output(0, DacSettings{}, fake.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const double start = fake.now;
  const std::size_t transfers = fake.transfers.size();
  ASSERT_TRUE(output.Play({PointsOf(10), 0, 1000}, pacing));
  ASSERT_TRUE(output.Play({{}, 3, 1000}, pacing));
  EXPECT_EQ(fake.transfers.size(), transfers);
  EXPECT_EQ(fake.now, start);
}

}  // namespace
}  // namespace vmb
