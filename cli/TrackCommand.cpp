/*
 * Runs the track command, which shows, sets or removes a project's music track. The arguments are
 * checked first, then the project is loaded, and only after that is the track file touched.
 * Showing and setting both open the audio through a decoder, so the format and length they print
 * come from the audio itself. Failures after parsing go through PrintError and return kExitFailed.
 */
#include <QTextStream>
#include <optional>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ProjectLoading.h"
#include "show/track/MusicTrack.h"
#include "show/track/sndfile/SndfileDecoder.h"

namespace vmb::cli {
namespace {

constexpr char kDescription[] =
    "Shows, sets or removes the music track of a show project: the audio file and where in it "
    "the show starts, kept beside the project as PROJECT.lsp.track. The project file itself is "
    "read, never written.";

void PrintTrack(const MusicTrack& track, const AudioInfo& audio) {
  QTextStream(stdout) << "track: " << QString::fromLocal8Bit(track.audio) << "\n"
                      << "offset: " << track.offsetMs << " ms\n"
                      << "audio: " << QString::fromStdString(audio.format) << ", "
                      << audio.sampleRate << " Hz, " << audio.channels << " channel"
                      << (audio.channels == 1 ? "" : "s") << ", "
                      << QString::number(audio.Seconds(), 'f', 3) << " seconds\n";
}

void PrintNoTrack() {
  QTextStream(stdout) << "no music track\n";
}

int ShowTrack(const QString& command, const std::string& project) {
  SndfileDecoder decoder;
  const OpenedTrack opened = OpenProjectTrack(project, decoder);
  // The note is tested before the track, because a missing track with an empty note is an ordinary
  // answer and exits with kExitOk.
  if (!opened.note.empty()) {
    PrintError(command, opened.note);
    return kExitFailed;
  }
  if (!opened.track) {
    PrintNoTrack();
    return kExitOk;
  }
  // Relies on a track without a note coming with an opened source.
  PrintTrack(*opened.track, opened.source->Info());
  return kExitOk;
}

int SetTrack(const QString& command, const std::string& project, const std::string& audio,
             std::int64_t offsetMs) {
  // Declared before the source, so it is destroyed after it.
  SndfileDecoder decoder;
  // Opening comes before writing: audio the decoder refuses leaves the track file as it was.
  const Result<std::unique_ptr<AudioSource>> source = decoder.Open(audio);
  if (!source) {
    PrintError(command, source.message());
    return kExitFailed;
  }
  // The stored path is the one worked out for the project, and PrintTrack shows that one rather
  // than the path typed.
  const MusicTrack track{AudioPathForProject(project, audio), offsetMs};
  if (const Status written = WriteTrackFile(project, track); !written) {
    PrintError(command, written.message());
    return kExitFailed;
  }
  PrintTrack(track, source.value()->Info());
  return kExitOk;
}

}  // namespace

int RunTrack(const QStringList& arguments) {
  const QCommandLineOption offset(
      "offset", "Where in the audio the show starts, in milliseconds (default 0).", "MS");
  const QCommandLineOption none("none", "Remove the project's music track.");
  CommandLine line(kDescription, {offset, none});
  line.Parser().addPositionalArgument("PROJECT", "The project file (.lsp).", "PROJECT.lsp");
  line.Parser().addPositionalArgument("AUDIO", "The audio file to set as the track.", "[AUDIO]");
  const std::optional<QStringList> paths =
      line.Parse(arguments, {1, 2}, "give PROJECT and at most one AUDIO");
  if (!paths) return kExitUsage;
  const bool setting = paths->size() == 2;
  const bool removing = line.Parser().isSet(none);
  if (setting && removing) return line.UsageError("give AUDIO or --none, not both");
  // Tests whether the option was given, not its value, so even "--offset 0" is refused without
  // AUDIO, also beside --none.
  if (line.Parser().isSet(offset) && !setting) return line.UsageError("--offset goes with AUDIO");
  // Runs in all three modes. Without --offset it yields 0, which showing and removing ignore.
  const std::optional<std::int64_t> offsetMs = line.WholeNumber(offset, {0, kMaxTrackOffsetMs}, 0);
  if (!offsetMs) return kExitUsage;

  const QString& command = arguments.front();
  const std::string project = PathBytes(paths->at(0));
  ShowState show;
  // The loaded show is not used further; loading serves as a check, so even --none fails on a
  // project that cannot be loaded.
  if (!LoadProject(command, project, show)) return kExitFailed;
  if (removing) {
    if (const Status removed = RemoveTrackFile(project); !removed) {
      PrintError(command, removed.message());
      return kExitFailed;
    }
    PrintNoTrack();
    return kExitOk;
  }
  if (setting) return SetTrack(command, project, PathBytes(paths->at(1)), *offsetMs);
  return ShowTrack(command, project);
}

}  // namespace vmb::cli
