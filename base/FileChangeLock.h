#pragma once

#include <filesystem>

#include "base/Result.h"

namespace vmb {

// An exclusive advisory lock for changing a file that is read, changed and written back whole
// (a project that an entry is added to, a project saved by the window, the settings files):
// while one holder reads and replaces the file, another waits, so that neither loses the
// other's change.
//
// The lock is taken on the folder of the file that a write really lands in, symbolic links
// followed as the replacing writer follows them, not on the file: the file is replaced by a new
// one, whose lock a waiter on the old one would not share, and a file that does not exist yet
// has nothing to lock. A folder that cannot be locked (one the user may write but not read,
// say) gives no lock and a failure to refuse the change with.
class FileChangeLock {
 public:
  // Waits until the lock for changing `file` is free and takes it.
  explicit FileChangeLock(const std::filesystem::path& file);
  // The same for files of `folder` that are never followed elsewhere (the settings files).
  struct InFolder {
    std::filesystem::path folder;
  };
  explicit FileChangeLock(const InFolder& files);
  ~FileChangeLock();
  FileChangeLock(const FileChangeLock&) = delete;
  FileChangeLock& operator=(const FileChangeLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Success while the lock is held, else why it could not be taken.
  const Status& status() const { return status_; }

 private:
  void Lock(const std::filesystem::path& file, const std::filesystem::path& folder);

  int fd_ = -1;
  Status status_;
};

}  // namespace vmb
