#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ilda/Palette.h"
#include "show/ProjectFile.h"
#include "support/EtherDreamTestDac.h"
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

  // What `vmb output` of `show` to a traced Helios DAC wrote to its trace; empty when it failed.
  std::string HeliosTraceOf(const std::string& show) {
    const CliResult r = RunVmb({"output", "--settings", dir.path().string(), "--dac", "helios",
                                "--trace", heliosTrace, show});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return {};
    const std::vector<std::uint8_t> bytes = ReadAllBytes(heliosTrace);
    return std::string(bytes.begin(), bytes.end());
  }

  TempDir dir;
  std::vector<TestPoint> a, b;
  std::string project = (dir / "show.lsp").string();
  std::string heliosTrace = (dir / "helios.txt").string();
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

TEST_F(VmbOutputToIdn, EachItemTellsTheRateItReachedBesideTheRateAsked) {
  IdnTestReceiver receiver;
  const std::string where = "idn:127.0.0.1:" + std::to_string(receiver.Port());
  const CliResult r =
      RunVmb({"output", "--settings", dir.path().string(), "--dac", where, project});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {R"(Item 1/ 2: \d+ points a second reached, 30000 asked\n)",
                           R"(Item 2/ 2: \d+ points a second reached, 10000 asked\n)"})
    EXPECT_TRUE(std::regex_search(r.out, std::regex(line))) << line << "\n" << r.out;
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

TEST_F(VmbOutputToIdn, AnEtherDreamGetsThePointsInOrderAtTheirRatesAndEndsDark) {
  EtherDreamTestDac dac;
  const std::string where = "etherdream:127.0.0.1:" + std::to_string(dac.Port());
  const CliResult r =
      RunVmb({"output", "--settings", dir.path().string(), "--dac", where, project});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_TRUE(dac.WaitUntil(
      [](const EtherDreamDacModel& m) { return m.commands.find('s') != std::string::npos; }, 5.0));
  const EtherDreamDacModel seen = dac.Model();
  for (const std::string& fault : seen.faults) ADD_FAILURE() << fault;
  // Entry 1's two frames twice each at 30K, entry 2's point at 10K, then dark points.
  std::vector<std::pair<std::int16_t, std::uint32_t>> expected;
  for (int frame = 0; frame < 2; ++frame)
    for (int repeat = 0; repeat < 2; ++repeat)
      for (const TestPoint& p : a) expected.push_back({p.x, 30000});
  expected.push_back({b[0].x, 10000});
  ASSERT_GE(seen.played.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(seen.played[k].x, expected[k].first);
    EXPECT_EQ(seen.played[k].rate, expected[k].second);
  }
  EXPECT_EQ(seen.played[0].red, colors.PaletteRed[a[0].color] * 257);
  EXPECT_EQ(seen.played[1].intensity, 0) << "a blanked point is dark";
  EXPECT_EQ(seen.played.back().intensity, 0) << "the rest output is dark";
}

// A trace goes on the traced DAC's own clock, which moves only as the DAC is waited on: a frame
// held for 25.5 seconds of the show is held for them there, asking the status four times a second,
// and not for 25.5 seconds of real time, in which the held frame would ask it again and again.
TEST_F(VmbOutputToIdn, AHeliosTraceHoldsItsFramesOnTheTracedDacsClock) {
  const std::string file = IldaBuilder().FrameOf(1, 100).End().WriteTo(dir / "held.ild");
  ShowState show;
  AddShowItem(show, {1, 255, 1, 1, 1, 0, 25.5f, file});  // 100 points at 1,000 a second, 255 times
  const std::string held = (dir / "held.lsp").string();
  ASSERT_TRUE(SaveProjectFile(show, held));
  const std::string text = HeliosTraceOf(held);
  ASSERT_FALSE(text.empty());
  int statusRequests = 0;
  for (std::size_t at = text.find("INT 03"); at != std::string::npos;
       at = text.find("INT 03", at + 1))
    ++statusRequests;
  EXPECT_GE(statusRequests, 25.5 * 4 - 5);
  EXPECT_LE(statusRequests, 25.5 * 4 + 10);
}

TEST_F(VmbOutputToIdn, AHeliosTraceHoldsEveryTransferWithTheFramesPoints) {
  const std::string text = HeliosTraceOf(project);
  ASSERT_FALSE(text.empty());
  // Entry 1's first point, x -32768 and y 32767 as 12-bit 0 and 4095: 00 0F FF, its colour, 255.
  EXPECT_NE(text.find("BULK 000FFF"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("INT 0300"), std::string::npos);
  EXPECT_TRUE(text.ends_with("INT 0100\nINT 0200\n")) << "the stop and the closed shutter";
  EXPECT_EQ(RunVmb({"output", "--dac", "idn:127.0.0.1", "--trace", heliosTrace, project}).exitCode,
            2);
}

TEST(VmbDacsEtherDream, AnEtherDreamThatBroadcastsOnLoopbackIsListed) {
  // A port for the broadcasts that nothing else listens on.
  std::uint16_t port = 0;
  {
    IdnTestReceiver free;
    port = free.Port();
  }
  EtherDreamTestDac dac({port});
  const CliResult r = RunVmb({"dacs", "--json", "--etherdream-port", std::to_string(port)});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const QJsonArray heard = ParseJsonLine(r.out)["etherDream"].toArray();
  ASSERT_EQ(heard.size(), 1) << r.out;
  EXPECT_EQ(heard[0].toObject()["address"].toString(), "127.0.0.1");
  EXPECT_EQ(heard[0].toObject()["bufferCapacity"].toInt(), 1800);
  EXPECT_EQ(heard[0].toObject()["dac"].toString(), "etherdream:127.0.0.1");
}

}  // namespace
}  // namespace vmb::test
