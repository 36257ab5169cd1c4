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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure{OpenErrorMessage(path, errno)};
  struct stat info {};
  // A directory opens, but reads fail; it is refused as the system refuses to read it.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    return Failure{OpenErrorMessage(path, error)};
  }
  const std::int64_t size = S_ISREG(info.st_mode) ? std::int64_t(info.st_size) : 0;
  return std::unique_ptr<FileSource>(new FileSource(fd, size));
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
