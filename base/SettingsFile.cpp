#include "base/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/ByteOrder.h"
#include "base/FileErrors.h"
#include "base/RegularFile.h"
#include "base/ReplacingWriter.h"

namespace vmb {
namespace {

// Settings files are small; anything past this is not the program's and is not read.
constexpr std::size_t kMostBytesKept = 1 << 20;

}  // namespace

const std::uint8_t* SettingsRecord::Field(std::size_t at, std::size_t width) const {
  (void)bytes_.at(at + width - 1);  // a field past the record's end is a programming error
  return bytes_.data() + at;
}
std::uint8_t* SettingsRecord::Field(std::size_t at, std::size_t width) {
  (void)bytes_.at(at + width - 1);
  return bytes_.data() + at;
}

std::uint16_t SettingsRecord::Little16(std::size_t at) const {
  return GetLittleEndian16(Field(at, 2));
}
void SettingsRecord::SetLittle16(std::size_t at, std::uint16_t value) {
  PutLittleEndian16(Field(at, 2), value);
}
std::uint32_t SettingsRecord::Little32(std::size_t at) const {
  return GetLittleEndian32(Field(at, 4));
}
void SettingsRecord::SetLittle32(std::size_t at, std::uint32_t value) {
  PutLittleEndian32(Field(at, 4), value);
}

void SettingsRecord::Fill(std::span<const std::uint8_t> file) {
  held_ = std::min(file.size(), bytes_.size());
  std::fill(bytes_.begin(), bytes_.end(), std::uint8_t{0});
  std::copy_n(file.begin(), held_, bytes_.begin());
}

Result<SettingsRecord> ReadSettingsFile(const std::filesystem::path& path, std::size_t size) {
  const Result<std::vector<std::uint8_t>> bytes = ReadSmallFile(path.string(), kMostBytesKept);
  if (!bytes) return bytes.failure();
  SettingsRecord record(size);
  record.Fill(*bytes);
  return record;
}

Status CreateIfMissing(const std::filesystem::path& path) {
  // O_EXCL: an existing file, whatever it is, is left alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    return {};
  }
  if (errno == EEXIST) return {};
  return Failure{"File write error. Cannot create " + path.string() + ": " + std::strerror(errno)};
}

Status WriteSettingsFile(const std::filesystem::path& path, const SettingsRecord& record) {
  Result<std::vector<std::uint8_t>> old = ReadSmallFile(path.string(), kMostBytesKept);
  std::vector<std::uint8_t> bytes(record.Bytes().begin(), record.Bytes().end());
  // What the old file held beyond the record stays; an unreadable old file keeps nothing.
  if (old && old->size() > bytes.size())
    bytes.insert(bytes.end(), old->begin() + std::ptrdiff_t(bytes.size()), old->end());
  return ReplaceFileContents(path, bytes);
}

}  // namespace vmb
