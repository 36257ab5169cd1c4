#include <gtest/gtest.h>

#include "app/Lifecycle.h"
#include "output/PortAccess.h"
#include "support/IldaBuilder.h"
#include "support/RecordingPort.h"

namespace vmb {
namespace {

// Records the order of the steps; the named step fails.
class RecordingSteps : public StartupSteps {
 public:
  explicit RecordingSteps(AppState& state) : state_(state) {}
  // The void steps drop the result of Step, so naming one of them in `failing` changes nothing.
  void HookWheel() override { (void)Step("HookWheel"); }
  void ReportPaletteProblem(const std::string& m) override {
    (void)Step("Palette:" + m.substr(0, 12));
  }
  void LoadTtlTable() override { (void)Step("LoadTtlTable"); }
  Status RunDirectoryPass() override {
    // Sampled during the pass, so the test can tell that both values were set before it and not
    // merely by the end.
    seenStartupPass = state_.Browser.StartupPass;
    seenSpeed = state_.Show.ItemSpeed;
    return Step("RunDirectoryPass");
  }
  Status ClearFramesLabel() override { return Step("ClearFramesLabel"); }
  Status ClearPointsLabel() override { return Step("ClearPointsLabel"); }
  Status RefreshTimeline() override { return Step("RefreshTimeline"); }
  Status LoadDacSettings() override {
    seenPortReady = state_.PortReady;
    return Step("LoadDacSettings");
  }
  Status ParkLaser() override { return Step("ParkLaser"); }
  Status LoadPreviewRate() override { return Step("LoadPreviewRate"); }

  std::vector<std::string> steps;
  // Must equal a step's whole name to make it fail; left unset, it matches none of them.
  std::string failing;
  bool seenStartupPass = false;
  bool seenPortReady = false;
  int seenSpeed = 0;

 private:
  Status Step(const std::string& name) {
    // Logged before the failure is decided, so a failing step still appears in `steps` and the
    // full list can be compared in both cases.
    steps.push_back(name);
    if (name == failing) return Failure{name + " failed"};
    return {};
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
  // Refers to `state`, so it is declared after it and destroyed before it.
  RecordingSteps steps{state};
};

const std::vector<std::string> kAllSteps = {
    "HookWheel",        "LoadTtlTable",     "RunDirectoryPass",
    "ClearFramesLabel", "ClearPointsLabel", "RefreshTimeline",
    "LoadDacSettings",  "ParkLaser",        "LoadPreviewRate"};

TEST(Startup, RunsEveryStepInItsOrder) {
  Fixture f;
  // Set beforehand, so that finding it false afterwards proves start-up cleared it.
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
  // Only steps that return a Status can fail here. Each run expects the complete list, so neither
  // the failing step nor one after it may be missing.
  for (const char* failing :
       {"RunDirectoryPass", "RefreshTimeline", "LoadDacSettings", "LoadPreviewRate"}) {
    SCOPED_TRACE(failing);
    Fixture f;
    f.steps.failing = failing;
    PortAccess port;
    RunStartup(f.state, port, f.steps);
    EXPECT_EQ(f.steps.steps, kAllSteps);
  }
}

TEST(Startup, WithoutARealPortAccessIsNotReadyButEverythingStillRuns) {
  Fixture f;
  // The factory gives a null port, which leaves PortReady false without cutting the steps short.
  PortAccess port([] { return std::unique_ptr<PortIo>(); });
  RunStartup(f.state, port, f.steps);
  EXPECT_FALSE(f.state.PortReady);
  EXPECT_EQ(f.steps.steps, kAllSteps);
}

TEST(Startup, AMissingPaletteIsReportedOnceAndLeftMissingAndStartUpGoesOn) {
  Fixture f;
  std::filesystem::remove(f.dir / "pangolin.dat");
  PortAccess port;
  RunStartup(f.state, port, f.steps);
  ASSERT_EQ(f.steps.steps.size(), kAllSteps.size() + 1);
  // Index 1 puts the report straight after HookWheel and before LoadTtlTable; `rfind` with
  // position 0 only tests the prefix.
  EXPECT_EQ(f.steps.steps[1].rfind("Palette:", 0), 0u);
  EXPECT_EQ(f.state.Show.ItemSpeed, 9);
  // An empty file in its place would read as black from then on, and keep the installed palette
  // from being copied in.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "pangolin.dat"));
}

TEST(Startup, ThePreviewRateStepCreatesAMissingGeneralDatAndFallsBackToTen) {
  test::TempDir dir;
  AppState state;
  state.AppDir = dir.path();
  EXPECT_TRUE(StartPreviewRate(state));
  EXPECT_EQ(state.Preview.PreviewRate, 10);
  ASSERT_TRUE(std::filesystem::exists(dir / "general.dat"));
  test::WriteAllBytes(dir / "general.dat", {17});
  EXPECT_TRUE(StartPreviewRate(state));
  EXPECT_EQ(state.Preview.PreviewRate, 17);

  // The rate is still 17 from the step before, so 10 shows that a failure also resets it.
  state.AppDir = dir / "no such folder";
  EXPECT_FALSE(StartPreviewRate(state));
  EXPECT_EQ(state.Preview.PreviewRate, 10);

  // A folder that takes no changes is only read.
  test::TempDir readOnly;
  state.AppDir = readOnly.path();
  state.SettingsWritable = Failure{"read only"};
  EXPECT_EQ(StartPreviewRate(state).message(), "read only");
  EXPECT_EQ(state.Preview.PreviewRate, 10);
  EXPECT_FALSE(std::filesystem::exists(readOnly / "general.dat"));
}

TEST(Shutdown, WritesEightToTheControlRegisterThenReleasesThePort) {
  AppState state;
  state.Dac.BaseAddress = 632;
  test::RecordedPortAccess recorded;
  // A reference to the pointer, not a copy of it, so a port recorded after this line is seen by
  // the checks below.
  test::RecordingPort*& recording = recorded.recording;
  PortAccess& port = recorded.port;
  port.InitializeWinIo();
  RunShutdown(state.Dac, port);
  ASSERT_NE(recording, nullptr);
  ASSERT_EQ(recording->writes.size(), 1u);
  // The control register lies two above the base address: 632 + 2 = 634. In the next test 888 + 2
  // = 890.
  EXPECT_EQ(recording->writes[0].address, 634);
  EXPECT_EQ(recording->writes[0].value, 8);
  EXPECT_FALSE(port.SetPortVal(632, 1, 1));
}

// Port access that never started reaches no device at the end, the virtual DAC included.
TEST(Shutdown, WithPortAccessNeverStartedWritesToNoDevice) {
  AppState state;
  state.Dac.BaseAddress = 888;
  // Set only inside the factory, so it stays false as long as no port is asked for.
  bool opened = false;
  PortAccess port([&] {
    opened = true;
    return std::make_unique<test::RecordingPort>();
  });
  RunShutdown(state.Dac, port);
  EXPECT_FALSE(opened);
  EXPECT_EQ(port.virtualDac().LastWritten(890), std::nullopt);
}

}  // namespace
}  // namespace vmb
