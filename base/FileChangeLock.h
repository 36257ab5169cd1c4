#pragma once

#include <filesystem>

namespace vmb {

// An exclusive advisory lock for changing a file that is read, changed and written back whole
// (a project that an entry is added to, a project saved by the window): while one holder
// reads and replaces the file, another waits, so that neither loses the other's change.
//
// The lock is taken on the file's folder, not on the file: the file is replaced by a new one,
// whose lock a waiter on the old one would not share, and a file that does not exist yet has
// nothing to lock. A folder that cannot be opened is not locked; writing into it then fails
// or succeeds on its own.
class FileChangeLock {
 public:
  // Waits until the lock for `file` is free and takes it.
  explicit FileChangeLock(const std::filesystem::path& file);
  ~FileChangeLock();
  FileChangeLock(const FileChangeLock&) = delete;
  FileChangeLock& operator=(const FileChangeLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vmb
