/*
 * Runs the `track` command through RunVmb on real files in a temporary directory and checks exit
 * code, printed text and what is left on disk. The fixture saves a small project and an audio
 * file; the command keeps its setting in a file of its own, named like the project with ".track"
 * added. The expected exit codes are 0 for success, 1 for a file that cannot be used and 2 for
 * arguments that do not fit together.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "show/ProjectFile.h"
#include "support/AudioFiles.h"
#include "support/IldaBuilder.h"
#include "support/RunCli.h"

namespace vmb::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class VmbTrack : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "music");
    // 2 * 22050 * 3 samples cover both channels, which makes the 3.000 seconds the command is
    // expected to print.
    WriteAudio(audio, AudioFormat::Wav, 22050, 2, std::vector<float>(2 * 22050 * 3, 0.1f));
    ShowState show;
    ASSERT_TRUE(AddShowItem(show, {9, 1, 1, 2, 1, 1033, 0.5f, "/shows/a.ild"}));
    ASSERT_TRUE(SaveProjectFile(show, project));
    // Taken after the save, as the state that later commands must leave untouched.
    projectBytes = ReadAllBytes(project);
  }
  std::string TrackFileText() const {
    const std::vector<std::uint8_t> bytes = ReadAllBytes(project + ".track");
    return {bytes.begin(), bytes.end()};
  }

  // Stands before `project` and `audio`, whose initialisers use it: members are initialised in
  // order of declaration.
  TempDir dir;
  const std::string project = (dir / "show.lsp").string();
  const std::string audio = (dir / "music" / "intro.wav").string();
  std::vector<std::uint8_t> projectBytes;
};

TEST_F(VmbTrack, SetsShowsAndRemovesTheTrackLeavingTheProjectByteForByte) {
  CliResult r = RunVmb({"track", project});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "no music track\n");

  r = RunVmb({"track", project, audio, "--offset", "1500"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The audio path is passed with its directory, but is stored and shown relative to the project's
  // folder.
  const std::string shown =
      "track: music/intro.wav\noffset: 1500 ms\naudio: WAV (Microsoft), 22050 Hz, 2 channels, "
      "3.000 seconds\n";
  EXPECT_EQ(r.out, shown);
  EXPECT_EQ(TrackFileText(),
            "Vortimundelbrasque music track\naudio=music/intro.wav\noffset-ms=1500\n");
  EXPECT_EQ(ReadAllBytes(project), projectBytes);

  r = RunVmb({"track", project});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, shown);

  // --none deletes the track file instead of leaving one without a track.
  r = RunVmb({"track", project, "--none"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "no music track\n");
  EXPECT_FALSE(std::filesystem::exists(project + ".track"));
  EXPECT_EQ(ReadAllBytes(project), projectBytes);
}

TEST_F(VmbTrack, TellsATrackThatCannotBePlayedAndExitsOne) {
  ASSERT_EQ(RunVmb({"track", project, audio}).exitCode, 0);
  // The track file still names the audio, so the failure comes when the track is looked up.
  std::filesystem::remove(audio);
  CliResult r = RunVmb({"track", project});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "vmb track: ") && Has(r.err, audio)) << r.err;

  WriteAllBytes(project + ".track", {'x', '\n'});
  r = RunVmb({"track", project});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "not a music track file")) << r.err;
  EXPECT_EQ(ReadAllBytes(project), projectBytes);
}

TEST_F(VmbTrack, RefusesAudioItCannotDecodeAndAProjectItCannotRead) {
  // Serves twice: as audio that cannot be decoded and as a project that cannot be read.
  WriteAllBytes(dir / "notes.txt", {'h', 'i'});
  CliResult r = RunVmb({"track", project, (dir / "notes.txt").string()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, "Cannot decode")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(project + ".track"));

  r = RunVmb({"track", (dir / "notes.txt").string(), audio});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Has(r.err, kProjectDamagedMessage)) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "notes.txt.track"));
}

TEST_F(VmbTrack, RefusesOptionsThatDoNotGoTogether) {
  // Only the first list names its type; the others convert to it.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"track"},
                                                    {"track", project, audio, "--none"},
                                                    {"track", project, "--offset", "10"},
                                                    {"track", project, audio, "--offset", "-5"},
                                                    {"track", project, audio, "--offset", "soon"},
                                                    {"track", project, audio, "more.wav"}}) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CliResult r = RunVmb(arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Has(r.err, "vmb track: ")) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(project + ".track"));
}

}  // namespace
}  // namespace vmb::test
