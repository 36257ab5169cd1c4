#include "ilda/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/FileErrors.h"

namespace vmb {

Result<std::unique_ptr<FileSource>> FileSource::Open(const std::string& path) {
  // O_NONBLOCK: opening a named pipe would otherwise wait for a writer before it could be
  // refused. A regular file reads the same with or without it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    // A socket cannot be opened at all; it is named for what it is.
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return Failure{NotRegularOpenMessage(path, info.st_mode)};
    return Failure{OpenErrorMessage(path, error)};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return Failure{OpenErrorMessage(path, error)};
  }
  // Only a regular file is read: a pipe or a device may never end, a directory cannot be read.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Failure{NotRegularOpenMessage(path, info.st_mode)};
  }
  return std::unique_ptr<FileSource>(new FileSource(fd, std::int64_t(info.st_size)));
}

FileSource::~FileSource() {
  ::close(fd_);
}

std::size_t FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return done;
}

std::size_t MemorySource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0 || offset >= Size()) return 0;
  const std::size_t n = std::min(out.size(), bytes_.size() - std::size_t(offset));
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

}  // namespace vmb
