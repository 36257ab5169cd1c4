#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Links.h"
#include "base/Result.h"
#include "base/TemporaryFiles.h"

namespace vmb {

// Writes a file so that it only ever appears whole: the bytes go into a new file in the
// target's folder, which takes the target's place once everything has been written and synced.
// Where the file system allows it the new file has no name until then, so a process killed
// while writing leaves nothing; elsewhere it has a temporary name that SIGINT, SIGTERM and
// SIGHUP remove (InstallFileSignalHandling), and that a later write in the same folder removes
// once it is over a minute old, should a process have been killed outright. A failure at any
// step leaves the target as it was and no file of ours behind; the reason is kept as a message.
//
// A symbolic link is followed to the file it names, which is written (and created if it does
// not exist), unless the writer is told not to follow links: then a link in the target's place
// is refused. A target the user may not write is refused, as a write in place would be.
//
// Where the folder takes no new file but the target itself may be written, the target is
// written in place: the new content is first made whole beside it, in a temporary file of the
// system's temporary folder (or in memory), and the room for it reserved on the target's disk;
// only then is the target overwritten and cut to the new length, with the cleanup signals held
// back, so that no failure of the writing itself can leave a partial file.
class ReplacingWriter {
 public:
  enum class NewFile {
    UnnamedWherePossible,
    Named,  // always under a temporary name, as on file systems without unnamed files
  };

  explicit ReplacingWriter(std::filesystem::path target,
                           NewFile newFile = NewFile::UnnamedWherePossible,
                           Links links = Links::Follow);
  ~ReplacingWriter();
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Creates the new file; false with a message when the target cannot be written.
  bool Open();
  // Buffered; false once any write has failed (later writes are ignored).
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(const std::string& text);
  // Flushes and syncs the new file and checks that it can take the target's place, without
  // touching the target: after it, Commit has nothing left that can fail but the last step.
  // Several files prepared first are then replaced one right after the other.
  bool Prepare();
  // Prepares when not yet done, then gives the new file the target's name (or, in place,
  // writes it over the target) and syncs the folder.
  bool Commit();
  // Drops the new file; the target is not touched.
  void Abandon();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The name of the file being written while it has one (empty while it is unnamed or the
  // target is written in place), for tests and diagnostics.
  const std::filesystem::path& temporaryPath() const { return temporary_; }
  // The file the writer replaces: the target with its links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  enum class Mode { Closed, Unnamed, Named, InPlace };

  bool OpenFolder();
  int CreateNewFile();
  int CreateNamedFile();
  bool OpenInPlace();
  bool NameUnnamedFile();
  bool RenameOverTarget();
  bool ReserveRoomInPlace();
  bool CopyOverTarget();
  void SyncFolder();
  bool WriteAll(const std::uint8_t* data, std::size_t size);
  bool Flush();
  bool Fail(const std::string& what, int errorNumber);
  bool Fail(const std::string& what, const std::string& reason);
  void CloseFiles();

  std::filesystem::path given_;   // as the caller named it, for messages
  std::filesystem::path target_;  // the file written: symbolic links followed
  std::string name_;              // target_'s name in its folder
  NewFile newFile_;
  Links links_;
  Mode mode_ = Mode::Closed;
  bool prepared_ = false;
  int folder_ = -1;
  std::filesystem::path temporary_;
  TemporaryFileRegistration registration_;
  int fd_ = -1;        // the new file: in place, the whole new content kept aside
  int targetFd_ = -1;  // in place only: the target, opened for writing
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

// Writes `bytes` as the whole new content of `path` through a ReplacingWriter.
Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Removes this program's own temporary files in the folder open as `folder` that a process
// killed outright left behind: regular files of the user's with the writer's temporary name
// pattern, last changed over a minute ago.
void RemoveStaleTemporaryFiles(int folder);

}  // namespace vmb
