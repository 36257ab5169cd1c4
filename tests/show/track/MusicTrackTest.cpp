/*
 * Checks the small text file that ties a music track to a project: its encoding and decoding, the
 * audio path as stored and as found on disk, and the writing, reading and removing of the file
 * beside the project. The text and path functions are tested on plain strings first; a fixture
 * with a saved project then drives those that touch the disk or open audio. A track that cannot be
 * read or played gives a note to show, while the project file's bytes stay as they were.
 */
#include "show/track/MusicTrack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "show/ProjectFile.h"
#include "support/FakeAudio.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::MessageOf;
using test::ReadAllBytes;
using test::TempDir;
using test::WriteAllBytes;

// The offset is a string so that a test can also build a file whose offset is no number, such as
// "soon". The order of the lines matters, since the encoder's output is compared with this text
// byte for byte.
std::string TrackText(const std::string& audio, const std::string& offset) {
  return std::string(kTrackFileSignature) + "\naudio=" + audio + "\noffset-ms=" + offset + "\n";
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteAllBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(TrackFile, EncodesThreeLinesAndDecodesThemBack) {
  struct Case {
    std::string audio;
    std::int64_t offsetMs;
  };
  // The last path holds bytes that are not valid UTF-8 and an equals sign of its own. It comes
  // back whole only if the line is split at its first "=" and the path's bytes are neither checked
  // nor converted.
  for (const Case& c :
       {Case{"music/intro.flac", 1500}, Case{"../other folder/a b.wav", 0},
        Case{"/srv/music/x.mp3", kMaxTrackOffsetMs}, Case{"caf\xe9 \xff=.ogg", 7}}) {
    SCOPED_TRACE(c.audio);
    const Result<std::string> text = EncodeTrackFile({c.audio, c.offsetMs});
    ASSERT_TRUE(text) << text.message();
    EXPECT_EQ(*text, TrackText(c.audio, std::to_string(c.offsetMs)));
    const Result<MusicTrack> back = DecodeTrackFile(*text);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(*back, (MusicTrack{c.audio, c.offsetMs}));
  }
}

TEST(TrackFile, ReadsLinesEndedByCarriageReturnsAndALastLineWithoutEnd) {
  // The offset comes before the audio here: below the signature the two lines may stand in either
  // order, though the encoder writes the audio first.
  const std::string text =
      std::string(kTrackFileSignature) + "\r\noffset-ms=250\r\naudio=songs/a.wav";
  const Result<MusicTrack> track = DecodeTrackFile(text);
  ASSERT_TRUE(track) << track.message();
  EXPECT_EQ(*track, (MusicTrack{"songs/a.wav", 250}));
}

TEST(TrackFile, ADamagedFileIsRefusedWithWhatIsWrongAndWhere) {
  const std::string head = std::string(kTrackFileSignature) + "\n";
  struct Case {
    std::string text;
    std::string says;
  };
  for (const Case& c : {
           Case{"", "not a music track file"},
           Case{"Vortimundelbrasque\naudio=a.wav\noffset-ms=0\n", "not a music track file"},
           Case{head + "audio=a.wav\n", "gives no offset"},
           Case{head + "offset-ms=5\n", "names no audio file"},
           Case{head + "audio=\noffset-ms=5\n", "line 2 names no audio file"},
           Case{head + "audio=a.wav\noffset-ms=-1\n", "line 3 should give the offset"},
           Case{head + "audio=a.wav\noffset-ms=12a\n", "line 3 should give the offset"},
           Case{head + "audio=a.wav\noffset-ms=\n", "line 3 should give the offset"},
           Case{head + "audio=a.wav\noffset-ms=2147483648\n", "line 3 should give the offset"},
           Case{head + "audio=a.wav\naudio=b.wav\noffset-ms=0\n", "line 3 gives audio a second"},
           Case{head + "audio=a.wav\ngain=3\noffset-ms=0\n", "line 3 is neither"},
           Case{head + "audio=a.wav\n\noffset-ms=0\n", "line 3 is neither"},
           Case{head + "audio=a\rb.wav\noffset-ms=0\n", "line 2 holds a carriage return"},
       }) {
    SCOPED_TRACE(c.text);
    const Result<MusicTrack> track = DecodeTrackFile(c.text);
    ASSERT_FALSE(track);
    EXPECT_NE(track.message().find(c.says), std::string::npos) << track.message();
  }
}

TEST(TrackFile, RefusesToEncodeWhatItCouldNotReadBack) {
  // Each of these would make a file the decoder refuses. The path with a line break, for example,
  // would be written as "audio=two" followed by a line "lines.wav", which is neither audio nor
  // offset. The last two offsets lie just outside the range 0 to kMaxTrackOffsetMs.
  for (const MusicTrack& track :
       {MusicTrack{"", 0}, MusicTrack{"two\nlines.wav", 0}, MusicTrack{"return\r.wav", 0},
        MusicTrack{"a.wav", -1}, MusicTrack{"a.wav", kMaxTrackOffsetMs + 1}}) {
    SCOPED_TRACE(track.audio);
    EXPECT_FALSE(EncodeTrackFile(track));
  }
}

TEST(TrackFile, StoresTheAudioRelativeToTheProjectsFolder) {
  struct Case {
    std::string project, audio, stored;
  };
  for (const Case& c : {Case{"/shows/a/show.lsp", "/shows/a/music/x.wav", "music/x.wav"},
                        Case{"/shows/a/show.lsp", "/shows/b/x.wav", "../b/x.wav"},
                        Case{"/shows/a/show.lsp", "/shows/a/./music/../x.wav", "x.wav"}}) {
    SCOPED_TRACE(c.audio);
    EXPECT_EQ(AudioPathForProject(c.project, c.audio), c.stored);
    // Both sides are normalized because the stored path is joined to the project's folder as it
    // stands: the second case gives "/shows/a/../b/x.wav", which names the same file as
    // "/shows/b/x.wav" but is other text.
    EXPECT_EQ(std::filesystem::path(AudioPathOnDisk(c.project, {c.stored, 0})).lexically_normal(),
              std::filesystem::path(c.audio).lexically_normal());
  }
  // A project saved under another name keeps the same audio file.
  EXPECT_EQ(TrackForProject({"music/x.wav", 250}, "/shows/a/show.lsp", "/backup/show.lsp"),
            (MusicTrack{"../shows/a/music/x.wav", 250}));
  // An absolute path becomes relative to the new project's folder too: seen from /srv/b,
  // /srv/x.wav is ../x.wav.
  EXPECT_EQ(TrackForProject({"/srv/x.wav", 0}, "/shows/a/show.lsp", "/srv/b/show.lsp"),
            (MusicTrack{"../x.wav", 0}));
  // Paths given relative to the current folder.
  const auto here = std::filesystem::current_path();
  EXPECT_EQ(AudioPathForProject("shows/show.lsp", "music/x.wav"), "../music/x.wav");
  EXPECT_EQ(AudioPathOnDisk("shows/show.lsp", {"../music/x.wav", 0}), "shows/../music/x.wav");
  EXPECT_EQ(AudioPathOnDisk("show.lsp", {"x.wav", 0}), "x.wav");
  // A stored absolute path stands alone, and the project's folder is not put before it.
  EXPECT_EQ(AudioPathOnDisk("/shows/show.lsp", {"/music/x.wav", 0}), "/music/x.wav");
  // The current folder belongs to the whole process, so relative paths have to be resolved without
  // changing it.
  EXPECT_EQ(std::filesystem::current_path(), here);
}

// Each test gets a fresh project file on disk, with its bytes kept so that the test can show that
// working on the track did not alter it.
class TrackBesideAProject : public testing::Test {
 protected:
  void SetUp() override {
    ShowState show;
    ASSERT_TRUE(AddShowItem(show, {9, 1, 1, 2, 1, 1033, 0.5f, "/shows/a.ild"}));
    ASSERT_TRUE(SaveProjectFile(show, project));
    projectBytes = ReadAllBytes(project);
  }

  // The order of these members matters: they are initialized from top to bottom, and project is
  // built from dir, trackFile from project.
  TempDir dir;
  const std::string project = (dir / "show.lsp").string();
  const std::string trackFile = project + ".track";
  std::vector<std::uint8_t> projectBytes;
};

TEST_F(TrackBesideAProject, IsWrittenReadAndRemovedLeavingTheProjectAsItWas) {
  EXPECT_EQ(TrackFilePath(project), trackFile);
  const MusicTrack track{"music/intro.flac", 1500};
  ASSERT_TRUE(WriteTrackFile(project, track));
  const std::vector<std::uint8_t> written = ReadAllBytes(trackFile);
  EXPECT_EQ(std::string(written.begin(), written.end()), TrackText("music/intro.flac", "1500"));
  TrackReading read = ReadTrackFile(project);
  EXPECT_EQ(read.note, "");
  ASSERT_TRUE(read.track);
  EXPECT_EQ(*read.track, track);

  // A second write replaces the first whole.
  ASSERT_TRUE(WriteTrackFile(project, {"b.wav", 0}));
  read = ReadTrackFile(project);
  ASSERT_TRUE(read.track);
  EXPECT_EQ(*read.track, (MusicTrack{"b.wav", 0}));

  ASSERT_TRUE(RemoveTrackFile(project));
  EXPECT_FALSE(std::filesystem::exists(trackFile));
  // A missing track file is the normal state of a show without music, so reading it gives neither
  // a track nor a note.
  read = ReadTrackFile(project);
  EXPECT_FALSE(read.track);
  EXPECT_EQ(read.note, "");
  EXPECT_TRUE(RemoveTrackFile(project)) << "removing no track is no failure";
  EXPECT_EQ(ReadAllBytes(project), projectBytes);
}

TEST_F(TrackBesideAProject, ThatCannotBeWrittenLeavesTheOldTrack) {
  // The first refused write below aims at the file that holds this track, and is turned down for
  // its path's line break. The second aims at a folder that was never made. After both, this track
  // must still read back unchanged.
  ASSERT_TRUE(WriteTrackFile(project, {"a.wav", 1}));
  EXPECT_EQ(MessageOf(WriteTrackFile(project, {"two\nlines.wav", 0})),
            "The audio file's path holds a line break, which a track file cannot keep.");
  const Status intoNoFolder = WriteTrackFile((dir / "gone" / "show.lsp").string(), {"a.wav", 0});
  EXPECT_FALSE(intoNoFolder);
  EXPECT_EQ(*ReadTrackFile(project).track, (MusicTrack{"a.wav", 1}));
}

TEST_F(TrackBesideAProject, ThatIsDamagedGivesANoteAndNoTrack) {
  struct Case {
    std::string text;
    std::string says;
  };
  for (const Case& c :
       {Case{"not a track", "not a music track file"}, Case{TrackText("a.wav", "soon"), "line 3"},
        Case{std::string(kMaxTrackFileSize + 1, 'x'), "too long"}}) {
    SCOPED_TRACE(c.says);
    WriteText(trackFile, c.text);
    const TrackReading read = ReadTrackFile(project);
    EXPECT_FALSE(read.track);
    // The note has to name the file, say what is wrong with it and tell what follows for the show.
    EXPECT_NE(read.note.find(trackFile), std::string::npos) << read.note;
    EXPECT_NE(read.note.find(c.says), std::string::npos) << read.note;
    EXPECT_NE(read.note.find("without music"), std::string::npos) << read.note;
  }
  std::filesystem::remove(trackFile);
  // Something exists at the path but cannot be read as a file. That must be told apart from no
  // track file at all, which gives no note.
  std::filesystem::create_directory(trackFile);
  EXPECT_NE(ReadTrackFile(project).note, "") << "a folder in its place";
}

TEST_F(TrackBesideAProject, OpensItsAudioOrNotesWhyItCannot) {
  test::MemoryAudioDecoder decoder;
  const std::string audio = (dir / "music" / "a.wav").string();
  // The decoder knows the audio by its full path, so it is found only if the stored "music/a.wav"
  // has been joined to the project's folder.
  decoder.files[audio] = std::vector<float>(441, 0.25f);

  OpenedTrack opened = OpenProjectTrack(project, decoder);
  EXPECT_FALSE(opened.track);
  EXPECT_EQ(opened.note, "");
  EXPECT_TRUE(decoder.opened.empty()) << "no track file, no audio opened";

  ASSERT_TRUE(WriteTrackFile(project, {"music/a.wav", 40}));
  opened = OpenProjectTrack(project, decoder);
  ASSERT_TRUE(opened.track);
  EXPECT_EQ(opened.note, "");
  EXPECT_EQ(opened.audioPath, audio);
  ASSERT_TRUE(opened.source);
  EXPECT_EQ(opened.source->Info().frames, 441);

  ASSERT_TRUE(WriteTrackFile(project, {"music/gone.wav", 40}));
  opened = OpenProjectTrack(project, decoder);
  // Audio that is missing does not cost the project its track: the track and the resolved path are
  // still given, and only the source is empty. Dropping the track here would lose the user's
  // choice on saving.
  EXPECT_EQ(opened.track, (MusicTrack{"music/gone.wav", 40})) << "kept for the next save";
  EXPECT_FALSE(opened.source);
  EXPECT_EQ(opened.audioPath, (dir / "music" / "gone.wav").string());
  EXPECT_NE(opened.audioFailure.find("no such audio"), std::string::npos) << opened.audioFailure;
  // The decoder's reason is in both texts, and the note also says that the show runs without
  // music.
  EXPECT_NE(opened.note.find("no such audio"), std::string::npos) << opened.note;
  EXPECT_NE(opened.note.find("without music"), std::string::npos) << opened.note;
  EXPECT_EQ(ReadAllBytes(project), projectBytes);
}

}  // namespace
}  // namespace vmb
