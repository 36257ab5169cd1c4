// Each network and USB output played through the walk of the show on a show clock of its own:
// one that runs ahead, one that runs behind and one that stands for a while, as a music track's
// played position may. Every frame starts within one frame's time of its due time on that
// clock, the time the timeline gives it. On the fake links, whose clocks move only while the
// output waits; the show clock is reckoned from the link's. The parallel-port boards' part, the
// pacing that follows the show's clock, is in PointPacingTest.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/OutputEngine.h"
#include "output/etherdream/EtherDreamOutput.h"
#include "output/helios/HeliosOutput.h"
#include "output/idn/IdnOutput.h"
#include "support/EtherDreamTestDac.h"
#include "support/FakeHelios.h"
#include "support/FakeShowClock.h"
#include "support/Fakes.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace vmb {
namespace {

using test::FakeShowClock;
using test::IldaBuilder;
using test::TestPoint;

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

// The show: frames of 100 points at 10,000 a second, each shown twice: 20 ms a frame. The first
// point of frame k stands where no other point does, so that the laser's side tells it.
constexpr int kPoints = 100;
constexpr int kRepeat = 2;
constexpr std::int32_t kRate = 10000;
constexpr double kScan = double(kPoints) / kRate;
constexpr double kFrameSeconds = kRepeat * kScan;

OutputPoint MarkOf(int frame) {
  return {.X = std::int16_t(-30000 + 64 * frame), .Y = 0};
}

std::vector<TestPoint> FramePoints(int frame) {
  std::vector<TestPoint> points{{MarkOf(frame).X, 0, 0, 1}};
  for (int i = 1; i < kPoints; ++i)
    points.push_back({std::int16_t(1000 + 97 * i), std::int16_t(-9000 + 181 * i),
                      std::uint8_t(i % 3 == 0 ? 0x40 : 0), 1});
  return points;
}

// A file of `frames` such frames, written in `dir`.
std::string ShowFile(const test::TempDir& dir, const std::string& name, int frames, int first) {
  IldaBuilder file;
  for (int f = 0; f < frames; ++f) file.Frame(1, FramePoints(first + f));
  return file.End().WriteTo(dir / name);
}

// When each frame of the show started on the laser's side, on the link's clock, by its mark;
// none for a frame left out.
using Starts = std::vector<std::optional<double>>;

// An output on a fake link, and how to read the starts off its fake.
struct Rig {
  std::shared_ptr<void> fake;
  std::unique_ptr<FrameOutput> output;
  double* now = nullptr;
  std::function<Starts(int frames)> starts;
  // How far ahead of the beam the DAC holds points: those it holds when the show's clock comes
  // to stand play on, early by up to that much.
  double buffered = 0;
};

Rig IdnRig() {
  auto link = std::make_shared<test::FakeIdnLink>();
  test::FakeIdnLink* fake = link.get();
  return {link,
          std::make_unique<IdnOutput>(IdnTarget{"127.0.0.1", idn::kPort, 1, "Laser"}, DacSettings{},
                                      link->Link()),
          &link->now, [fake](int frames) {
            Starts starts(static_cast<std::size_t>(frames));
            for (const test::IdnFrameSeen& seen : fake->assembler.frames)
              for (int k = 0; k < frames; ++k)
                if (!starts[std::size_t(k)] && !seen.samples.empty() &&
                    seen.samples[0] == idn::SampleOf(MarkOf(k), {}))
                  starts[std::size_t(k)] = seen.at;
            return starts;
          }};
}

// The DAC starts a frame when the scan in progress of the one it shows ends.
Rig HeliosRig() {
  auto dac = std::make_shared<test::FakeHeliosDac>();
  test::FakeHeliosDac* fake = dac.get();
  return {dac, std::make_unique<HeliosOutput>(0, DacSettings{}, dac->Link()), &dac->now,
          [fake](int frames) {
            Starts starts(static_cast<std::size_t>(frames));
            std::optional<double> playing;  // when the frame shown started
            double scan = 0;
            for (const test::HeliosFrameSeen& seen : fake->frames) {
              double start = seen.at;
              if (playing && scan > 0)
                start = *playing + std::ceil((seen.at - *playing) / scan - 1e-9) * scan;
              playing = start;
              scan = double(seen.points.size()) / seen.rate;
              for (int k = 0; k < frames; ++k)
                if (!starts[std::size_t(k)] && seen.points[0].x == helios::PointOf(MarkOf(k), {}).x)
                  starts[std::size_t(k)] = start;
            }
            return starts;
          }};
}

Rig EtherDreamRig() {
  auto link = std::make_shared<test::FakeEtherDreamLink>();
  test::FakeEtherDreamLink* fake = link.get();
  return {link,
          std::make_unique<EtherDreamOutput>(EtherDreamTarget{"127.0.0.1"}, DacSettings{},
                                             link->Link()),
          &link->now,
          [fake](int frames) {
            fake->dac.PlayUntil(fake->now);
            Starts starts(static_cast<std::size_t>(frames));
            for (const test::EtherDreamPointSeen& point : fake->dac.played)
              for (int k = 0; k < frames; ++k)
                if (!starts[std::size_t(k)] && point.x == idn::SampleOf(MarkOf(k), {}).x)
                  starts[std::size_t(k)] = point.at;
            return starts;
          },
          0.2};
}

struct Kind {
  const char* name;
  Rig (*make)();
};
const Kind kKinds[] = {{"IDN", IdnRig}, {"Helios", HeliosRig}, {"Ether Dream", EtherDreamRig}};

// Plays `show` to the rig's output through the walk on a show clock made by `showAt`; gives
// the clock, kept for reading the starts.
std::unique_ptr<FakeShowClock> PlayOnClock(const ShowState& show, Rig& rig,
                                           const std::function<double(double)>& showAt) {
  OutputState state;
  test::QuietOutputView view;
  test::ScriptedEventPump pump;
  std::unique_ptr<FakeShowClock> kept;
  const ShowWalk walk{show, nullptr, state, view, pump, [&]() -> std::unique_ptr<ShowClock> {
                        auto clock = std::make_unique<FakeShowClock>(*rig.now, showAt);
                        kept = std::make_unique<FakeShowClock>(*clock);
                        return clock;
                      }};
  EXPECT_TRUE(OutputShowTo(walk, *rig.output));
  return kept;
}

TEST(ShowClockOutput, EveryFrameStartsWithinOneFramesTimeOfItsDueTimeOnTheShowsClock) {
  constexpr int kFrames = 500;  // 10 s: the clocks move 100 ms and 300 ms from the link's
  test::TempDir dir;
  ShowState show;
  AddShowItem(show, {10, kRepeat, 1, kFrames, 1, 0, float(kFrames * kFrameSeconds),
                     ShowFile(dir, "show.ild", kFrames, 0)});
  for (const Kind& kind : kKinds) {
    for (const ClockCase& clock : kClocks) {
      SCOPED_TRACE(std::string(kind.name) + " on " + clock.name);
      Rig rig = kind.make();
      const std::unique_ptr<FakeShowClock> played = PlayOnClock(show, rig, clock.showAt);
      ASSERT_TRUE(played);
      const Starts starts = rig.starts(kFrames);
      const double mostEarly = kFrameSeconds + (clock.stands ? rig.buffered : 0);
      int shown = 0;
      for (int k = 0; k < kFrames; ++k) {
        if (!starts[std::size_t(k)]) continue;
        ++shown;
        const double late = played->At(*starts[std::size_t(k)]) - k * kFrameSeconds;
        ASSERT_LE(late, kFrameSeconds) << "frame " << k;
        ASSERT_GE(late, -mostEarly) << "frame " << k;
      }
      // Frames are left out only where the clock ran ahead of what the laser could show.
      EXPECT_GE(shown, kFrames - 5);
      EXPECT_TRUE(starts.back().has_value());
    }
  }
}

// An item whose file is gone keeps its time: the items after it start where the timeline puts
// them, so that the show stays with its music.
TEST(ShowClockOutput, AnItemThatCannotBePlayedKeepsItsTimeForTheItemsAfterIt) {
  constexpr int kFrames = 20;
  constexpr float kGoneSeconds = 1.5f;
  test::TempDir dir;
  ShowState show;
  const float itemSeconds = float(kFrames * kFrameSeconds);
  AddShowItem(show,
              {10, kRepeat, 1, kFrames, 1, 0, itemSeconds, ShowFile(dir, "first.ild", kFrames, 0)});
  AddShowItem(show, {10, kRepeat, 1, 1, 1, 0, kGoneSeconds, (dir / "gone.ild").string()});
  AddShowItem(show, {10, kRepeat, 1, kFrames, 1, 0, itemSeconds,
                     ShowFile(dir, "third.ild", kFrames, kFrames)});
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Rig rig = kind.make();
    const std::unique_ptr<FakeShowClock> played =
        PlayOnClock(show, rig, [](double t) { return t; });
    ASSERT_TRUE(played);
    const Starts starts = rig.starts(2 * kFrames);
    ASSERT_TRUE(starts[kFrames].has_value());
    EXPECT_NEAR(played->At(*starts[kFrames]), kFrames * kFrameSeconds + kGoneSeconds,
                kFrameSeconds);
  }
}

}  // namespace
}  // namespace vmb
