#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Result.h"
#include "show/track/AudioSource.h"

namespace vmb {

// The music a show is played to, kept beside its project PROJECT.lsp as PROJECT.lsp.track: a
// small text file of three lines, each ending in a line feed:
//
//   Vortimundelbrasque music track
//   audio=music/intro.flac
//   offset-ms=1500
//
// The audio file's path is its bytes as the file system gives them, relative to the project's
// folder (or absolute, when it lies where no relative path reaches); the offset is where in the
// track the show starts, in whole milliseconds. The .lsp itself knows nothing of its track.
struct MusicTrack {
  std::string audio;  // as stored: relative to the project's folder
  std::int64_t offsetMs = 0;

  bool operator==(const MusicTrack&) const = default;
};

inline constexpr char kTrackFileSignature[] = "Vortimundelbrasque music track";
inline constexpr std::int64_t kMaxTrackOffsetMs = 2147483647;  // about 24.8 days
// A track file is three short lines; anything longer is not one.
inline constexpr std::size_t kMaxTrackFileSize = 8192;

// The track file of the project at `projectPath`: the project's path with ".track" added.
std::string TrackFilePath(const std::string& projectPath);

// The file's bytes for `track`; refused when the path cannot be kept on one line (a line feed
// or carriage return in it, or no path at all) or the offset is out of range.
Result<std::string> EncodeTrackFile(const MusicTrack& track);
// The track in the file's bytes; a damaged file is refused with what is wrong and on which line.
Result<MusicTrack> DecodeTrackFile(const std::string& bytes);

// `audio` (absolute, or relative to the current folder) as the track file stores it: relative
// to the folder of the project at `projectPath`.
std::string AudioPathForProject(const std::string& projectPath, const std::string& audio);
// The stored path as the file system finds it: joined to the project's folder when relative.
std::string AudioPathOnDisk(const std::string& projectPath, const MusicTrack& track);

// The track as a project saved under another name keeps it: the same audio file, named
// relative to the new project's folder.
MusicTrack TrackForProject(const MusicTrack& track, const std::string& fromProject,
                           const std::string& toProject);

// What reading a project's track file found.
struct TrackReading {
  std::optional<MusicTrack> track;  // none: no track file, or one that could not be used
  // Why a track file that is there could not be used, for a note; the show goes on without it.
  std::string note;
};

// Reads the track file beside the project. A missing file is a show without music and no note;
// a damaged or unreadable one gives a note and no track. The audio file is not looked at.
TrackReading ReadTrackFile(const std::string& projectPath);
// Writes the track file beside the project through the replacing writer: an old file stays as
// it was when the new one cannot be written whole.
Status WriteTrackFile(const std::string& projectPath, const MusicTrack& track);
// A project's track with its audio opened for decoding, as the show opens it.
struct OpenedTrack {
  std::optional<MusicTrack> track;  // as its file gives it; none: no track file, or a damaged one
  std::string audioPath;            // where the audio file was looked for
  std::unique_ptr<AudioSource> source;  // the audio, opened at its start; none when it cannot be
  std::string audioFailure;             // the decoder's reason, when the audio cannot be opened
  std::string note;                     // why a track that is there cannot be played
};

// Reads the project's track file and opens its audio. A track whose file is damaged gives a note
// and no track; one whose audio is gone or cannot be decoded gives a note and no source, and
// keeps its track for a save to write back as it was: the show goes on without music.
OpenedTrack OpenProjectTrack(const std::string& projectPath, AudioDecoder& decoder);

// Removes the project's track file; a file that is not there is no failure.
Status RemoveTrackFile(const std::string& projectPath);

// The track as an open show keeps it: its audio named by an absolute path, so that it stays
// the same file whatever name the show is saved under next.
MusicTrack TrackInShow(const std::string& projectPath, const MusicTrack& stored);
// Writes the show's track (as TrackInShow gives it) beside the project at `projectPath`, its
// audio named relative to the project's folder; a show without a track leaves no track file.
Status SaveProjectTrack(const std::string& projectPath, const std::optional<MusicTrack>& inShow);

}  // namespace vmb
