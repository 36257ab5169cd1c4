#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace vmb::bench {

// A floor for any walk over an ILDA file: the file mapped, stepping from header to header by
// the point count and record size, nothing checked. Gives the number of sections stepped over.
inline std::size_t MappedWalk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = std::size_t(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(mapped);
  std::size_t sections = 0;
  for (std::size_t at = 0; at + 32 <= size;) {
    const std::size_t points = std::size_t(bytes[at + 24]) << 8 | bytes[at + 25];
    if (points == 0) break;
    at += 32 + points * (bytes[at + 7] == 0 ? 8 : 6);
    ++sections;
  }
  ::munmap(mapped, size);
  return sections;
}

// The other floor: the whole file read front to back with read() into one 1 MiB buffer, as
// cat reads it. On a file written in small pieces the page cache holds it in small pages, and
// this beats mapping it. Gives the number of bytes read.
inline std::int64_t PlainRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  static std::vector<char> buffer(1 << 20);
  std::int64_t total = 0;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

// One timing of both floors on a file; the limit a walk is held to is the faster.
struct BareWalkTimes {
  double mappedSeconds = 0;
  double readSeconds = 0;
  std::size_t sections = 0;  // what the mapped walk stepped over
  std::int64_t bytes = 0;    // what the plain read read
  double Faster() const { return std::min(mappedSeconds, readSeconds); }
};

inline BareWalkTimes TimeBareWalks(const std::string& path) {
  BareWalkTimes times;
  times.mappedSeconds = SecondsOf([&] { times.sections = MappedWalk(path); });
  times.readSeconds = SecondsOf([&] { times.bytes = PlainRead(path); });
  return times;
}

// Frames of `points` points for a file of about 100 MB, at most 32,767.
inline int FramesForAbout100MB(int points) {
  const int frameBytes = 32 + points * 7;
  const int frames = 100'000'000 / frameBytes;
  return frames < 32767 ? frames : 32767;
}

// Writes `bytes` to `path` one section at a time, as a program exporting frame after frame
// writes a file: the page cache then holds it in small pages, as it holds most real files.
inline bool WriteSectionBySection(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    std::size_t length = bytes.size() - at;
    if (length >= 32) {
      const std::size_t points = std::size_t(bytes[at + 24]) << 8 | bytes[at + 25];
      length = std::min(length, 32 + points * (bytes[at + 7] == 0 ? 8 : 6));
    }
    ok = ::write(fd, bytes.data() + at, length) == ssize_t(length);
    at += length;
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace vmb::bench
