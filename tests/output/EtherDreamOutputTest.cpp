// The Ether Dream session: the show's points in order with their colours, rates and rate marks,
// the buffer kept filled and never overfilled, stops, the dark end, the troubles it comes
// through with a note (a stream that ran dry, a buffer with less room than reckoned) and the
// faults that end a show (an emergency stop, a lost connection, a silent or stuck DAC). On a
// fake clock where the timing matters, on loopback to the test DAC where the sockets do.
#include <gtest/gtest.h>

#include <vector>

#include "output/etherdream/EtherDreamOutput.h"
#include "support/CountingPacing.h"
#include "support/EtherDreamTestDac.h"
#include "support/OutputPoints.h"
#include "support/ShowEnds.h"

namespace vmb {
namespace {

using test::CountingPacing;
using test::EtherDreamDacModel;
using test::EtherDreamPointSeen;
using test::FakeEtherDreamLink;
using test::PointsOf;
using test::ShowEnd;

struct Frame {
  std::vector<OutputPoint> points;
  int repeat;
  std::int32_t rate;
};

// A point as the DAC should play it: control, position, colour, and the rate it plays at.
struct Expected {
  etherdream::Point point;
  std::uint32_t rate;
};

// What the DAC should play of `show`: every frame's points Repeat times over, the first point
// of an item at a new rate marked to take it.
std::vector<Expected> ExpectedOf(const std::vector<Frame>& show, const idn::Axes& axes) {
  std::vector<Expected> expected;
  std::int32_t rate = 0;
  for (const Frame& frame : show)
    for (int r = 0; r < frame.repeat; ++r)
      for (const OutputPoint& point : frame.points) {
        const bool mark = rate != 0 && rate != frame.rate;
        rate = frame.rate;
        expected.push_back(
            {etherdream::PointOf(point, axes, mark ? etherdream::kTakeQueuedRate : 0),
             std::uint32_t(frame.rate)});
      }
  return expected;
}

etherdream::Point PointOf(const EtherDreamPointSeen& seen) {
  return {seen.control, seen.x,         seen.y,     seen.red,  seen.green,
          seen.blue,    seen.intensity, seen.user1, seen.user2};
}

// Checks that the DAC played `expected` first, then only dark points at the centre, and that the
// stream then stopped.
void ExpectPlayed(const EtherDreamDacModel& dac, const std::vector<Expected>& expected) {
  ASSERT_GT(dac.played.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(PointOf(dac.played[i]), expected[i].point) << "point " << i;
    ASSERT_EQ(dac.played[i].rate, expected[i].rate) << "point " << i;
  }
  for (std::size_t i = expected.size(); i < dac.played.size(); ++i)
    ASSERT_EQ(PointOf(dac.played[i]), etherdream::Point{}) << "point " << i;
  EXPECT_TRUE(dac.commands.ends_with('s')) << dac.commands;
  EXPECT_EQ(dac.playback, 0);
  EXPECT_EQ(dac.faults, std::vector<std::string>());
}

// Items at three rates, frames repeated, one longer than the buffer: about 0.7 s.
const std::vector<Frame> kShow = {{PointsOf(300), 2, 30000},     {PointsOf(300, 1), 2, 30000},
                                  {PointsOf(50, 2), 3, 12000},   {PointsOf(1, 3), 4, 12000},
                                  {PointsOf(5000, 4), 1, 30000}, {PointsOf(700, 5), 2, 100000}};

TEST(EtherDreamOutput, ShowArrivesWholeInOrderWithColoursRatesAndMarks) {
  DacSettings dac;
  dac.InvertX = 1;
  dac.SwapXY = 1;
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, dac, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  for (const Frame& frame : kShow)
    ASSERT_TRUE(output.Play({frame.points, frame.repeat, frame.rate}, pacing));
  output.Rest();
  output.End();

  ExpectPlayed(link.dac, ExpectedOf(kShow, idn::Axes::Of(dac)));
  EXPECT_EQ(link.dac.underflows, 0);
  EXPECT_EQ(link.dac.fullAnswers, 0);
  EXPECT_EQ(link.dac.invalidAnswers, 0);
  EXPECT_LE(link.dac.mostFullness, EtherDreamDacModel::kCapacity);
  EXPECT_EQ(link.dac.begunRates, std::vector<std::uint32_t>{30000});
  EXPECT_EQ(link.dac.queuedRates, (std::vector<std::uint32_t>{12000, 30000, 100000}));
  EXPECT_TRUE(link.dac.commands.starts_with("pd")) << link.dac.commands;
  EXPECT_TRUE(output.TakeNotes().empty());
}

TEST(EtherDreamOutput, BufferIsFilledBeforeItPlaysAndThenKeptBelowItsCapacity) {
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing(&link.now);
  const double start = link.now;
  ASSERT_TRUE(output.Play({PointsOf(1000), 30, 30000}, pacing));  // 1 s of points
  // The begin came once the buffer held what it is kept at, and the DAC has played all but that.
  const std::size_t begin = link.dac.commands.find('b');
  ASSERT_NE(begin, std::string::npos);
  EXPECT_GT(begin, 1u);
  EXPECT_EQ(link.dac.commands.substr(0, begin), std::string("p") + std::string(begin - 1, 'd'));
  EXPECT_GT(link.now - start, 0.8);
  EXPECT_LT(link.now - start, 1.0);
  EXPECT_GT(link.dac.mostFullness, 1500u);
  EXPECT_LE(link.dac.mostFullness, EtherDreamDacModel::kCapacity);
  EXPECT_EQ(link.dac.fullAnswers, 0);
  EXPECT_EQ(link.dac.underflows, 0);
  // While it waits for room, window events run every few milliseconds.
  ASSERT_GT(pacing.times.size(), 150u);
  for (std::size_t i = 1; i < pacing.times.size(); ++i)
    EXPECT_LE(pacing.times[i] - pacing.times[i - 1], 0.0051) << i;
}

TEST(EtherDreamOutput, StopReturnsAtOnceAndTheBeamEndsDarkAtTheCentre) {
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing(&link.now, 40);
  const double start = link.now;
  ASSERT_TRUE(output.Play({PointsOf(1000), 50, 10000}, pacing));  // 5 s asked for
  EXPECT_EQ(pacing.calls, 40);
  EXPECT_LT(link.now - start, 0.5);
  const double stopped = link.now;
  output.Rest();
  output.End();
  EXPECT_LT(link.now - stopped, 0.25);  // what the buffer held played out, then the dark
  ASSERT_FALSE(link.dac.played.empty());
  EXPECT_EQ(PointOf(link.dac.played.back()), etherdream::Point{});
  EXPECT_TRUE(link.dac.commands.ends_with('s')) << link.dac.commands;
  EXPECT_EQ(link.dac.underflows, 0);
}

TEST(EtherDreamOutput, ShowShorterThanTheBufferPlaysAtItsEnd) {
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<Frame> show = {{PointsOf(20), 1, 20000}};
  ASSERT_TRUE(output.Play({show[0].points, 1, 20000}, pacing));
  EXPECT_TRUE(link.dac.played.empty());  // still filling
  output.Rest();
  output.End();
  ExpectPlayed(link.dac, ExpectedOf(show, {}));
}

TEST(EtherDreamOutput, FramesShownNotAtAllSendNothing) {
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const double start = link.now;
  ASSERT_TRUE(output.Play({PointsOf(10), 0, 1000}, pacing));
  ASSERT_TRUE(output.Play({{}, 3, 1000}, pacing));
  EXPECT_EQ(link.dac.commands, "p");
  EXPECT_EQ(link.now, start);
}

TEST(EtherDreamOutput, StreamThatRanDryIsStartedAgainWithOneNote) {
  FakeEtherDreamLink link;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<Frame> show = {
      {PointsOf(3000), 1, 30000}, {PointsOf(3000, 1), 1, 30000}, {PointsOf(3000, 2), 1, 30000}};
  for (const Frame& frame : show) {
    ASSERT_TRUE(output.Play({frame.points, 1, frame.rate}, pacing));
    link.now += 2;  // the walk takes its time: the buffer runs dry
  }
  output.Rest();
  output.End();
  ExpectPlayed(link.dac, ExpectedOf(show, {}));
  EXPECT_EQ(link.dac.underflows, 3);
  EXPECT_EQ(output.TakeNotes(), std::vector<std::string>{"The Ether Dream at 127.0.0.1:7765 ran "
                                                         "out of points and was started again."});
  EXPECT_TRUE(output.TakeNotes().empty());
}

TEST(EtherDreamOutput, PointsRefusedForAFullBufferAreSentAgainWithOneNote) {
  FakeEtherDreamLink link;
  link.dac.refuseData = 5;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  for (const Frame& frame : kShow)
    ASSERT_TRUE(output.Play({frame.points, frame.repeat, frame.rate}, pacing));
  output.Rest();
  output.End();
  ExpectPlayed(link.dac, ExpectedOf(kShow, {}));
  EXPECT_EQ(link.dac.fullAnswers, 5);
  EXPECT_EQ(output.TakeNotes(),
            std::vector<std::string>{"The Ether Dream at 127.0.0.1:7765 had less room in its "
                                     "buffer than reckoned; the points it refused were sent "
                                     "again."});
}

TEST(EtherDreamOutput, EmergencyStopAtConnectIsClearedWhenItCanBe) {
  {
    FakeEtherDreamLink link;
    link.dac.lightEngine = 3;
    EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
    ASSERT_TRUE(output.Begin());
    EXPECT_EQ(link.dac.commands, "cp");
  }
  {
    FakeEtherDreamLink link;
    link.dac.lightEngine = 3;
    link.dac.clearable = false;
    EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
    EXPECT_EQ(output.Begin().message(),
              "The Ether Dream at 127.0.0.1:7765 is in an emergency stop that it does not clear: "
              "check its interlock.");
  }
}

TEST(EtherDreamOutput, StreamLeftPlayingByAnotherProgramIsStoppedFirst) {
  FakeEtherDreamLink link;
  link.dac.playback = 2;
  EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  EXPECT_EQ(link.dac.commands, "sp");
}

// The faults that end a show: each gives its reason, Play fails, and nothing hangs.
TEST(EtherDreamOutput, FaultsEndTheShowWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(FakeEtherDreamLink&)> fault;  // after the first frame
    std::string message;
  };
  const std::vector<Case> cases = {
      {"emergency stop",
       [](FakeEtherDreamLink& l) { l.dac.emergencyStopAtData = l.dac.dataCommands; },
       "The Ether Dream at 127.0.0.1:7765 went into an emergency stop."},
      {"lost connection", [](FakeEtherDreamLink& l) { l.dropped = true; },
       "The Ether Dream at 127.0.0.1:7765 closed the connection."},
      {"silence", [](FakeEtherDreamLink& l) { l.silent = true; },
       "The Ether Dream at 127.0.0.1:7765 has answered nothing for a second."},
      {"stuck buffer", [](FakeEtherDreamLink& l) { l.dac.frozen = true; },
       "The Ether Dream at 127.0.0.1:7765 keeps its buffer full: it has taken no points for a "
       "second."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEtherDreamLink link;
    EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
    ASSERT_TRUE(output.Begin());
    CountingPacing pacing;
    ASSERT_TRUE(output.Play({PointsOf(3000), 1, 30000}, pacing));
    c.fault(link);
    const double start = link.now;
    const Status played = output.Play({PointsOf(30000), 10, 30000}, pacing);
    EXPECT_EQ(played.message(), c.message);
    EXPECT_EQ(played.failure().kind, Failure::Kind::Error);
    EXPECT_LT(link.now - start, 3.0);
    const std::size_t commands = link.dac.commands.size();
    output.Rest();
    output.End();
    EXPECT_EQ(link.dac.commands.size(), commands);  // the connection is given up
    EXPECT_FALSE(output.Play({PointsOf(5), 1, 1000}, pacing));
  }
}

// However the show ends, the Ether Dream plays nothing lit after it: at its end and after a
// stop the buffer plays out into dark points at the centre and the stream is stopped; a DAC
// that went into an emergency stop has stopped its stream itself.
TEST(EtherDreamOutput, TheLaserIsLeftDarkAtEveryEndOfTheShow) {
  for (const ShowEnd end : {ShowEnd::RanOut, ShowEnd::Stopped, ShowEnd::Failed}) {
    SCOPED_TRACE(test::NameOf(end));
    FakeEtherDreamLink link;
    EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
    const Status played = test::PlayShowToItsEnd(
        end, output, [&] { link.dac.emergencyStopAtData = link.dac.dataCommands; });
    EXPECT_EQ(played.ok(), end != ShowEnd::Failed);
    ASSERT_FALSE(link.dac.played.empty());
    EXPECT_EQ(link.dac.playback, 0);
    if (end == ShowEnd::Failed) {
      EXPECT_EQ(link.dac.lightEngine, 3);
    } else {
      EXPECT_EQ(PointOf(link.dac.played.back()), etherdream::Point{});
      EXPECT_TRUE(link.dac.commands.ends_with('s')) << link.dac.commands;
    }
  }
}

TEST(EtherDreamOutput, FailuresAtTheStartSayWhatHappened) {
  {
    FakeEtherDreamLink link;
    link.refuseOpen = "cannot be reached (Network is unreachable)";
    EtherDreamOutput output({"127.0.0.1"}, DacSettings{}, link.Link());
    EXPECT_EQ(output.Begin().message(),
              "The Ether Dream at 127.0.0.1:7765 cannot be reached (Network is unreachable).");
    output.Rest();
    output.End();
    EXPECT_TRUE(link.dac.commands.empty());
  }
  {
    FakeEtherDreamLink link;
    link.silent = true;
    EtherDreamOutput output({"127.0.0.1", 7000}, DacSettings{}, link.Link());
    const double start = link.now;
    EXPECT_EQ(output.Begin().message(),
              "The Ether Dream at 127.0.0.1:7000 has answered nothing for a second.");
    EXPECT_NEAR(link.now - start, 1.0, 0.01);
  }
}

TEST(EtherDreamOutput, NamesItsLaser) {
  EXPECT_EQ(EtherDreamOutput({"192.168.1.20"}, DacSettings{}).Name(),
            "Ether Dream 192.168.1.20:7765");
}

// Rates at which the buffer holds 0.2 s, so that a busy test machine does not starve the DAC:
// about 0.4 s.
const std::vector<Frame> kSlowShow = {{PointsOf(300), 2, 8000},
                                      {PointsOf(50, 2), 3, 4000},
                                      {PointsOf(1, 3), 4, 4000},
                                      {PointsOf(2000, 4), 1, 8000}};

TEST(EtherDreamLoopback, ShowPlayedToTheTestDacArrivesWhole) {
  test::EtherDreamTestDac dac;
  EtherDreamOutput output(dac.Target(), DacSettings{}, {});
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  for (const Frame& frame : kSlowShow)
    ASSERT_TRUE(output.Play({frame.points, frame.repeat, frame.rate}, pacing));
  output.Rest();
  output.End();
  ASSERT_TRUE(dac.WaitUntil([](const auto& seen) { return seen.commands.ends_with('s'); }, 5));
  const EtherDreamDacModel seen = dac.Model();
  ExpectPlayed(seen, ExpectedOf(kSlowShow, {}));
  EXPECT_EQ(seen.queuedRates, (std::vector<std::uint32_t>{4000, 8000}));
  EXPECT_EQ(seen.underflows, 0);
  EXPECT_EQ(seen.fullAnswers, 0);
  EXPECT_EQ(seen.invalidAnswers, 0);
  EXPECT_TRUE(output.TakeNotes().empty());
}

TEST(EtherDreamLoopback, FaultsMidShowEndItWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(test::EtherDreamTestDac&)> fault;
    std::string phrase;
  };
  const std::vector<Case> cases = {
      {"emergency stop",
       [](test::EtherDreamTestDac& d) { d.Change([](auto& m) { m.EmergencyStop(); }); },
       " went into an emergency stop."},
      {"dropped connection", [](test::EtherDreamTestDac& d) { d.DropConnection(); },
       " closed the connection."},
      {"full buffer",
       [](test::EtherDreamTestDac& d) { d.Change([](auto& m) { m.frozen = true; }); },
       " keeps its buffer full: it has taken no points for a second."},
      {"silence", [](test::EtherDreamTestDac& d) { d.FallSilent(); },
       " has answered nothing for a second."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::EtherDreamTestDac dac;
    EtherDreamOutput output(dac.Target(), DacSettings{}, {});
    ASSERT_TRUE(output.Begin());
    CountingPacing pacing;
    ASSERT_TRUE(output.Play({PointsOf(3000), 1, 30000}, pacing));
    c.fault(dac);
    Status played;
    for (int i = 0; i < 50 && played; ++i) played = output.Play({PointsOf(3000), 1, 30000}, pacing);
    EXPECT_EQ(played.message(),
              "The Ether Dream at 127.0.0.1:" + std::to_string(dac.Port()) + c.phrase);
    output.Rest();
    output.End();
  }
}

TEST(EtherDreamLoopback, RefusedPortIsSaid) {
  std::uint16_t port = 0;
  { port = test::EtherDreamTestDac().Port(); }
  EtherDreamOutput output({"127.0.0.1", port}, DacSettings{}, {});
  EXPECT_EQ(output.Begin().message(), "The Ether Dream at 127.0.0.1:" + std::to_string(port) +
                                          " refuses the connection: no Ether Dream listens on "
                                          "that port.");
}

}  // namespace
}  // namespace vmb
