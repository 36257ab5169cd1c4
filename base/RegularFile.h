#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Links.h"
#include "base/Result.h"

namespace vmb {

// A regular file opened for reading; closed with the object unless released.
class RegularFile {
 public:
  RegularFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  ~RegularFile();

  int fd() const { return fd_; }
  std::int64_t size() const { return size_; }
  // Hands the descriptor over; the caller closes it.
  int Release();

 private:
  int fd_;
  std::int64_t size_;
};

// Opens `path` for reading when it is a regular file. A pipe, a device, a directory or a socket
// is refused by what it is before it is opened, so that opening it can neither wait for a
// writer nor set a device going; the failure's text is the user's message. With Links::Refuse a
// symbolic link in the path's last place is refused as well. `missing`, when given, tells
// whether the file does not exist.
Result<RegularFile> OpenRegularFile(const std::string& path, bool* missing = nullptr,
                                    Links links = Links::Follow);

// The first `most` bytes of the regular file `path` (all of a smaller one); a missing file
// gives no bytes. What is not a regular file, or cannot be read, is a failure.
Result<std::vector<std::uint8_t>> ReadSmallFile(const std::string& path, std::size_t most,
                                                Links links = Links::Follow);

}  // namespace vmb
