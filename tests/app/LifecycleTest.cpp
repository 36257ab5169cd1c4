#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Lifecycle.h"
#include "output/PortAccess.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"

namespace vmb {
namespace {

// Records the order of the steps; the named step throws, as a failing step would.
class RecordingSteps : public StartupSteps {
 public:
  explicit RecordingSteps(AppState& state) : state_(state) {}
  void HookWheel() override { Step("HookWheel"); }
  void ReportPaletteProblem(const std::string& m) override { Step("Palette:" + m.substr(0, 12)); }
  void LoadTtlTable() override { Step("LoadTtlTable"); }
  void RunDirectoryPass() override {
    Step("RunDirectoryPass");
    seenStartupPass = state_.Browser.StartupPass;
    seenSpeed = state_.Show.ItemSpeed;
  }
  void ClearFramesLabel() override { Step("ClearFramesLabel"); }
  void ClearPointsLabel() override { Step("ClearPointsLabel"); }
  void RefreshTimeline() override { Step("RefreshTimeline"); }
  void LoadDacSettings() override {
    Step("LoadDacSettings");
    seenPortReady = state_.PortReady;
  }
  void ParkLaser() override { Step("ParkLaser"); }
  void LoadPreviewRate() override { Step("LoadPreviewRate"); }

  std::vector<std::string> steps;
  std::string failing;
  bool seenStartupPass = false;
  bool seenPortReady = false;
  int seenSpeed = 0;

 private:
  void Step(const std::string& name) {
    steps.push_back(name);
    if (name == failing) throw std::runtime_error(name);
  }
  AppState& state_;
};

struct Fixture {
  Fixture() {
    std::filesystem::copy_file(std::filesystem::path(VMB_DATA_DIR) / "pangolin.dat",
                               dir / "pangolin.dat");
    state.AppDir = dir.path();
  }
  test::TempDir dir;
  AppState state;
  RecordingSteps steps{state};
};

const std::vector<std::string> kAllSteps = {
    "HookWheel",        "LoadTtlTable",     "RunDirectoryPass",
    "ClearFramesLabel", "ClearPointsLabel", "RefreshTimeline",
    "LoadDacSettings",  "ParkLaser",        "LoadPreviewRate"};

TEST(Startup, RunsEveryStepInItsOrder) {
  Fixture f;
  f.state.Show.EditMode = true;
  PortAccess port([] { return std::make_unique<test::RecordingPort>(); });
  RunStartup(f.state, port, f.steps);
  EXPECT_EQ(f.steps.steps, kAllSteps);
  EXPECT_TRUE(f.steps.seenStartupPass);
  EXPECT_EQ(f.steps.seenSpeed, 9);
  EXPECT_EQ(f.state.Show.ItemRepeat, 1);
  EXPECT_FALSE(f.state.Show.EditMode);
  EXPECT_TRUE(f.steps.seenPortReady);  // port access opens before the DAC settings load
  EXPECT_EQ(f.state.Colors.PreviewPalette[0], MakeRgb(255, 0, 0));
}

TEST(Startup, AFailingLaterStepIsPassedOverSilently) {
  for (const char* failing :
       {"RunDirectoryPass", "RefreshTimeline", "LoadDacSettings", "LoadPreviewRate"}) {
    SCOPED_TRACE(failing);
    Fixture f;
    f.steps.failing = failing;
    PortAccess port;
    EXPECT_NO_THROW(RunStartup(f.state, port, f.steps));
    EXPECT_EQ(f.steps.steps, kAllSteps);
  }
}

TEST(Startup, WithoutARealPortAccessIsNotReadyButEverythingStillRuns) {
  Fixture f;
  PortAccess port([] { return std::unique_ptr<PortIo>(); });
  RunStartup(f.state, port, f.steps);
  EXPECT_FALSE(f.state.PortReady);
  EXPECT_EQ(f.steps.steps, kAllSteps);
}

TEST(Startup, APaletteProblemIsReportedOnceAndStartUpGoesOn) {
  Fixture f;
  std::filesystem::remove(f.dir / "pangolin.dat");
  PortAccess port;
  RunStartup(f.state, port, f.steps);
  ASSERT_EQ(f.steps.steps.size(), kAllSteps.size() + 1);
  EXPECT_EQ(f.steps.steps[1].rfind("Palette:", 0), 0u);
  EXPECT_EQ(f.state.Show.ItemSpeed, 9);
}

TEST(Shutdown, WritesEightToTheControlRegisterThenReleasesThePort) {
  AppState state;
  state.Dac.BaseAddress = 632;
  test::RecordingPort* recording = nullptr;
  PortAccess port([&] {
    auto real = std::make_unique<test::RecordingPort>();
    recording = real.get();
    return real;
  });
  port.InitializeWinIo();
  RunShutdown(state, port);
  ASSERT_NE(recording, nullptr);
  ASSERT_EQ(recording->writes.size(), 1u);
  EXPECT_EQ(recording->writes[0].address, 634);
  EXPECT_EQ(recording->writes[0].value, 8);
  EXPECT_FALSE(port.SetPortVal(632, 1, 1));
}

TEST(Shutdown, IsAttemptedEvenWhenPortAccessNeverStarted) {
  AppState state;
  PortAccess port;
  EXPECT_NO_THROW(RunShutdown(state, port));
}

}  // namespace
}  // namespace vmb
