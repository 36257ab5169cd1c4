/*
 * Holds an exclusive flock on a folder's descriptor for as long as the object lives. Both
 * constructors end in Lock, the one for a single file after following its links to the folder a
 * write lands in. A failure on the way leaves fd_ at -1 and its reason in status_.
 */
#include "base/FileChangeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Links.h"

namespace vmb {
namespace {

// `file` is the file to change, or the folder itself when it names none.
Failure LockFailure(const std::filesystem::path& file, const std::filesystem::path& folder,
                    int error) {
  const std::string change = file == folder ? " for a change" : " to change " + file.string();
  return Failure{"File write error. Cannot lock the folder " + folder.string() + change + ": " +
                 std::strerror(error) + ". Nothing was changed."};
}

}  // namespace

FileChangeLock::FileChangeLock(const std::filesystem::path& file) {
  const FollowedPath followed = FollowLinks(file);
  if (followed.error != 0) {
    status_ = LockFailure(file, FolderOf(followed.path), followed.error);
    return;
  }
  Lock(file, FolderOf(followed.path));
}

FileChangeLock::FileChangeLock(const InFolder& files) {
  Lock(files.folder, files.folder);
}

void FileChangeLock::Lock(const std::filesystem::path& file, const std::filesystem::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    status_ = LockFailure(file, folder, errno);
    return;
  }
  int locked = 0;
  // A signal can interrupt the wait for another holder; the call is then repeated.
  do {
    locked = ::flock(fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // The message is built before close, which may overwrite errno.
    status_ = LockFailure(file, folder, errno);
    ::close(fd_);
    fd_ = -1;
  }
}

FileChangeLock::~FileChangeLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vmb
