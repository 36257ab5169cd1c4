#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"

namespace vmb {

// The bytes an ILDA reader reads: a file, or bytes in memory (so that format tests need no
// files).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t Size() const = 0;
  // Copies up to `out.size()` bytes from the 0-based `offset` into `out`; returns how many it
  // copied, fewer at the end of the data or when the read fails.
  virtual std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
};

class FileSource : public ByteSource {
 public:
  // Opens a regular file for reading; the failure says why it could not be opened, or what
  // the file is when it is not a regular file (a pipe, a device, a directory).
  static Result<std::unique_ptr<FileSource>> Open(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::int64_t Size() const override { return size_; }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;

 private:
  FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::int64_t size_;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return std::int64_t(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vmb
