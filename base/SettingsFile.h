#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/Result.h"

namespace vmb {

// One record of the program's fixed-layout binary settings files (general.dat, dac.dat,
// PaletteTTL.dat): `size` bytes, integers little-endian, no gaps. Bytes the file does not hold
// read as 0.
class SettingsRecord {
 public:
  explicit SettingsRecord(std::size_t size) : bytes_(size, 0) {}

  std::size_t Size() const { return bytes_.size(); }
  // How many of the record's bytes the file held when it was read.
  std::size_t Held() const { return held_; }

  std::uint8_t Byte(std::size_t at) const { return bytes_.at(at); }
  void SetByte(std::size_t at, std::uint8_t value) { bytes_.at(at) = value; }
  std::uint16_t Little16(std::size_t at) const;
  void SetLittle16(std::size_t at, std::uint16_t value);
  std::uint32_t Little32(std::size_t at) const;
  void SetLittle32(std::size_t at, std::uint32_t value);

  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // Takes the record's bytes from the start of `file`; the rest stays 0.
  void Fill(std::span<const std::uint8_t> file);

 private:
  const std::uint8_t* Field(std::size_t at, std::size_t width) const;
  std::uint8_t* Field(std::size_t at, std::size_t width);

  std::vector<std::uint8_t> bytes_;
  std::size_t held_ = 0;
};

// Reads the record of `size` bytes from `path`. A missing file reads as all zeros, holding
// nothing; a file that exists but cannot be read is a failure.
Result<SettingsRecord> ReadSettingsFile(const std::filesystem::path& path, std::size_t size);

// Creates `path` empty when it does not exist; an existing file is not touched.
Status CreateIfMissing(const std::filesystem::path& path);

// Writes the record over the first bytes of `path` and keeps whatever the file held beyond
// it, as a write in place would, but through a new file that takes the old one's place only
// when it is whole: a failed write leaves the old file as it was.
Status WriteSettingsFile(const std::filesystem::path& path, const SettingsRecord& record);

}  // namespace vmb
