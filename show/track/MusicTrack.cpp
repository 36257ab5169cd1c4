/*
 * Turns a show's music track into a small text file beside its project and back, and opens the
 * audio it names. On the way in, the bytes are read under a size limit, parsed strictly, and the
 * stored path is joined to the project's folder before the decoder gets it; trouble on this path
 * ends in a note, not a failure. On the way out, the path is made relative to the project again,
 * then encoded and written, and trouble comes back as a failed status. A path thus has a stored
 * form, tied to one project's folder, and an absolute form for the open show, and must be
 * converted whenever it passes between them.
 */
#include "show/track/MusicTrack.h"

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/RegularFile.h"
#include "base/ReplacingWriter.h"
#include "base/Text.h"

namespace vmb {
namespace {

namespace fs = std::filesystem;

constexpr char kAudioKey[] = "audio";
constexpr char kOffsetKey[] = "offset-ms";

// The file's lines without their line feeds (and a carriage return before one, as an editor of
// another system writes them); the empty piece after the last line feed is no line.
std::vector<std::string> Lines(const std::string& bytes) {
  // Empty lines in between are kept, so numbers in messages match an editor's: "a\r\n\nb" gives
  // "a", "" and "b".
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

// The text begins in lower case because DamagedNote sets it in parentheses within a sentence.
Failure OnLine(std::size_t number, const std::string& what) {
  return Failure{"line " + std::to_string(number) + " " + what};
}

Result<std::int64_t> ParseOffset(const std::string& text, std::size_t number) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars skips no blanks and stops at the first character that is no digit, so " 5" fails
  // outright and "12ms" stops short of the end. It does read a minus sign, hence the check below
  // zero.
  if (text.empty() || error != std::errc() || stop != end || value < 0 || value > kMaxTrackOffsetMs)
    return OnLine(number, "should give the offset as a whole number of milliseconds from 0 to " +
                              std::to_string(kMaxTrackOffsetMs) + " (" + kOffsetKey + "=MS)");
  return value;
}

std::string DamagedNote(const std::string& trackPath, const std::string& reason) {
  return "The music track " + trackPath + " cannot be used (" + reason +
         "); the show goes on without music.";
}

}  // namespace

std::string TrackFilePath(const std::string& projectPath) {
  return projectPath + ".track";
}

Result<std::string> EncodeTrackFile(const MusicTrack& track) {
  if (track.audio.empty()) return Failure{VMB_TEXT("A music track needs an audio file.")};
  if (track.audio.find_first_of("\r\n") != std::string::npos)
    return Failure{
        VMB_TEXT("The audio file's path holds a line break, which a track file cannot keep.")};
  if (track.offsetMs < 0 || track.offsetMs > kMaxTrackOffsetMs)
    return Failure{"The offset must lie from 0 to " + std::to_string(kMaxTrackOffsetMs) + " ms."};
  // The path goes in unescaped: an equals sign in it does no harm, since decoding splits a line at
  // its first one.
  return std::string(kTrackFileSignature) + "\n" + kAudioKey + "=" + track.audio + "\n" +
         kOffsetKey + "=" + std::to_string(track.offsetMs) + "\n";
}

Result<MusicTrack> DecodeTrackFile(const std::string& bytes) {
  const std::vector<std::string> lines = Lines(bytes);
  if (lines.empty() || lines[0] != kTrackFileSignature)
    return Failure{std::string("it is not a music track file: its first line is not \"") +
                   kTrackFileSignature + "\""};
  MusicTrack track;
  bool haveAudio = false, haveOffset = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t number = i + 1;
    const std::string& line = lines[i];
    // A carriage return ends a line or is no part of one, as the writer keeps none in a path.
    if (line.find('\r') != std::string::npos) return OnLine(number, "holds a carriage return");
    // For "audio=a=b.flac" the key is "audio" and the value "a=b.flac".
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    // An unknown key also binds to haveOffset here, so the key check has to come before `seen` is
    // read or set.
    bool& seen = key == kAudioKey ? haveAudio : haveOffset;
    if (equals == std::string::npos || (key != kAudioKey && key != kOffsetKey))
      return OnLine(number, "is neither audio=PATH nor offset-ms=MS");
    if (seen) return OnLine(number, "gives " + key + " a second time");
    seen = true;
    if (key == kAudioKey) {
      if (value.empty()) return OnLine(number, "names no audio file");
      track.audio = value;
    } else {
      const Result<std::int64_t> offset = ParseOffset(value, number);
      if (!offset) return offset.failure();
      track.offsetMs = *offset;
    }
  }
  // The two keys may come in either order, so what is lacking shows only after the last line.
  if (!haveAudio) return Failure{"it names no audio file (audio=PATH)"};
  if (!haveOffset) return Failure{"it gives no offset (offset-ms=MS)"};
  return track;
}

std::string AudioPathForProject(const std::string& projectPath, const std::string& audio) {
  std::error_code folderError, fileError;
  // The paths are worked out as text, without following links, and the files need not exist. With
  // the project /shows/a/x.lsp, the audio /shows/music/i.flac becomes ../music/i.flac.
  const fs::path folder = fs::absolute(projectPath, folderError).lexically_normal().parent_path();
  const fs::path file = fs::absolute(audio, fileError).lexically_normal();
  if (folderError || fileError) return audio;
  const fs::path relative = file.lexically_relative(folder);
  // The relative path is empty when none can be formed, as between two Windows drives; the
  // absolute one is stored then.
  return relative.empty() ? file.string() : relative.string();
}

std::string AudioPathOnDisk(const std::string& projectPath, const MusicTrack& track) {
  const fs::path audio(track.audio);
  if (audio.is_absolute()) return audio.string();
  // A project path without a folder has an empty parent, which leaves the audio path relative to
  // the current folder.
  return (fs::path(projectPath).parent_path() / audio).string();
}

MusicTrack TrackForProject(const MusicTrack& track, const std::string& fromProject,
                           const std::string& toProject) {
  return {AudioPathForProject(toProject, AudioPathOnDisk(fromProject, track)), track.offsetMs};
}

TrackReading ReadTrackFile(const std::string& projectPath) {
  const std::string path = TrackFilePath(projectPath);
  std::error_code error;
  // Looks at a link itself, not its target, so a dangling link does not pass for a missing file.
  // Other errors do not return here either, but go on to the read.
  const fs::file_status status = fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return {};
  // One byte over the limit is allowed here so that the check below can tell a file of exactly
  // 8192 bytes, which is accepted, from a longer one.
  const Result<std::vector<std::uint8_t>> bytes = ReadSmallFile(path, kMaxTrackFileSize + 1);
  if (!bytes) return {std::nullopt, DamagedNote(path, bytes.message())};
  if (bytes->size() > kMaxTrackFileSize)
    return {std::nullopt, DamagedNote(path, "it is too long for a track file")};
  Result<MusicTrack> track = DecodeTrackFile(std::string(bytes->begin(), bytes->end()));
  if (!track) return {std::nullopt, DamagedNote(path, track.message())};
  return {std::move(track.value()), ""};
}

OpenedTrack OpenProjectTrack(const std::string& projectPath, AudioDecoder& decoder) {
  TrackReading reading = ReadTrackFile(projectPath);
  OpenedTrack opened{std::move(reading.track), "", nullptr, "", std::move(reading.note)};
  // The note is empty when there is no track file and holds the reason when the file is damaged.
  if (!opened.track) return opened;
  opened.audioPath = AudioPathOnDisk(projectPath, *opened.track);
  Result<std::unique_ptr<AudioSource>> source = decoder.Open(opened.audioPath);
  if (!source) {
    opened.audioFailure = source.message();
    opened.note = "The music track's audio cannot be played (" + opened.audioFailure +
                  "); the show goes on without music.";
    return opened;
  }
  opened.source = std::move(source.value());
  return opened;
}

Status WriteTrackFile(const std::string& projectPath, const MusicTrack& track) {
  // Encoding comes first, so a refused track leaves the old file untouched.
  const Result<std::string> text = EncodeTrackFile(track);
  if (!text) return text.failure();
  const std::string& bytes = *text;
  return ReplaceFileContents(
      TrackFilePath(projectPath),
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Status RemoveTrackFile(const std::string& projectPath) {
  const std::string path = TrackFilePath(projectPath);
  std::error_code error;
  // Removing a file that is not there sets no error.
  fs::remove(path, error);
  if (error) return Failure{"Cannot remove the music track " + path + ": " + error.message()};
  return {};
}

MusicTrack TrackInShow(const std::string& projectPath, const MusicTrack& stored) {
  const std::string onDisk = AudioPathOnDisk(projectPath, stored);
  std::error_code error;
  const fs::path audio = fs::absolute(onDisk, error);
  return {error ? onDisk : audio.lexically_normal().string(), stored.offsetMs};
}

Status SaveProjectTrack(const std::string& projectPath, const std::optional<MusicTrack>& inShow) {
  if (!inShow) return RemoveTrackFile(projectPath);
  // `inShow` needs its absolute path: a relative one would be taken from the current folder, not
  // the project's.
  return WriteTrackFile(projectPath,
                        {AudioPathForProject(projectPath, inShow->audio), inShow->offsetMs});
}

}  // namespace vmb
