#include "ilda/IldaReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vmb {
namespace {

constexpr std::size_t kWindowSize = 64 * 1024;
// A small read this close after the last one is taken with a window of what follows it, as a
// walk over short sections goes on there; one further away (a walk over long sections, which
// needs only the headers) is read alone. About where copying the bytes between two reads
// starts to cost more than a read of its own.
constexpr std::int64_t kNearStride = 4096;

}  // namespace

IldaReader::IldaReader(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)),
      size_(source_ ? source_->Size() : 0),
      inPlace_(source_ ? source_->InPlace() : std::span<const std::uint8_t>{}) {}

IldaReader::IldaReader(std::vector<std::uint8_t> bytes)
    : IldaReader(std::make_unique<MemorySource>(std::move(bytes))) {}

IldaReader::IldaReader(IldaReader&& other) noexcept {
  *this = std::move(other);
}

IldaReader& IldaReader::operator=(IldaReader&& other) noexcept {
  source_ = std::move(other.source_);
  size_ = std::exchange(other.size_, 0);
  inPlace_ = std::exchange(other.inPlace_, {});
  window_ = std::move(other.window_);
  windowStart_ = other.windowStart_;
  lastSmallRead_ = other.lastSmallRead_;
  block_ = std::move(other.block_);
  return *this;
}

Status IldaReader::Open(const std::string& path) {
  Close();
  Result<std::unique_ptr<FileSource>> file = FileSource::Open(path);
  if (!file) return file.failure();
  source_ = std::move(file.value());
  size_ = source_->Size();
  inPlace_ = source_->InPlace();
  return {};
}

Status IldaReader::CheckStillWhole() const {
  if (!source_) return {};
  const std::int64_t now = source_->CurrentSize();
  if (now >= size_) return {};
  return Failure{"File read error. The file was cut short while it was read: it has " +
                 std::to_string(now) + " bytes now, " + std::to_string(size_) +
                 " when it was opened."};
}

void IldaReader::Close() {
  source_.reset();
  size_ = 0;
  inPlace_ = {};
  window_.clear();
  windowStart_ = 0;
  lastSmallRead_ = 0;
}

void IldaReader::Fill(std::int64_t start) {
  window_.resize(kWindowSize);
  windowStart_ = start;
  window_.resize(source_->ReadAt(start, window_));
}

bool IldaReader::InWindow(std::int64_t at) const {
  return at >= windowStart_ && at < windowStart_ + std::int64_t(window_.size());
}

void IldaReader::ReadAt(std::int64_t position, std::span<std::uint8_t> out) {
  if (!inPlace_.empty()) {
    const std::int64_t from = position - 1;
    std::size_t done = 0;
    if (from >= 0 && from < Size()) {
      done = std::min(out.size(), std::size_t(Size() - from));
      std::memcpy(out.data(), inPlace_.data() + from, done);
    }
    std::fill(out.begin() + std::ptrdiff_t(done), out.end(), std::uint8_t{0});
    return;
  }
  std::int64_t at = position - 1;  // 0-based
  std::size_t done = 0;
  const bool small = out.size() < kWindowSize;
  if (small && !InWindow(at) && at >= 0 && at < Size()) {
    const std::int64_t stride = at - lastSmallRead_;
    if (stride < 0 || stride > kNearStride)
      done = source_->ReadAt(
          at,
          out.first(std::size_t(std::min<std::int64_t>(std::int64_t(out.size()), Size() - at))));
    at += std::int64_t(done);
  }
  if (small) lastSmallRead_ = position - 1;
  while (done < out.size()) {
    if (at < 0 || at >= Size()) break;
    if (!small && !InWindow(at)) {
      // A large block goes straight into the caller's buffer.
      done += source_->ReadAt(at, out.subspan(done));
      break;
    }
    if (!InWindow(at)) Fill(at);
    if (window_.empty()) break;
    const std::size_t offset = std::size_t(at - windowStart_);
    const std::size_t n = std::min(out.size() - done, window_.size() - offset);
    std::memcpy(out.data() + done, window_.data() + offset, n);
    done += n;
    at += std::int64_t(n);
  }
  std::fill(out.begin() + std::ptrdiff_t(done), out.end(), std::uint8_t{0});
}

std::span<const std::uint8_t> IldaReader::ReadBlock(std::int64_t position, std::size_t count) {
  // A block wholly within bytes held in place is not copied.
  if (!inPlace_.empty() && position >= 1 && std::int64_t(count) <= Size() - (position - 1))
    return inPlace_.subspan(std::size_t(position - 1), count);
  block_.resize(count);
  ReadAt(position, block_);
  return block_;
}

IldaHeader IldaReader::ReadHeaderCopied(std::int64_t position) {
  std::array<std::uint8_t, kHeaderSize> bytes;
  ReadAt(position, bytes);
  return DecodeHeader(bytes);
}

}  // namespace vmb
