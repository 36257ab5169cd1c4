#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace vmb::bench {

// The floor for any walk over an ILDA file: the file mapped, stepping from header to header by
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

// Frames of `points` points for a file of about 100 MB, at most 32,767.
inline int FramesForAbout100MB(int points) {
  const int frameBytes = 32 + points * 7;
  const int frames = 100'000'000 / frameBytes;
  return frames < 32767 ? frames : 32767;
}

}  // namespace vmb::bench
