#include "output/ui/LaserView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "output/PointDrivers.h"
#include "output/PortAccess.h"
#include "output/Registers.h"
#include "output/TtlTable.h"
#include "support/CountingPacing.h"

namespace vmb::test {
namespace {

constexpr int kPixels = LaserView::kPixels;

QImage Dark() {
  QImage image(kPixels, kPixels, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// The pixel that DAC position (x, y) falls on; y grows upwards.
QRgb At(const QImage& image, int x, int y) {
  return image.pixel(int((x + 0.5) * kPixels / 256), int((255 - y + 0.5) * kPixels / 256));
}

bool IsDark(QRgb c) {
  return (c & 0xFFFFFF) == 0;
}

int LitPixels(const QImage& image) {
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) lit += IsDark(image.pixel(x, y)) ? 0 : 1;
  return lit;
}

TEST(LaserPathTest, LitMovesAreLinesInTheBeamsColourAndDarkMovesLeaveNothing) {
  QImage image = Dark();
  LaserPoint beam{128, 128, false, 0};
  const std::vector<LaserPoint> points = {
      {40, 40, false, kTtlRed},    // dark move from the centre
      {200, 40, true, kTtlRed},    // red along the bottom
      {200, 200, false, kTtlRed},  // dark up the right side
      {40, 200, true, kTtlGreen},  // green along the top
  };
  DrawLaserPath(image, beam, points);
  EXPECT_EQ(beam, points.back());

  const QRgb bottom = At(image, 120, 40);
  EXPECT_GT(qRed(bottom), 0);
  EXPECT_EQ(qGreen(bottom), 0);
  EXPECT_EQ(qBlue(bottom), 0);
  const QRgb top = At(image, 120, 200);
  EXPECT_EQ(qRed(top), 0);
  EXPECT_GT(qGreen(top), 0);
  EXPECT_EQ(qBlue(top), 0);
  EXPECT_TRUE(IsDark(At(image, 200, 120)));  // the dark move up the right side
  EXPECT_TRUE(IsDark(At(image, 84, 84)));    // the dark move from the centre
  EXPECT_TRUE(IsDark(At(image, 40, 120)));   // never travelled
}

TEST(LaserPathTest, ALitPointWithoutAMoveIsADot) {
  QImage image = Dark();
  LaserPoint beam{60, 60, false, 0};
  DrawLaserPath(image, beam, {{60, 60, true, kTtlBlue}});
  EXPECT_GT(qBlue(At(image, 60, 60)), 0);
  EXPECT_TRUE(IsDark(At(image, 80, 60)));
}

TEST(LaserPathTest, LightAddsUpWhereBeamsCross) {
  QImage image = Dark();
  LaserPoint beam{20, 128, false, 0};
  DrawLaserPath(image, beam,
                {{236, 128, true, kTtlRed}, {128, 20, false, 0}, {128, 236, true, kTtlGreen}});
  const QRgb crossing = At(image, 128, 128);
  EXPECT_GT(qRed(crossing), 0);
  EXPECT_GT(qGreen(crossing), 0);
}

TEST(LaserFadeTest, TheGlowFallsWithTimeAndEndsBlack) {
  QImage image = Dark();
  image.setPixel(10, 10, qRgb(255, 128, 0));
  ASSERT_TRUE(FadeLaserImage(image, 0.01));
  const QRgb once = image.pixel(10, 10);
  EXPECT_LT(qRed(once), 255);
  EXPECT_GT(qRed(once), qGreen(once));
  EXPECT_EQ(qBlue(once), 0);
  ASSERT_TRUE(FadeLaserImage(image, 0.01));
  EXPECT_LT(qRed(image.pixel(10, 10)), qRed(once));
  // A tenth of a second takes more than a short frame's persistence: far darker.
  QImage longer = Dark();
  longer.setPixel(10, 10, qRgb(255, 255, 255));
  FadeLaserImage(longer, 0.1);
  EXPECT_LT(qRed(longer.pixel(10, 10)), 64);
  // However faint, the glow ends at black.
  int fades = 0;
  while (FadeLaserImage(image, 0.01)) ASSERT_LT(++fades, 1000);
  EXPECT_EQ(LitPixels(image), 0);
}

// A laser view over the virtual DAC of a DAC0832 on LPT1, on a clock the test moves.
class LaserViewTest : public testing::Test {
 protected:
  LaserViewTest() {
    dac.BaseAddress = 888;
    dac.DacType = Dac0832;
    port.InitializeWinIo();  // no real port: everything goes to the virtual DAC
    port.virtualDac().Follow(dac);
  }
  void Square(std::uint8_t z) {
    for (const auto& [x, y] : {std::pair{50, 50}, {200, 50}, {200, 200}, {50, 200}, {50, 50}})
      drivers.SendPointDac0832(std::uint8_t(x), std::uint8_t(y), z, 0);
  }

  DacSettings dac;
  PortAccess port;
  PointDrivers drivers{port, dac};
  double now = 100;
  LaserView view{port.virtualDac(), nullptr, [this] { return now; }};
};

TEST_F(LaserViewTest, EachRefreshDrawsWhatArrivedAndTheImageFadesAfterwards) {
  Square(kTtlLaserOn | kTtlRed);
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 5u);
  EXPECT_GT(qRed(At(view.image(), 120, 50)), 0);
  EXPECT_TRUE(port.virtualDac().TakePoints().empty());  // drained

  now += 0.016;
  view.Refresh();  // nothing new: only the fade
  EXPECT_EQ(view.PointsTaken(), 5u);
  EXPECT_GT(qRed(At(view.image(), 120, 50)), 0);
  now += 1.0;
  view.Refresh();
  EXPECT_EQ(LitPixels(view.image()), 0);
}

TEST_F(LaserViewTest, DarkPointsAreTakenButNotDrawn) {
  Square(kTtlRed);  // colour bits without the laser-on bit
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 5u);
  EXPECT_EQ(LitPixels(view.image()), 0);
}

TEST_F(LaserViewTest, WhileNotShowingNothingIsTakenAndRestartDropsTheBacklog) {
  Square(kTtlLaserOn | kTtlGreen);
  view.SetShowing(false);
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 0u);
  EXPECT_EQ(LitPixels(view.image()), 0);
  view.SetShowing(true);
  view.Restart();
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 0u);
  Square(kTtlLaserOn | kTtlGreen);
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 5u);
  EXPECT_GT(qGreen(At(view.image(), 50, 120)), 0);
}

TEST_F(LaserViewTest, ARefreshDrawsItsShareOfTheNewestPointsFromWhereTheBeamStood) {
  // The oldest points are left out; the first move drawn starts where the beam stood before
  // it, so no line comes in from an older place or from the centre.
  drivers.SendPointDac0832(220, 220, kTtlLaserOn | kTtlBlue, 0);  // left out
  drivers.SendPointDac0832(30, 30, kZDark, 0);                    // left out: the beam stands here
  for (std::size_t k = 0; k < LaserView::kMostDrawn; ++k)
    drivers.SendPointDac0832(30, 30, kTtlLaserOn | kTtlRed, 0);
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), LaserView::kMostDrawn + 2);
  EXPECT_GT(qRed(At(view.image(), 30, 30)), 0);
  EXPECT_EQ(qBlue(At(view.image(), 220, 220)), 0);
  EXPECT_TRUE(IsDark(At(view.image(), 125, 125)));  // on the way from (220, 220)
  EXPECT_TRUE(IsDark(At(view.image(), 79, 79)));    // on the way from the centre
  EXPECT_EQ(LitPixels(view.image()), 1) << "only the red dot";
}

TEST_F(LaserViewTest, PointsHandedPastWhatARefreshDrawsAreLeftOutFromWhereTheBeamStood) {
  // A blue point far off and a dark move to A, then enough red points on A that both are
  // left out: handed in one frame, or the second frame pushing the first one's out. A refresh
  // draws only the red dot; no line comes in from the blue point or from the centre.
  const std::size_t most = LaserView::kMostDrawn;
  const OutputPoint blue{20000, 20000, false, MakeRgb(0, 0, 255), 3, 0};
  const OutputPoint toA{-20000, -20000, true, MakeRgb(0, 0, 0), 0, 0};
  const OutputPoint red{-20000, -20000, false, MakeRgb(255, 0, 0), 1, 0};
  const auto frame = [&](std::size_t reds, bool lead) {
    std::vector<OutputPoint> points;
    if (lead) points = {blue, toA};
    points.insert(points.end(), reds, red);
    return points;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<OutputPoint>> frames;
  };
  for (const Case& c : {Case{"one frame", {frame(2 * most, true)}},
                        Case{"two frames", {frame(most, true), frame(most, false)}}}) {
    SCOPED_TRACE(c.what);
    LaserView handed{port.virtualDac(), nullptr, [this] { return now; }};
    handed.DrawHanded(true);
    for (const std::vector<OutputPoint>& points : c.frames) handed.Hand(points);
    handed.Refresh();
    EXPECT_EQ(handed.PointsTaken(), most);
    // File coordinate -20,000 falls on pixel 58 from the left and row 241.
    EXPECT_GT(qRed(handed.image().pixel(58, 241)), 0);
    EXPECT_EQ(LitPixels(handed.image()), 1);
  }
}

// An output that writes down every call it takes.
class CallLog : public FrameOutput {
 public:
  std::string Name() const override { return "logged laser"; }
  Status Begin() override {
    Log("begin");
    return {};
  }
  MonotonicSeconds Clock() const override {
    return [] { return 42.0; };
  }
  double QueuedSeconds() const override { return 0.2; }
  void BeginPass(ShowClock& clock) override { Log("pass at " + std::to_string(clock.Seconds())); }
  void EndPass() override { Log("pass ends"); }
  void BeginItem(std::int32_t pointRate) override { Log("item " + std::to_string(pointRate)); }
  Status Play(const OutputFrame& frame, OutputPacing&) override {
    Log("play " + std::to_string(frame.Points.size()) + " x" + std::to_string(frame.Repeat));
    return {};
  }
  double TakeShownOnSeconds() override { return 0.25; }
  std::vector<std::string> TakeNotes() override { return {"a note"}; }
  double PointsPerSecond(const OutputFrame&) const override { return 8928; }
  bool PumpsBetweenFrames() const override { return false; }
  void Rest() override { Log("rest"); }
  void End() override { Log("end"); }

  std::vector<std::string> calls;

 private:
  void Log(const std::string& call) { calls.push_back(call); }
};

TEST_F(LaserViewTest, ALaserElsewhereIsDrawnFromThePointsItsOutputIsHanded) {
  CallLog laser;
  ViewedOutput viewed(laser, view);
  view.DrawHanded(true);
  Square(kTtlLaserOn | kTtlRed);  // what the virtual DAC decodes is not drawn now
  // A blue line along the bottom, from a dark start at the left, in the file's coordinates.
  const std::vector<OutputPoint> points = {{-20000, -20000, true, MakeRgb(0, 0, 255), 3, 0},
                                           {20000, -20000, false, MakeRgb(0, 0, 255), 3, 0}};
  CountingPacing pacing;
  EXPECT_EQ(viewed.Name(), "logged laser");
  EXPECT_TRUE(viewed.Begin());
  EXPECT_EQ(viewed.Clock()(), 42.0);
  EXPECT_EQ(viewed.QueuedSeconds(), 0.2);
  SteadyShowClock clock([] { return 0.0; });
  viewed.BeginPass(clock);
  viewed.BeginItem(12000);
  EXPECT_TRUE(viewed.Play({points, 2, 12000, 1}, pacing));
  EXPECT_EQ(viewed.TakeShownOnSeconds(), 0.25);
  EXPECT_EQ(viewed.TakeNotes(), std::vector<std::string>{"a note"});
  EXPECT_EQ(viewed.PointsPerSecond({points, 2, 12000, 1}), 8928);
  EXPECT_FALSE(viewed.PumpsBetweenFrames());
  viewed.EndPass();
  viewed.Rest();
  viewed.End();
  EXPECT_EQ(laser.calls, (std::vector<std::string>{"begin", "pass at 0.000000", "item 12000",
                                                   "play 2 x2", "pass ends", "rest", "end"}));

  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 2u);
  // File coordinate -20,000 falls on pixel (12,768 x 300) div 65,536 = 58 from the left and
  // from the bottom: row 241.
  const QRgb bottom = view.image().pixel(kPixels / 2, 241);
  EXPECT_GT(qBlue(bottom), 0);
  EXPECT_EQ(qRed(bottom), 0);
  EXPECT_TRUE(IsDark(At(view.image(), 200, 128))) << "the virtual DAC's square is not drawn";
  view.Restart();
  EXPECT_TRUE(viewed.Play({points, 1, 12000, 1}, pacing));
  view.Restart();
  view.Refresh();
  EXPECT_EQ(view.PointsTaken(), 2u) << "Restart drops the points handed before it";
}

}  // namespace
}  // namespace vmb::test
