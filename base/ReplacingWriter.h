#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "base/TemporaryFiles.h"

namespace vmb {

// Writes a file so that it only ever appears whole: the bytes go into a new file in the
// target's folder, which takes the target's place once everything has been written and synced.
// Where the file system allows it the new file has no name until then, so a process killed
// while writing leaves nothing; elsewhere it has a temporary name that SIGINT, SIGTERM and
// SIGHUP remove (InstallFileSignalHandling). A failure at any step leaves the target as it was
// and no file of ours behind; the reason is kept as a message.
//
// A symbolic link is followed to the file it names, which is written (and created if it does
// not exist). A target the user may not write is refused, as a write in place would be. Where
// the folder takes no new file but the target itself may be written, the target is written in
// place, as an in-place save would be.
class ReplacingWriter {
 public:
  enum class NewFile {
    UnnamedWherePossible,
    Named,  // always under a temporary name, as on file systems without unnamed files
  };

  explicit ReplacingWriter(std::filesystem::path target,
                           NewFile newFile = NewFile::UnnamedWherePossible);
  ~ReplacingWriter();
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Creates the new file; false with a message when the target cannot be written.
  bool Open();
  // Buffered; false once any write has failed (later writes are ignored).
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(const std::string& text);
  // Flushes, syncs and closes the new file, gives it the target's name and syncs the folder.
  bool Commit();
  // Drops the new file; the target is not touched.
  void Abandon();

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The name of the file being written while it has one (empty while it is unnamed or the
  // target is written in place), for tests and diagnostics.
  const std::filesystem::path& temporaryPath() const { return temporary_; }

 private:
  enum class Mode { Closed, Unnamed, Named, InPlace };

  int CreateNewFile();
  int CreateNamedFile(const std::filesystem::path& folder);
  bool NameUnnamedFile();
  bool RenameOverTarget();
  void SyncFolder();
  bool WriteAll(const std::uint8_t* data, std::size_t size);
  bool Flush();
  bool Fail(const std::string& what, int errorNumber);
  bool Fail(const std::string& what, const std::string& reason);
  void CloseFile();
  std::filesystem::path Folder() const;

  std::filesystem::path given_;   // as the caller named it, for messages
  std::filesystem::path target_;  // the file written: symbolic links followed
  NewFile newFile_;
  Mode mode_ = Mode::Closed;
  std::filesystem::path temporary_;
  TemporaryFileRegistration registration_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

// Writes `bytes` as the whole new content of `path` through a ReplacingWriter.
Status ReplaceFileContents(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace vmb
