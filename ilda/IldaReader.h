#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Result.h"
#include "ilda/ByteSource.h"
#include "ilda/IldaRecords.h"

namespace vmb {

// A read-only view of ILDA data addressed by 1-based byte positions: read in place when the
// source holds its bytes in memory or mapped, through a buffer otherwise.
// Bytes past the end of the data read as zeros, so a walk that runs off the end meets what
// looks like a 0-point header with a bad signature and stops. A reader with no source (one
// whose file could not be opened) holds no bytes and reads zeros everywhere.
class IldaReader {
 public:
  IldaReader() = default;
  explicit IldaReader(std::unique_ptr<ByteSource> source);
  // Reads bytes held in memory.
  explicit IldaReader(std::vector<std::uint8_t> bytes);
  // A reader moved from holds no bytes.
  IldaReader(IldaReader&& other) noexcept;
  IldaReader& operator=(IldaReader&& other) noexcept;

  // Opens the file; the failure says why it could not be opened, and the reader then holds
  // no bytes.
  Status Open(const std::string& path);
  void Close();
  std::int64_t Size() const { return size_; }
  // The size the data has now: a file may have been cut short since it was opened.
  std::int64_t CurrentSize() const { return source_ ? source_->CurrentSize() : 0; }
  // Whether the data is still as long as when it was opened; the failure says that it was cut
  // short meanwhile, and what was read past its new end were zeros, not its bytes.
  Status CheckStillWhole() const;

  // Copies `out.size()` bytes starting at the 1-based `position` into `out`.
  void ReadAt(std::int64_t position, std::span<std::uint8_t> out);
  // Reads `count` bytes at `position` into a buffer that the reader reuses; the view is valid
  // until the next read.
  std::span<const std::uint8_t> ReadBlock(std::int64_t position, std::size_t count);
  // The 32 header bytes at `position` where they lie whole within bytes held in place; null
  // otherwise (then read them with ReadAt).
  const std::uint8_t* HeaderInPlace(std::int64_t position) const {
    if (!inPlace_.empty() && position >= 1 && kHeaderSize <= Size() - (position - 1))
      return inPlace_.data() + (position - 1);
    return nullptr;
  }
  IldaHeader ReadHeader(std::int64_t position) {
    // Inline for a header within bytes held in place, the step of every walk.
    if (!inPlace_.empty() && position >= 1 && kHeaderSize <= Size() - (position - 1))
      return DecodeHeader(inPlace_.subspan(std::size_t(position - 1)).first<kHeaderSize>());
    return ReadHeaderCopied(position);
  }

 private:
  IldaHeader ReadHeaderCopied(std::int64_t position);
  void Fill(std::int64_t start);
  bool InWindow(std::int64_t at) const;

  std::unique_ptr<ByteSource> source_;
  std::int64_t size_ = 0;                  // the source's size, 0 without a source
  std::span<const std::uint8_t> inPlace_;  // the source's bytes when it has them in place
  std::vector<std::uint8_t> window_;       // cached bytes starting at windowStart_ (0-based)
  std::int64_t windowStart_ = 0;
  std::int64_t lastSmallRead_ = 0;  // 0-based start of the last read smaller than the window
  std::vector<std::uint8_t> block_;
};

}  // namespace vmb
