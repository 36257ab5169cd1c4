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
  // The size the data has now: a file may be cut short by another program while it is open,
  // and what lay past its new end then reads as zeros.
  virtual std::int64_t CurrentSize() const { return Size(); }
  // Copies up to `out.size()` bytes from the 0-based `offset` into `out`; returns how many it
  // copied, fewer at the end of the data or when the read fails.
  virtual std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) = 0;
  // All `Size()` bytes when they can be read in place (held in memory, or a mapped file);
  // empty otherwise. They stay readable while the source lives.
  virtual std::span<const std::uint8_t> InPlace() const { return {}; }
};

// How a file source reads its file.
enum class FileAccess {
  Mapped,  // mapped into memory where it can be, read with pread where it cannot
  Reads,   // read with pread alone
};

// A regular file. A walk over its headers touches about 32 bytes a section, so the file is
// mapped and read in place rather than copied through a buffer. A mapped file that another
// process cuts short while it is open would raise SIGBUS on the pages past its new end; the
// source guards its mapping against that: such a page is replaced by zeros and reads as the
// end of the data, as a read past the end of the file does. A file that cannot be mapped (an
// empty one, or more mapped files open at once than the guard holds) is read with pread.
class FileSource : public ByteSource {
 public:
  // Opens a regular file for reading; the failure says why it could not be opened, or what
  // the file is when it is not a regular file (a pipe, a device, a directory).
  static Result<std::unique_ptr<FileSource>> Open(const std::string& path,
                                                  FileAccess access = FileAccess::Mapped);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::int64_t Size() const override { return size_; }
  // The file's size as the file system tells it now (0 when it cannot tell).
  std::int64_t CurrentSize() const override;
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  std::span<const std::uint8_t> InPlace() const override;
  bool IsMapped() const { return mapped_ != nullptr; }

 private:
  FileSource(int fd, std::int64_t size) : fd_(fd), size_(size) {}
  void Map();

  int fd_;
  std::int64_t size_;
  const std::uint8_t* mapped_ = nullptr;
  std::size_t mappedLength_ = 0;  // whole pages
  int guardSlot_ = -1;
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return std::int64_t(bytes_.size()); }
  std::size_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) override;
  std::span<const std::uint8_t> InPlace() const override { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vmb
