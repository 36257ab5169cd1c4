#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "output/DacSettings.h"
#include "show/ProjectFile.h"
#include "show/track/MusicTrack.h"
#include "support/AudioFiles.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TextOf(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
  return {bytes.begin(), bytes.end()};
}

class VmbOutput : public testing::Test {
 protected:
  VmbOutput() {
    // One frame of a lit point at the centre and a blanked one at the top right.
    const std::string ilda = IldaBuilder()
                                 .Frame(0, {{0, 0, 0, 1}, {32767, 32767, 0x40, 1}})
                                 .End()
                                 .WriteTo(dir / "a.ild");
    ShowState show;
    AddShowItem(show, {30, 1, 1, 1, 1, 1, 0, ilda});
    EXPECT_TRUE(SaveProjectFile(show, project));
  }

  void Settings(std::int16_t type, float speedFactor) {
    DacSettings dac;
    dac.BaseAddress = 888;
    dac.DacType = type;
    dac.SpeedFactor = speedFactor;
    EXPECT_TRUE(SaveDacSettings(dir.path(), dac));
  }

  CliResult Output(const std::vector<std::string>& more) {
    std::vector<std::string> arguments = {"output", "--settings", dir.path().string()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.push_back(project);
    return RunVmb(arguments);
  }

  TempDir dir;
  std::string project = (dir / "show.lsp").string();
  std::string trace = (dir / "trace.txt").string();
};

TEST_F(VmbOutput, TracesEveryPortOperationOfTheNormDac08EngineWithItsWaits) {
  Settings(NormDac08, 0.5f);  // speed 30: a delay of 500
  const CliResult r = Output({"--trace", trace});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Item 1/ 1: " + (dir / "a.ild").string() + "\n");
  const std::vector<std::string> expected = {
      "W 888 127", "W 890 4", "W 888 127", "W 890 8", "W 890 0", "WAIT 500",  // lit
      "W 888 255", "W 890 5", "W 888 255", "W 890 9", "W 890 1", "WAIT 500",  // blanked
      "W 888 128", "W 890 5", "W 888 128", "W 890 9", "W 890 1", "WAIT 500",  // at rest
  };
  EXPECT_EQ(Lines(TextOf(trace)), expected);
}

TEST_F(VmbOutput, TracesThePwmPacketsWithAStatusReadAfterEachAndPlaysTheAskedPasses) {
  Settings(LaserControllerPwm, 0);
  const CliResult r = Output({"--passes", "2", "--trace", trace});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 2u);  // the item, once a pass
  const std::vector<std::string> lines = Lines(TextOf(trace));
  // Four point packets and their status reads, then 146 filler packets.
  ASSERT_EQ(lines.size(), 4u * 4 + 146u * 3);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
            (std::vector<std::string>{"W 892 127", "W 892 127", "W 892 1", "R 889", "W 892 255",
                                      "W 892 255", "W 892 0", "R 889"}));
  EXPECT_EQ(lines.back(), "W 892 5");
}

TEST_F(VmbOutput, RefusesWhatItCannotPlay) {
  Settings(-1, 0);
  const CliResult unknown = Output({"--trace", trace});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(unknown.err, "vmb output: the DAC type -1 has no output engine\n");
  EXPECT_EQ(Output({"--scan-rate", "11"}).exitCode, 2);
  const CliResult missing =
      RunVmb({"output", "--settings", dir.path().string(), (dir / "none.lsp").string()});
  EXPECT_EQ(missing.exitCode, 1);
}

// Entries that cannot be played are named on standard error as a gone file is; a run in which
// none could be played fails and writes no trace.
TEST_F(VmbOutput, NotesEachEntryItCannotPlayAndFailsWhenItPlaysNone) {
  Settings(NormDac08, 0.5f);
  const std::string good = (dir / "a.ild").string();
  const std::string text = (dir / "notes.ild").string();
  WriteAllBytes(text, std::vector<std::uint8_t>(200, 'n'));
  const std::string shortFile = IldaBuilder().FrameOf(0, 2).End().WriteTo(dir / "short.ild");
  const std::string gone = (dir / "gone.ild").string();
  struct Entry {
    std::string file;
    std::int32_t lastFrame;  // of frames 1 to lastFrame
  };
  struct Case {
    std::vector<Entry> entries;
    int exitCode;
    std::vector<std::string> errors;  // the start of each line on standard error
  };
  for (const Case& c :
       {Case{{{text, 1}, {shortFile, 3}, {gone, 1}},
             1,
             {"vmb output: Item 1 was not played: File open error. Bad ILDA identificator:nnnn",
              "vmb output: Item 2 was not played: the entry claims frames 1 to 3, but the file "
              "ends before frame 2.",
              "vmb output: Item 3 was not played: File open error. Cannot open",
              "vmb output: no entry of the show could be played"}},
        Case{
            {{text, 1}, {good, 1}},
            0,
            {"vmb output: Item 1 was not played: File open error. Bad ILDA identificator:nnnn"}}}) {
    SCOPED_TRACE(c.entries.size());
    ShowState show;
    for (const Entry& e : c.entries) AddShowItem(show, {30, 1, 1, e.lastFrame, 1, 1, 0, e.file});
    ASSERT_TRUE(SaveProjectFile(show, project));
    WriteAllBytes(trace, {'o', 'l', 'd'});
    const CliResult r = Output({"--trace", trace});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::vector<std::string> errors = Lines(r.err);
    ASSERT_EQ(errors.size(), c.errors.size()) << r.err;
    for (std::size_t k = 0; k < errors.size(); ++k)
      EXPECT_EQ(errors[k].rfind(c.errors[k], 0), 0u) << errors[k];
    EXPECT_EQ(TextOf(trace) == "old", c.exitCode != 0);
  }
}

// A lit point held still for longer than 5 ms is told on standard error, once, and the show
// plays all the same: the run succeeds with every point sent.
TEST_F(VmbOutput, TellsOfALitPointHeldStillTooLongAndPlaysIt) {
  Settings(NormDac08, 0.5f);
  const std::string still = IldaBuilder().Frame(1, {{0, 0, 0, 1}}).End().WriteTo(dir / "s.ild");
  ShowState show;
  AddShowItem(show, {30, 200, 1, 1, 1, 1, 0, still});  // 200 points at 30,000 a second
  ASSERT_TRUE(SaveProjectFile(show, project));
  const CliResult r = Output({"--passes", "2", "--trace", trace});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err,
            "vmb output: Item 1, frame 1 holds a lit point still for 6.67 ms, longer than 5 ms: a "
            "risk for the eyes of the audience and for the projector.\n");
  EXPECT_EQ(Lines(TextOf(trace)).size(), 6u * (2 * 200 + 1));  // each point: 5 writes, a wait
}

// A speed factor with which a point would wait without end is told when the settings are
// read, and output does not start with it; the PWM controller does not wait by it.
TEST_F(VmbOutput, RefusesASpeedFactorThatCannotPaceTheOutput) {
  for (const float factor : {std::numeric_limits<float>::infinity(), std::nanf(""), 1e30f}) {
    SCOPED_TRACE(factor);
    Settings(Dac0832, factor);
    const CliResult output = Output({"--trace", trace});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.err.rfind("vmb output: The speed factor in dac.dat, ", 0), 0u) << output.err;
    EXPECT_NE(output.err.find("until the scan speed is calibrated again"), std::string::npos);
    EXPECT_EQ(output.out, "");
    EXPECT_FALSE(std::filesystem::exists(trace));
    const CliResult settings = RunVmb({"settings", "--settings", dir.path().string()});
    EXPECT_EQ(settings.exitCode, 0);
    EXPECT_EQ(settings.err.rfind("vmb settings: The speed factor in dac.dat, ", 0), 0u)
        << settings.err;
  }
  Settings(LaserControllerPwm, std::numeric_limits<float>::infinity());
  const CliResult pwm = Output({"--trace", trace});
  EXPECT_EQ(pwm.exitCode, 0) << pwm.err;
  EXPECT_EQ(pwm.err, "");
  Settings(Dac0832, 0.5f);
  EXPECT_EQ(RunVmb({"settings", "--settings", dir.path().string()}).err, "");
}

// Before a calibration the boards that wait by counts would be driven as fast as the port
// goes: output refuses, and says how to calibrate. A trace reaches no port and still runs, with
// the formula's counts; the PWM controller paces itself and plays.
TEST_F(VmbOutput, RefusesToPlayBeforeTheScanSpeedIsCalibrated) {
  for (const auto& [type, factor] : {std::pair<std::int16_t, float>{NormDac08, 0.0f},
                                     std::pair<std::int16_t, float>{Dac0832, -0.5f}}) {
    SCOPED_TRACE(type);
    Settings(type, factor);
    const CliResult refused = Output({});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.rfind("vmb output: The scan speed is not calibrated: the speed factor "
                                "in dac.dat is " +
                                    std::string(factor == 0 ? "0" : "-0.5"),
                                0),
              0u)
        << refused.err;
    EXPECT_NE(refused.err.find("Calibrate in System, DAC"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("vmb calibrate --save"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  Settings(NormDac08, 0);
  const CliResult traced = Output({"--trace", trace});
  EXPECT_EQ(traced.exitCode, 0) << traced.err;
  EXPECT_EQ(Lines(TextOf(trace))[5], "WAIT 0");
  Settings(LaserControllerPwm, 0);
  const CliResult pwm = Output({});
  EXPECT_EQ(pwm.exitCode, 0) << pwm.err;
  EXPECT_EQ(pwm.err, "");
}

// Each item of a calibrated output ends with the point rate it reached, beside the rate its
// speed asks; the PWM controller's beside the packets a second of its scan rate. A trace,
// which does not spin, has none to tell.
TEST_F(VmbOutput, TellsTheRateEachItemReachedBesideTheRateAsked) {
  Settings(NormDac08, 0.01f);
  const CliResult r = Output({"--passes", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  const std::regex rate(R"(Item 1/ 1: [0-9]+ points a second reached, 30000 asked)");
  for (const std::size_t k : {1u, 3u}) EXPECT_TRUE(std::regex_match(lines[k], rate)) << lines[k];
  EXPECT_EQ(lines[2], "Item 1/ 1: " + (dir / "a.ild").string());

  Settings(LaserControllerPwm, 0);
  const CliResult pwm = Output({"--scan-rate", "1"});
  ASSERT_EQ(pwm.exitCode, 0) << pwm.err;
  const std::vector<std::string> pwmLines = Lines(pwm.out);
  ASSERT_EQ(pwmLines.size(), 2u) << pwm.out;
  EXPECT_TRUE(std::regex_match(
      pwmLines[1], std::regex(R"(Item 1/ 1: [0-9]+ points a second reached, 20833 asked)")))
      << pwmLines[1];
  EXPECT_EQ(Lines(Output({"--trace", trace}).out).size(), 1u);
}

TEST_F(VmbOutput, RefusesToCalibrateWithAPatternCutShort) {
  Settings(NormDac08, 0.25f);
  // A header announcing 100 points in a file of 100 bytes.
  IldaBuilder().FrameOf(0, 100).WriteTo(dir / "calibrate.dat");
  std::filesystem::resize_file(dir / "calibrate.dat", 100);
  const CliResult r = RunVmb({"calibrate", "--settings", dir.path().string(), "--save"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "vmb calibrate: The scan speed was not calibrated: calibrate.dat is cut short: its "
            "first section announces 100 points, 832 bytes with its header, but the file holds "
            "100 bytes.\n");
  DacSettings saved;
  ASSERT_TRUE(LoadDacSettings(dir.path(), saved));
  EXPECT_EQ(saved.SpeedFactor, 0.25f);
}

TEST_F(VmbOutput, CalibratesThroughTheVirtualDacAndSavesWhenAsked) {
  Settings(NormDac08, 0);
  IldaBuilder().FrameOf(0, 50).End().WriteTo(dir / "calibrate.dat");
  const CliResult r = RunVmb({"calibrate", "--settings", dir.path().string(), "--save"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("speed= ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" delayfactor="), std::string::npos) << r.out;
  DacSettings saved;
  ASSERT_TRUE(LoadDacSettings(dir.path(), saved));
  EXPECT_GT(saved.SpeedFactor, 0.0f);
  EXPECT_EQ(saved.PointDelay, std::int32_t(std::nearbyint(double(saved.SpeedFactor) * 1000)));

  Settings(LaserControllerPwm, 0);
  const CliResult pwm = RunVmb({"calibrate", "--settings", dir.path().string()});
  EXPECT_EQ(pwm.exitCode, 1);
  EXPECT_NE(pwm.err.find("no calibration"), std::string::npos) << pwm.err;
}

TEST_F(VmbOutput, PlaysOnTheSystemClockWhereTheTrackIsNotHeardAndSaysWhyOnce) {
  Settings(NormDac08, 0.01f);
  WriteAudio(dir / "track.wav", AudioFormat::Wav, 8000, 1, std::vector<float>(8000));
  ASSERT_TRUE(WriteTrackFile(project, MusicTrack{"track.wav", 500}));
  // A sound server that is not there: no audio device, whatever this machine has.
  const std::string noServer = "PULSE_SERVER=unix:" + (dir / "no-server").string();
  struct Case {
    std::vector<std::string> options;
    std::string why;
  };
  for (const Case& c : {Case{{"--audio", "none"}, "audio is turned off (--audio none)"},
                        Case{{}, "there is no audio device"}}) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> arguments = {
        noServer, VmbPath(), "output", "--settings", dir.path().string(), "--passes", "2"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(project);
    const CliResult r = RunProgram("/usr/bin/env", arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string note = "vmb output: The music track is not heard: " + c.why +
                             "\nThe show runs on the system clock.\n";
    const std::size_t at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;
    EXPECT_EQ(Lines(r.out).size(), 4u) << r.out;  // both passes played
  }
}

TEST_F(VmbOutput, WithoutATrackSaysNothingOfSoundAndTakesOnlyDefaultOrNone) {
  Settings(NormDac08, 0.01f);
  const CliResult quiet = Output({"--audio", "none"});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const CliResult wrong = Output({"--audio", "loud"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("--audio takes default or none, not loud"), std::string::npos)
      << wrong.err;
}

}  // namespace
}  // namespace vmb::test
