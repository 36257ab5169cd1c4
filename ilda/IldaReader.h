#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ilda/IldaRecords.h"

namespace vmb {

// A buffered, read-only view of an ILDA file addressed by 1-based byte positions.
// Bytes past the end of the file read as zeros, so a walk that runs off the end meets what
// looks like a 0-point header with a bad signature and stops.
class IldaReader {
 public:
  IldaReader() = default;
  IldaReader(IldaReader&&) noexcept = default;
  IldaReader& operator=(IldaReader&&) noexcept = default;

  // Opens the file; on failure returns false and leaves a message in `error`.
  bool Open(const std::string& path, std::string* error = nullptr);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  std::int64_t Size() const { return size_; }

  // Copies `out.size()` bytes starting at the 1-based `position` into `out`.
  void ReadAt(std::int64_t position, std::span<std::uint8_t> out);
  // Reads `count` bytes at `position` into a buffer that the reader reuses; the view is valid
  // until the next read.
  std::span<const std::uint8_t> ReadBlock(std::int64_t position, std::size_t count);
  IldaHeader ReadHeader(std::int64_t position);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void Fill(std::int64_t position);

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::int64_t size_ = 0;
  std::vector<std::uint8_t> window_;  // cached bytes starting at windowStart_ (0-based)
  std::int64_t windowStart_ = 0;
  std::vector<std::uint8_t> block_;
};

// The message for a file that cannot be opened.
std::string OpenErrorMessage(const std::string& path, int errorNumber);

}  // namespace vmb
