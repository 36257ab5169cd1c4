// The rate each network and USB output reports for a show item: the points its DAC played over
// the item's time on the output's own clock, beside the rate asked. On the fake links, whose
// clocks move only while the output waits, and with the walk's own time between frames.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/etherdream/EtherDreamOutput.h"
#include "output/helios/HeliosOutput.h"
#include "output/idn/IdnOutput.h"
#include "support/CountingPacing.h"
#include "support/EtherDreamTestDac.h"
#include "support/FakeHelios.h"
#include "support/IdnReceiver.h"
#include "support/OutputPoints.h"

namespace vmb {
namespace {

using test::CountingPacing;
using test::PointsOf;

// An output on a fake link, and what its DAC has played.
struct Rig {
  std::shared_ptr<void> dac;  // the fake the output plays to
  std::unique_ptr<FrameOutput> output;
  double* now = nullptr;
  // The points the DAC has played by now, for one that plays from a buffer; empty for one that
  // scans each frame it is sent for the frame's time, all of which has passed at an item's end.
  std::function<std::size_t()> played;
};

Rig IdnRig() {
  auto link = std::make_shared<test::FakeIdnLink>();
  auto output = std::make_unique<IdnOutput>(IdnTarget{"127.0.0.1", idn::kPort, 1, "Laser"},
                                            DacSettings{}, link->Link());
  return {link, std::move(output), &link->now, {}};
}

Rig EtherDreamRig() {
  auto link = std::make_shared<test::FakeEtherDreamLink>();
  auto output = std::make_unique<EtherDreamOutput>(EtherDreamTarget{"127.0.0.1"}, DacSettings{},
                                                   link->Link());
  test::FakeEtherDreamLink* fake = link.get();
  return {link, std::move(output), &link->now, [fake] {
            fake->dac.PlayUntil(fake->now);
            return fake->dac.played.size();
          }};
}

Rig HeliosRig() {
  auto dac = std::make_shared<test::FakeHeliosDac>();
  auto output = std::make_unique<HeliosOutput>(0, DacSettings{}, dac->Link());
  return {dac, std::move(output), &dac->now, {}};
}

struct Kind {
  const char* name;
  Rig (*make)();
};
const Kind kKinds[] = {{"IDN", IdnRig}, {"Ether Dream", EtherDreamRig}, {"Helios", HeliosRig}};

struct Item {
  int points;
  int repeat;
  int frames;
  std::int32_t rate;
};
// Two items, the second slower with frames shorter than the walk's time between them.
const Item kItems[] = {{300, 2, 20, 30000}, {12, 3, 30, 12000}};
constexpr double kWalkSeconds = 0.002;  // what the walk takes between two frames

TEST(ItemRate, EachOutputReportsThePointsItsDacPlayedOverTheItemsTime) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Rig rig = kind.make();
    ASSERT_TRUE(rig.output->Begin());
    CountingPacing pacing;
    std::size_t playedBefore = 0;
    for (const Item& item : kItems) {
      SCOPED_TRACE(item.rate);
      const std::vector<OutputPoint> points = PointsOf(item.points);
      const double start = *rig.now;
      rig.output->BeginItem(item.rate);
      for (int f = 0; f < item.frames; ++f) {
        ASSERT_TRUE(rig.output->Play({points, item.repeat, item.rate}, pacing));
        *rig.now += kWalkSeconds;
      }
      const std::optional<ItemRate> rate = rig.output->EndItem();
      double played = double(item.points) * item.repeat * item.frames;
      if (rig.played) {
        const std::size_t now = rig.played();
        played = double(now - playedBefore);
        playedBefore = now;
      }
      const double expected = played / (*rig.now - start);
      ASSERT_TRUE(rate);
      EXPECT_EQ(rate->asked, item.rate);
      EXPECT_NEAR(rate->reached, expected, expected * 0.002);
      EXPECT_FALSE(rate->outOfReach);
    }
    rig.output->Rest();
    rig.output->End();
  }
}

TEST(ItemRate, AnItemStoppedWhileItsFrameIsHeldCountsOnlyWhatWasPlayed) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Rig rig = kind.make();
    ASSERT_TRUE(rig.output->Begin());
    CountingPacing pacing(nullptr, 10);  // a stop some milliseconds into the frame's 5 seconds
    const std::vector<OutputPoint> points = PointsOf(1000);
    rig.output->BeginItem(10000);
    ASSERT_TRUE(rig.output->Play({points, 50, 10000}, pacing));
    const std::optional<ItemRate> rate = rig.output->EndItem();
    ASSERT_TRUE(rate);
    EXPECT_NEAR(rate->reached, 10000, 200);
    rig.output->Rest();
    rig.output->End();
  }
}

TEST(ItemRate, AnItemThatSentNothingReportsNoRate) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    Rig rig = kind.make();
    ASSERT_TRUE(rig.output->Begin());
    CountingPacing pacing;
    rig.output->BeginItem(30000);
    ASSERT_TRUE(rig.output->Play({PointsOf(10), 0, 30000}, pacing));
    EXPECT_FALSE(rig.output->EndItem());
    rig.output->End();
  }
}

}  // namespace
}  // namespace vmb
