#include "ilda/ByteSource.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/RegularFile.h"

namespace vmb {
namespace {

// The mapped files' address ranges, read by the SIGBUS handler. A slot is taken by setting its
// length and then its start, and given back by clearing its start before the range is
// unmapped; the handler reads them without a lock, as a signal handler must.
struct GuardSlot {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> length{0};
};
constexpr int kGuardSlots = 256;
std::array<GuardSlot, kGuardSlots> guardSlots;
std::mutex guardMutex;  // taking and giving back slots
struct sigaction previousBusAction {};
std::uintptr_t pageSize = 4096;

// A page of a guarded mapping past the end of a file that was cut short: the rest of the
// mapping from that page on becomes zeros, and the read that faulted is done again on them.
// A fault anywhere else goes to the handler that was there before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (const GuardSlot& slot : guardSlots) {
    const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
    const std::size_t length = slot.length.load(std::memory_order_acquire);
    if (start == 0 || address < start || address >= start + length) continue;
    const std::uintptr_t page = address & ~(pageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) return;
    break;
  }
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    // The fault repeats on return and ends the program as it would have without us.
    ::signal(SIGBUS, SIG_DFL);
  }
}

void InstallBusGuard() {
  pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previousBusAction);
}

void EnsureBusGuard() {
  static std::once_flag installed;
  std::call_once(installed, InstallBusGuard);
}

// A free slot for the range, or -1 when all are taken.
int TakeGuardSlot(const void* start, std::size_t length) {
  const std::lock_guard lock(guardMutex);
  for (int i = 0; i < kGuardSlots; ++i) {
    GuardSlot& slot = guardSlots[std::size_t(i)];
    if (slot.start.load(std::memory_order_relaxed) != 0) continue;
    slot.length.store(length, std::memory_order_release);
    slot.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
    return i;
  }
  return -1;
}

void GiveBackGuardSlot(int i) {
  const std::lock_guard lock(guardMutex);
  guardSlots[std::size_t(i)].start.store(0, std::memory_order_release);
}

}  // namespace

Result<std::unique_ptr<FileSource>> FileSource::Open(const std::string& path, FileAccess access) {
  Result<RegularFile> file = OpenRegularFile(path);
  if (!file) return file.failure();
  const std::int64_t size = file->size();
  std::unique_ptr<FileSource> source(new FileSource(file.value().Release(), size));
  if (access == FileAccess::Mapped) source->Map();
  return source;
}

void FileSource::Map() {
  if (size_ <= 0) return;
  EnsureBusGuard();
  const std::size_t length = (std::size_t(size_) + pageSize - 1) & ~(pageSize - 1);
  void* mapped = ::mmap(nullptr, std::size_t(size_), PROT_READ, MAP_SHARED, fd_, 0);
  if (mapped == MAP_FAILED) return;
  guardSlot_ = TakeGuardSlot(mapped, length);
  if (guardSlot_ < 0) {
    ::munmap(mapped, std::size_t(size_));
    return;
  }
  mapped_ = static_cast<const std::uint8_t*>(mapped);
  mappedLength_ = length;
}

FileSource::~FileSource() {
  if (mapped_ != nullptr) {
    GiveBackGuardSlot(guardSlot_);
    ::munmap(const_cast<std::uint8_t*>(mapped_), mappedLength_);
  }
  ::close(fd_);
}

std::span<const std::uint8_t> FileSource::InPlace() const {
  if (mapped_ == nullptr) return {};
  return {mapped_, std::size_t(size_)};
}

std::int64_t FileSource::CurrentSize() const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 ? std::int64_t(info.st_size) : 0;
}

std::size_t FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (mapped_ != nullptr) {
    if (offset < 0 || offset >= size_) return 0;
    const std::size_t n = std::min(out.size(), std::size_t(size_ - offset));
    std::memcpy(out.data(), mapped_ + offset, n);
    return n;
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  return done;
}

std::size_t MemorySource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) {
  if (offset < 0 || offset >= Size()) return 0;
  const std::size_t n = std::min(out.size(), bytes_.size() - std::size_t(offset));
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

}  // namespace vmb
