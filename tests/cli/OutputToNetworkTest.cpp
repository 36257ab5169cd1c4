#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ilda/Palette.h"
#include "show/ProjectFile.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;

// A show of two entries to the test receiver: frames of their own points, one of them
// blanked, at 30K and 10K.
class VmbOutputToIdn : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"pangolin.dat", "calibrate.dat"})
      fs::copy_file(fs::path(VMB_DATA_DIR) / name, dir / name);
    a = {{-32768, 32767, 0, 3}, {100, -200, 0x40, 5}, {0, 0, 0, 9}};
    b = {{1000, 2000, 0, 12}};
    const std::string fileA = IldaBuilder().Frame(1, a).Frame(0, a).End().WriteTo(dir / "a.ild");
    const std::string fileB = IldaBuilder().Frame(1, b).End().WriteTo(dir / "b.ild");
    ShowState show;
    AddShowItem(show, {30, 2, 1, 2, 1, 1 + 32 + 3 * 6, 0.5f, fileA});
    AddShowItem(show, {10, 1, 1, 1, 1, 1, 0.5f, fileB});
    ASSERT_TRUE(SaveProjectFile(show, project));
    ASSERT_TRUE(LoadPalette(dir.path(), colors).badRows.empty());
  }

  idn::Sample Expected(const TestPoint& p) const {
    if (p.status & 0x40) return {p.x, p.y, 0, 0, 0, 0};
    return {p.x,
            p.y,
            colors.PaletteRed[p.color],
            colors.PaletteGreen[p.color],
            colors.PaletteBlue[p.color],
            255};
  }

  TempDir dir;
  std::vector<TestPoint> a, b;
  std::string project = (dir / "show.lsp").string();
  Palette colors;
};

TEST_F(VmbOutputToIdn, TheStoredChoiceGetsThePointsInOrderWithColoursDurationsAndTheClose) {
  IdnTestReceiver receiver;
  const std::string where = "127.0.0.1:" + std::to_string(receiver.Port());
  ASSERT_EQ(RunVmb({"settings", "--settings", dir.path().string(), "--set", "output=idn:" + where})
                .exitCode,
            0);
  const CliResult r = RunVmb({"output", "--settings", dir.path().string(), project});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Output: IDN " + where + "/1 (Test laser)"), std::string::npos) << r.out;
  ASSERT_TRUE(
      receiver.WaitUntil([](const IdnFrameAssembler& s) { return s.closeCommands > 0; }, 5.0));
  const IdnFrameAssembler seen = receiver.Assembled();
  for (const std::string& fault : seen.faults) ADD_FAILURE() << fault;
  // Each frame once, held for its repeats; a one-point frame goes twice; then the dark rest.
  ASSERT_EQ(seen.frames.size(), 4u);
  std::vector<idn::Sample> frameA;
  for (const TestPoint& p : a) frameA.push_back(Expected(p));
  EXPECT_EQ(seen.frames[0].samples, frameA);
  EXPECT_EQ(seen.frames[1].samples, frameA);
  EXPECT_EQ(seen.frames[2].samples, (std::vector{Expected(b[0]), Expected(b[0])}));
  EXPECT_EQ(seen.frames[0].duration, 100u);  // 3 points at 30,000 a second
  EXPECT_EQ(seen.frames[2].duration, 100u);  // the time of its one point at 10,000 a second
  for (const idn::Sample& dark : seen.frames[3].samples)
    EXPECT_EQ(dark, (idn::Sample{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(seen.closingConfigurations.size(), 1u);
}

TEST_F(VmbOutputToIdn, ALaserThatCannotBeReachedIsToldAndFails) {
  std::uint16_t port = 0;
  {
    IdnTestReceiver gone;
    port = gone.Port();
  }
  for (const std::string& dac :
       {"idn:127.0.0.1:" + std::to_string(port), "idn:127.0.0.1:" + std::to_string(port) + "/1"}) {
    SCOPED_TRACE(dac);
    const CliResult r =
        RunVmb({"output", "--settings", dir.path().string(), "--dac", dac, project});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << r.err;
  }
  EXPECT_EQ(RunVmb({"output", "--dac", "idn:127.0.0.1:1", "--trace", "t.txt", project}).exitCode,
            2);
}

}  // namespace
}  // namespace vmb::test
