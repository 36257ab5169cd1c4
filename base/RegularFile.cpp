/*
 * Opens regular files only and reads their beginning into memory. OpenRegularFile checks the kind
 * by path, opens, then checks the descriptor itself; ReadSmallFile builds on it and turns a
 * missing file into empty bytes. The descriptor has one owner at a time, a RegularFile, which
 * closes it.
 */
#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/FileErrors.h"

namespace vmb {

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), size_(other.size_) {
  // The moved-from object must not close the descriptor that now belongs to this one.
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

Result<RegularFile> OpenRegularFile(const std::string& path, bool* missing, Links links) {
  if (missing != nullptr) *missing = false;
  const bool follow = links == Links::Follow;
  struct stat before {};
  const int looked = follow ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before);
  if (looked != 0) {
    if (missing != nullptr) *missing = errno == ENOENT;
    return Failure{OpenErrorMessage(path, errno)};
  }
  if (!S_ISREG(before.st_mode)) return Failure{NotRegularOpenMessage(path, before.st_mode)};
  // What was looked at may be replaced before the open: O_NONBLOCK and O_NOCTTY keep a pipe or
  // a terminal put there from holding or taking the process, and the open file is checked
  // again below.
  const int fd = ::open(path.c_str(),
                        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (missing != nullptr) *missing = errno == ENOENT;
    return Failure{OpenErrorMessage(path, errno)};
  }
  // Owns the descriptor from here, so that the failure returns below close it; the size is filled
  // in once fstat has given it.
  RegularFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failure{OpenErrorMessage(path, errno)};
  if (!S_ISREG(info.st_mode)) return Failure{NotRegularOpenMessage(path, info.st_mode)};
  return RegularFile(file.Release(), std::int64_t(info.st_size));
}

Result<std::vector<std::uint8_t>> ReadSmallFile(const std::string& path, std::size_t most,
                                                Links links) {
  bool missing = false;
  const Result<RegularFile> file = OpenRegularFile(path, &missing, links);
  if (!file) {
    if (missing) return std::vector<std::uint8_t>{};
    return file.failure();
  }
  // With `most` 16, a file of 100 bytes gives a buffer of 16 and one of 5 bytes a buffer of 5.
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(std::uint64_t(file->size()), most));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file->fd(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failure{ReadErrorMessage(path, errno)};
    // The file has become shorter since its size was taken; the resize below drops the unread
    // rest.
    if (n == 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace vmb
