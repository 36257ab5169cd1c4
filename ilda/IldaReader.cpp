#include "ilda/IldaReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vmb {
namespace {
constexpr std::size_t kWindowSize = 64 * 1024;
}

std::string OpenErrorMessage(const std::string& path, int errorNumber) {
  return "File open error. Cannot open " + path + ": " + std::strerror(errorNumber);
}

bool IldaReader::Open(const std::string& path, std::string* error) {
  Close();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (error != nullptr) *error = OpenErrorMessage(path, errno);
    return false;
  }
  file_.reset(f);
  if (std::fseek(f, 0, SEEK_END) == 0) size_ = std::max<long>(0, std::ftell(f));
  window_.clear();
  windowStart_ = 0;
  return true;
}

void IldaReader::Close() {
  file_.reset();
  size_ = 0;
  window_.clear();
}

void IldaReader::Fill(std::int64_t start) {
  window_.resize(kWindowSize);
  windowStart_ = start;
  std::size_t got = 0;
  if (file_ && start < size_ && std::fseek(file_.get(), long(start), SEEK_SET) == 0)
    got = std::fread(window_.data(), 1, kWindowSize, file_.get());
  window_.resize(got);
}

void IldaReader::ReadAt(std::int64_t position, std::span<std::uint8_t> out) {
  std::int64_t at = position - 1;  // 0-based
  std::size_t done = 0;
  while (done < out.size()) {
    if (at < 0 || at >= size_ || !file_) {
      std::fill(out.begin() + std::ptrdiff_t(done), out.end(), std::uint8_t{0});
      return;
    }
    if (at < windowStart_ || at >= windowStart_ + std::int64_t(window_.size())) Fill(at);
    if (window_.empty()) {
      std::fill(out.begin() + std::ptrdiff_t(done), out.end(), std::uint8_t{0});
      return;
    }
    const std::size_t offset = std::size_t(at - windowStart_);
    const std::size_t n = std::min(out.size() - done, window_.size() - offset);
    std::memcpy(out.data() + done, window_.data() + offset, n);
    done += n;
    at += std::int64_t(n);
  }
}

std::span<const std::uint8_t> IldaReader::ReadBlock(std::int64_t position, std::size_t count) {
  block_.resize(count);
  ReadAt(position, block_);
  return block_;
}

IldaHeader IldaReader::ReadHeader(std::int64_t position) {
  std::array<std::uint8_t, kHeaderSize> bytes;
  ReadAt(position, bytes);
  return DecodeHeader(bytes);
}

}  // namespace vmb
