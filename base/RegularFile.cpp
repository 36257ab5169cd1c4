#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/FileErrors.h"

namespace vmb {

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  other.fd_ = -1;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

Result<RegularFile> OpenRegularFile(const std::string& path, bool* missing) {
  if (missing != nullptr) *missing = false;
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer before it could be
  // refused. A regular file reads the same with or without it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (missing != nullptr) *missing = error == ENOENT;
    struct stat info {};
    // A socket cannot be opened at all; it is named for what it is.
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return Failure{NotRegularOpenMessage(path, info.st_mode)};
    return Failure{OpenErrorMessage(path, error)};
  }
  RegularFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failure{OpenErrorMessage(path, errno)};
  // Only a regular file is read: a pipe or a device may never end, a directory cannot be read.
  if (!S_ISREG(info.st_mode)) return Failure{NotRegularOpenMessage(path, info.st_mode)};
  return RegularFile(file.Release(), std::int64_t(info.st_size));
}

Result<std::vector<std::uint8_t>> ReadSmallFile(const std::string& path, std::size_t most) {
  bool missing = false;
  const Result<RegularFile> file = OpenRegularFile(path, &missing);
  if (!file) {
    if (missing) return std::vector<std::uint8_t>{};
    return file.failure();
  }
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(std::uint64_t(file->size()), most));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file->fd(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{ReadErrorMessage(path, errno)};
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace vmb
