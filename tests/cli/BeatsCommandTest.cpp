/*
 * Runs `vmb beats` on generated tracks whose kick times are known and compares the printed tempo
 * and beats with them. Every test makes its input in a temporary directory of its own, runs the
 * program and reads its exit code and output. The first checks the timing through the JSON form,
 * the second the layout of the plain form, the third the refusals.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include "support/AudioFiles.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

TEST(VmbBeats, FindsTheBeatsAndTempoOfAKickOrAClickTrack) {
  TempDir dir;
  const int rate = 44100;
  const double seconds = 30, first = 0.25;
  struct Case {
    const char* name;
    std::vector<float> (*track)(double, double, int, double);
    double bpm;
  };
  for (const Case& c :
       {Case{"kick120.wav", KickTrack, 120}, Case{"kick97.wav", KickTrack, 97},
        Case{"click97.wav", ClickTrack, 97}, Case{"click150.wav", ClickTrack, 150}}) {
    SCOPED_TRACE(c.name);
    const double bpm = c.bpm;
    const std::string path = (dir / c.name).string();
    WriteAudio(path, AudioFormat::Wav, rate, 1, c.track(bpm, seconds, rate, first));
    const CliResult r = RunVmb({"beats", "--json", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const QJsonObject o = ParseJsonLine(r.out);
    EXPECT_EQ(o["path"].toString().toStdString(), path);
    EXPECT_NEAR(o["tempo"].toDouble(), bpm, 1.0);
    std::vector<double> beats;
    for (const QJsonValue beat : o["beats"].toArray()) beats.push_back(beat.toDouble());
    // After the first few seconds, in which the tracker finds its way, every kick up to the
    // last second should have a beat within 20 ms: at least nine in ten of them.
    int kicks = 0, found = 0;
    // Kicks fall at 0.25 s plus whole periods of 60 / bpm. At 120 BPM those from 3.25 to 28.75 s
    // count, 52 in all, so at least 47 must be found.
    for (double kick = first; kick < seconds - 1; kick += 60 / bpm) {
      if (kick < 3) continue;
      ++kicks;
      const bool hit = std::any_of(beats.begin(), beats.end(),
                                   [&](double beat) { return std::fabs(beat - kick) <= 0.020; });
      found += hit ? 1 : 0;
    }
    EXPECT_GE(found * 10, kicks * 9) << found << " of " << kicks << " kicks";
    // And no beat where there is no kick.
    for (const double beat : beats) {
      // The distance to the nearest kick, before or after: at 120 BPM a beat at 3.745 s has phase
      // 0.495, and 0.5 - 0.495 leaves 5 ms.
      const double phase = std::fmod(beat - first, 60 / bpm);
      EXPECT_LT(std::min(phase, 60 / bpm - phase), 0.020) << "a beat at " << beat;
    }
  }
}

TEST(VmbBeats, PrintsTheTempoAndOneBeatALine) {
  TempDir dir;
  const std::string path = (dir / "kick.flac").string();
  WriteAudio(path, AudioFormat::Flac, 22050, 1, KickTrack(120, 12, 22050, 0.5));
  const CliResult r = RunVmb({"beats", path});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string head;
  std::getline(lines, head);
  std::smatch m;
  // The match results point into `head`, which must stay unchanged until m[3] is read below.
  ASSERT_TRUE(std::regex_match(head, m, std::regex(R"((.*): tempo (\d+\.\d\d) BPM, (\d+) beats)")))
      << head;
  EXPECT_EQ(m[1], path);
  EXPECT_NEAR(std::stod(m[2]), 120, 1);
  std::vector<double> beats;
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(std::regex_match(line, std::regex(R"(\d+\.\d{3})"))) << line;
    beats.push_back(std::stod(line));
  }
  EXPECT_EQ(beats.size(), std::stoul(m[3]));
  // Twelve seconds at 120 BPM from 0.5 s hold 23 kicks; 15 leaves room for the tracker's start.
  EXPECT_GE(beats.size(), 15u);
  EXPECT_TRUE(std::is_sorted(beats.begin(), beats.end()));
}

TEST(VmbBeats, RefusesWhatIsNoAudio) {
  TempDir dir;
  WriteAllBytes(dir / "x.wav", {'n', 'o'});
  const CliResult r = RunVmb({"beats", (dir / "x.wav").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("vmb beats: Cannot decode"), std::string::npos) << r.err;
  // Naming no file is a usage mistake with status 2, while a file that cannot be decoded gives 1.
  EXPECT_EQ(RunVmb({"beats"}).exitCode, 2);
}

}  // namespace
}  // namespace vmb::test
