// The IDN session: frames in order with their colours, durations and pacing, the configuration
// and routing flag, the link kept while a frame is held, stops, the rest frame, the close, and a
// receiver that is not there, refuses, falls silent or vanishes. On a fake clock where the
// timing matters, on loopback to the test receiver where the sockets do.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "output/idn/IdnOutput.h"
#include "support/IdnReceiver.h"
#include "support/OutputPoints.h"
#include "support/ShowEnds.h"

namespace vmb {
namespace {

using test::CountingPacing;
using test::FakeIdnLink;
using test::IdnFrameSeen;
using test::PointsOf;
using test::ShowEnd;

// Plays shows through IdnOutput and compares what arrives with what was asked for. The order is
// Begin, Play for each frame, then Rest and End; the datagrams go to a fake link or over sockets
// to a receiver, and an assembler turns them back into frames, configurations and close commands.
// On the fake link, link.now is the only clock: the output's waits move it forward, and tests add
// to it to act as a slow caller. SamplesOf gives the samples expected of a frame, with a single
// point doubled because it is sent twice.
std::vector<idn::Sample> SamplesOf(const std::vector<OutputPoint>& points, const idn::Axes& axes) {
  std::vector<idn::Sample> samples;
  for (const OutputPoint& point : points) samples.push_back(idn::SampleOf(point, axes));
  if (samples.size() == 1) samples.push_back(samples[0]);
  return samples;
}

// Service 4 must turn up again in the configurations the output sends.
const IdnTarget kTarget{"127.0.0.1", idn::kPort, 4, "Laser"};

TEST(IdnOutput, ShowComesBackInOrderWithColoursDurationsAndPacing) {
  // One Play call together with the scan duration the receiver should see.
  struct Played {
    std::vector<OutputPoint> points;
    int repeat;
    std::int32_t rate;
    std::uint32_t duration;  // of one scan, in microseconds
  };
  // The duration is points times 1,000,000 over the rate, rounded: 500 points at 10000 give 50000,
  // and 2000 at 255000 give 7843. A single point counts once although it is sent twice, so 1 at
  // 30000 gives 33 and not 67.
  const std::vector<Played> show = {{PointsOf(3), 2, 1000, 3000},
                                    {PointsOf(1, 5), 1, 30000, 33},
                                    {PointsOf(500, 7), 3, 10000, 50000},
                                    {PointsOf(2000, 9), 1, 255000, 7843}};
  DacSettings dac;
  // These two options correspond to the axes {false, true, true} that the expected samples are
  // built with below.
  dac.InvertY = 1;
  dac.SwapXY = 1;
  FakeIdnLink link;
  IdnOutput output(kTarget, dac, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const double start = link.now;
  for (const Played& frame : show)
    ASSERT_TRUE(output.Play({frame.points, frame.repeat, frame.rate}, pacing));
  output.Rest();
  output.End();

  const test::IdnFrameAssembler& seen = link.assembler;
  EXPECT_EQ(seen.faults, std::vector<std::string>());
  // Each Play sends its frame once, whatever its repeat count; the one frame more is the dark one
  // from Rest.
  ASSERT_EQ(seen.frames.size(), show.size() + 1);
  // Repeats lengthen the time a frame is due to be shown: 3 points twice at 1000 make the second
  // frame due 6 ms after the start, and 500 points three times at 10000 push the fourth back by
  // 150 ms.
  double due = start;
  for (std::size_t i = 0; i < show.size(); ++i) {
    SCOPED_TRACE(i);
    const IdnFrameSeen& frame = seen.frames[i];
    EXPECT_EQ(frame.samples, SamplesOf(show[i].points, {false, true, true}));
    EXPECT_EQ(frame.duration, show[i].duration);
    EXPECT_EQ(frame.chunkFlags, 0);
    EXPECT_NEAR(frame.at, due, 1e-9);  // each frame due when those before it have been shown
    // The timestamp is the link's clock in microseconds, cut to 32 bits, so it wraps on a clock
    // that runs long enough.
    EXPECT_EQ(frame.timestamp, std::uint32_t(std::llround(frame.at * 1e6)));
    due += show[i].repeat * double(show[i].points.size()) / show[i].rate;
    ASSERT_TRUE(frame.configuration.has_value());
    // Every frame carries the configuration, but only the first one asks for routing.
    EXPECT_EQ(frame.configuration->flags, i == 0 ? idn::kRoutingFlag : 0);
    EXPECT_EQ(frame.configuration->serviceId, 4);
    EXPECT_EQ(frame.configuration->serviceMode, idn::kDiscreteGraphicMode);
    EXPECT_EQ(
        frame.configuration->descriptors,
        std::vector<std::uint16_t>(idn::kXyrgbiDescriptors.begin(), idn::kXyrgbiDescriptors.end()));
  }
  // The first datagram holds 177 samples and each sequel 180, so 11 datagrams reach only 1977 of
  // the 2000 points and a twelfth is needed.
  EXPECT_EQ(seen.frames[3].datagrams, 12);
  const IdnFrameSeen& rest = seen.frames.back();
  // The rest frame is two default samples: centred, without colour or intensity.
  EXPECT_EQ(rest.samples, std::vector<idn::Sample>(2, idn::Sample{}));
  EXPECT_GT(rest.duration, 0u);
  EXPECT_NEAR(rest.at, due, 1e-9);
  ASSERT_EQ(seen.closingConfigurations.size(), 1u);
  EXPECT_EQ(seen.closingConfigurations[0].serviceId, 4);
  EXPECT_EQ(seen.closeCommands, 1);
  // The dark frame must come before the closing configuration and the close command, with nothing
  // sent after them.
  EXPECT_TRUE(seen.order.ends_with("fcx")) << seen.order;
}

TEST(IdnOutput, FramesStayOnTheShowsClockWhenTheWalkIsSlow) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(100);
  // If the 2 ms of each round added up, the last frame would be about 4 s late, far outside the
  // tolerance below.
  constexpr int kFrames = 2000;
  for (int i = 0; i < kFrames; ++i) {
    // Play holds the frame until its end on the show's clock, not for 10 ms from when it was sent.
    // Frame 5 therefore goes out at 0.052 s: due at 0.050, and 2 ms late from the latest walk
    // alone.
    ASSERT_TRUE(output.Play({points, 1, 10000}, pacing));  // 10 ms each
    link.now += 0.002;                                     // the walk reads the next frame
  }
  const std::vector<IdnFrameSeen>& frames = link.assembler.frames;
  ASSERT_EQ(frames.size(), std::size_t(kFrames));
  // Late by the walk's time, never by more: the lateness does not add up.
  for (int i = 1; i < kFrames; ++i)
    ASSERT_NEAR(frames[i].at - frames[0].at, i * 0.01 + 0.002, 1e-6) << i;
}

TEST(IdnOutput, HeldFrameKeepsTheLinkAndLetsEventsRun) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  // Given the link's clock, the pacing notes the time of each call, which the gaps at the end are
  // measured from.
  CountingPacing pacing(&link.now);
  const double start = link.now;
  ASSERT_TRUE(output.Play({PointsOf(10), 3, 10}, pacing));  // 1 s a scan, shown 3 times
  EXPECT_NEAR(link.now - start, 3.0, 1e-9);
  // The three showings are one frame on the wire; void messages and pings fill the rest of the
  // time.
  EXPECT_EQ(link.assembler.frames.size(), 1u);
  EXPECT_GT(link.assembler.voidMessages, 10);
  EXPECT_GT(link.assembler.pings, 10);
  // A long hold must not leave the channel quiet: no gap between channel messages may exceed 0.2
  // s, and the check after the loop covers the stretch from the last message to the return of
  // Play.
  const std::vector<double>& messages = link.assembler.channelMessageTimes;
  for (std::size_t i = 1; i < messages.size(); ++i)
    EXPECT_LE(messages[i] - messages[i - 1], 0.2) << i;
  EXPECT_LE(link.now - messages.back(), 0.2);
  // Over 3 s, calls about 5 ms apart come to some 600. The limit of 0.0051 is those 5 ms with a
  // little room for rounding.
  ASSERT_GT(pacing.times.size(), 500u);
  for (std::size_t i = 1; i < pacing.times.size(); ++i)
    EXPECT_LE(pacing.times[i] - pacing.times[i - 1], 0.0051) << i;
}

TEST(IdnOutput, StopDuringAHeldFrameReturnsAtOnceAndTheLaserRestsDark) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  // The pacing asks for the stop on its third call.
  CountingPacing pacing(&link.now, 3);
  const double start = link.now;
  // A stop is no failure: Play still returns success, only early.
  ASSERT_TRUE(output.Play({PointsOf(1000), 5, 1000}, pacing));  // 5 s asked for
  EXPECT_EQ(pacing.calls, 3);
  // Three calls some 5 ms apart stay below 20 ms, so Play may not finish the scan of 1 s before it
  // returns.
  EXPECT_LT(link.now - start, 0.02);
  output.Rest();
  output.End();
  // The stopped frame is not sent again; the second frame is the dark one.
  ASSERT_EQ(link.assembler.frames.size(), 2u);
  EXPECT_EQ(link.assembler.frames[1].samples, std::vector<idn::Sample>(2, idn::Sample{}));
  EXPECT_TRUE(link.assembler.order.ends_with("fcx")) << link.assembler.order;
}

TEST(IdnOutput, FrameTooLongForIdnCannotBePlayedAndTheShowGoesOn) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(20000);
  const Status tooLong = output.Play({points, 1, 1}, pacing);  // 20,000 s a scan
  ASSERT_FALSE(tooLong);
  // A notice concerns this frame alone, so the session stays usable for the frames after it.
  EXPECT_EQ(tooLong.failure().kind, Failure::Kind::Notice);
  EXPECT_NE(tooLong.message().find("cannot be played"), std::string::npos) << tooLong.message();
  EXPECT_TRUE(IdnOutput::CannotBePlayed({points, 1, 1}).has_value());
  // The duration travels as 24 bits of microseconds, at most 16.777215 s. 20000 points at 1193
  // take 16.764 s and just fit; at 1192 they would take 16.779 s and would not.
  EXPECT_FALSE(IdnOutput::CannotBePlayed({points, 1, 1193}).has_value());  // 16.76 s
  EXPECT_TRUE(link.assembler.frames.empty());

  ASSERT_TRUE(output.Play({PointsOf(5), 1, 1000}, pacing));
  ASSERT_EQ(link.assembler.frames.size(), 1u);
  // The refused frame must not use up the routing flag: the first frame really sent still has to
  // carry it.
  EXPECT_EQ(link.assembler.frames[0].configuration->flags, idn::kRoutingFlag);
}

TEST(IdnOutput, FramesShownNotAtAllSendNothing) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const double start = link.now;
  // A repeat count of 0 and a frame without points both succeed at once, sending nothing and
  // taking no time on the show's clock.
  ASSERT_TRUE(output.Play({PointsOf(10), 0, 1000}, pacing));
  ASSERT_TRUE(output.Play({{}, 3, 1000}, pacing));
  EXPECT_TRUE(link.assembler.frames.empty());
  EXPECT_EQ(link.now, start);
}

TEST(IdnOutput, FailuresSayWhatHappenedToTheLaser) {
  CountingPacing pacing;
  {
    FakeIdnLink link;
    // This text is placed after the laser's address in the message, so it has to read as the rest
    // of that sentence.
    link.refuseOpen = "cannot be reached (Network is unreachable)";
    IdnOutput output(kTarget, DacSettings{}, link.Link());
    EXPECT_EQ(output.Begin().message(),
              "The network laser at 127.0.0.1:7255 cannot be reached (Network is unreachable).");
    // After a failed Begin, Play fails too, while Rest and End can still be called and send
    // nothing.
    EXPECT_FALSE(output.Play({PointsOf(5), 1, 1000}, pacing));
    output.Rest();
    output.End();
    EXPECT_TRUE(link.sent.empty());
  }
  {
    FakeIdnLink link;
    // Begin waits for a sign of life from the receiver and gives up after one second on the link's
    // clock.
    link.silent = true;
    IdnOutput output(kTarget, DacSettings{}, link.Link());
    const double start = link.now;
    EXPECT_EQ(output.Begin().message(),
              "The network laser at 127.0.0.1:7255 has answered nothing for a second.");
    EXPECT_NEAR(link.now - start, 1.0, 1e-9);
  }
  {
    FakeIdnLink link;
    IdnOutput output(kTarget, DacSettings{}, link.Link());
    ASSERT_TRUE(output.Begin());
    // The silence starts after Begin has had its answer, so it is Play that must notice it, during
    // a hold of 5 s that it has to cut short.
    link.silent = true;
    const double start = link.now;
    EXPECT_EQ(output.Play({PointsOf(5000), 1, 1000}, pacing).message(),
              "The network laser at 127.0.0.1:7255 has answered nothing for a second.");
    EXPECT_GT(link.now - start, 1.0);
    EXPECT_LT(link.now - start, 1.5);
  }
}

// However the show ends, the laser's last frame is dark and the channel is closed: a receiver
// that fell silent is sent both all the same, as it may still be listening.
TEST(IdnOutput, TheLaserIsLeftDarkAtEveryEndOfTheShow) {
  for (const ShowEnd end : {ShowEnd::RanOut, ShowEnd::Stopped, ShowEnd::Failed}) {
    SCOPED_TRACE(test::NameOf(end));
    FakeIdnLink link;
    IdnOutput output(kTarget, DacSettings{}, link.Link());
    // The callback silences the link, which is what makes the show fail when the end asked for is
    // Failed.
    const Status played = test::PlayShowToItsEnd(end, output, [&] { link.silent = true; });
    EXPECT_EQ(played.ok(), end != ShowEnd::Failed);
    const test::IdnFrameAssembler& seen = link.assembler;
    // The counts include the dark frame: three frames and the rest when the show runs out, one and
    // the rest when stopped, two and the rest when it fails.
    EXPECT_EQ(seen.frames.size(), end == ShowEnd::RanOut ? 4u : end == ShowEnd::Stopped ? 2u : 3u);
    ASSERT_FALSE(seen.frames.empty());
    EXPECT_EQ(seen.frames.back().samples, std::vector<idn::Sample>(2, idn::Sample{}));
    EXPECT_EQ(seen.closeCommands, 1);
    EXPECT_TRUE(seen.order.ends_with("fcx")) << seen.order;
  }
}

TEST(IdnOutput, AWalkThatTakesItsTimeBetweenFramesIsNoSilence) {
  FakeIdnLink link;
  IdnOutput output(kTarget, DacSettings{}, link.Link());
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  link.now += 3;  // the walk opens a large file
  // The 3 s gap is longer than the second of silence allowed, but nothing was asked of the
  // receiver meanwhile. Time spent outside the output must not count against it, before the first
  // frame or between two frames.
  ASSERT_TRUE(output.Play({PointsOf(100), 1, 1000}, pacing));
  link.now += 3;
  ASSERT_TRUE(output.Play({PointsOf(100), 1, 1000}, pacing));
  EXPECT_EQ(link.assembler.frames.size(), 2u);
}

TEST(IdnOutput, NamesItsLaser) {
  // The service id follows the slash; the name in brackets is left out altogether when it is
  // empty.
  EXPECT_EQ(IdnOutput(kTarget, DacSettings{}).Name(), "IDN 127.0.0.1:7255/4 (Laser)");
  EXPECT_EQ(IdnOutput({"laser.local", 7000, 1, ""}, DacSettings{}).Name(),
            "IDN laser.local:7000/1");
}

TEST(IdnLoopback, ShowPlayedToTheReceiverComesBackWhole) {
  test::IdnTestReceiver receiver;
  // With an empty link in place of the fake one, the output talks over real sockets.
  IdnOutput output(receiver.Target(), DacSettings{}, {});
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<std::vector<OutputPoint>> frames = {PointsOf(2), PointsOf(1, 3),
                                                        PointsOf(2000, 1), PointsOf(40, 2)};
  for (const auto& points : frames) ASSERT_TRUE(output.Play({points, 2, 100000}, pacing));
  output.Rest();
  output.End();
  // The datagrams may still be on their way when End returns. The close command is sent last, so
  // waiting for it comes before reading the assembled frames.
  ASSERT_TRUE(receiver.WaitUntil([](const auto& seen) { return seen.closeCommands == 1; }, 5));
  const test::IdnFrameAssembler seen = receiver.Assembled();
  EXPECT_EQ(seen.faults, std::vector<std::string>());
  ASSERT_EQ(seen.frames.size(), frames.size() + 1);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen.frames[i].samples, SamplesOf(frames[i], {}));
    // At 100000 points a second each point takes 10 microseconds, so 40 points give 400.
    EXPECT_EQ(seen.frames[i].duration, std::uint32_t(std::llround(frames[i].size() * 10.0)));
    ASSERT_TRUE(seen.frames[i].configuration.has_value());
    EXPECT_EQ(seen.frames[i].configuration->flags, i == 0 ? idn::kRoutingFlag : 0);
    EXPECT_EQ(seen.frames[i].configuration->serviceId, test::IdnTestReceiver::kLaserServiceId);
  }
  EXPECT_EQ(seen.frames[2].datagrams, 12);
  EXPECT_EQ(seen.frames.back().samples, std::vector<idn::Sample>(2, idn::Sample{}));
  EXPECT_EQ(seen.closingConfigurations.size(), 1u);
}

TEST(IdnLoopback, RefusedPortIsSaid) {
  test::IdnTestReceiver receiver;
  // The target is taken while the receiver still exists, since its port is needed after it has
  // gone.
  const IdnTarget target = receiver.Target();
  receiver.Vanish();
  IdnOutput output(target, DacSettings{}, {});
  const Status begun = output.Begin();
  EXPECT_EQ(begun.message(), "The network laser at 127.0.0.1:" + std::to_string(target.port) +
                                 " refuses the connection: no IDN receiver listens on that port.");
}

TEST(IdnLoopback, AddressThatCannotBeReachedIsSaid) {
  // A datagram socket may not send to the broadcast address unless it has been allowed to, so this
  // fails on the machine itself. The reason in brackets comes from the system and can differ,
  // hence the check of the beginning only.
  IdnOutput output({"255.255.255.255", idn::kPort, 1, ""}, DacSettings{}, {});
  const Status begun = output.Begin();
  EXPECT_TRUE(
      begun.message().starts_with("The network laser at 255.255.255.255:7255 cannot be "
                                  "reached ("))
      << begun.message();
}

TEST(IdnLoopback, ReceiverThatVanishesMidShowEndsItWithAReason) {
  test::IdnTestReceiver receiver;
  IdnOutput output(receiver.Target(), DacSettings{}, {});
  ASSERT_TRUE(output.Begin());
  CountingPacing pacing;
  const std::vector<OutputPoint> points = PointsOf(500);
  ASSERT_TRUE(output.Play({points, 1, 10000}, pacing));
  receiver.Vanish();
  Status played;
  // The refusal comes back only after something was sent to the closed port, so the first Play may
  // still succeed. The loop ends at the first failure, or after 100 frames of 50 ms, about 5 s.
  for (int i = 0; i < 100 && played; ++i) played = output.Play({points, 1, 10000}, pacing);
  EXPECT_NE(played.message().find("refuses the connection"), std::string::npos) << played.message();
  output.Rest();
  output.End();
}

TEST(IdnLoopback, ReceiverThatFallsSilentEndsTheShowWithinAboutASecond) {
  test::IdnTestReceiver receiver;
  IdnOutput output(receiver.Target(), DacSettings{}, {});
  ASSERT_TRUE(output.Begin());
  // Begin needs an answer, so the receiver may fall silent only after it.
  receiver.FallSilent();
  CountingPacing pacing;
  // The frame is asked to stay for 30 s; the message shows that the hold was broken off.
  EXPECT_EQ(output.Play({PointsOf(1000), 30, 1000}, pacing).message(),
            "The network laser at 127.0.0.1:" + std::to_string(receiver.Port()) +
                " has answered nothing for a second.");
  output.Rest();
  output.End();
  // A silent receiver still takes in what it is sent, so the close command can be seen to arrive
  // after the failure.
  EXPECT_TRUE(receiver.WaitUntil([](const auto& seen) { return seen.closeCommands == 1; }, 5));
}

}  // namespace
}  // namespace vmb
