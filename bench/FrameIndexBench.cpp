// Indexing a file of 32,767 frames as the item dialog does, against a walk over the same file
// mapped into memory that touches each section header at its known position.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "show/FrameIndex.h"
#include "support/IldaBuilder.h"

namespace {

using vmb::bench::SecondsOf;

// The floor for any index: the file mapped, every header's point count read, nothing decoded
// or checked.
std::uint64_t ReadHeadersAlone(const std::string& path, const std::vector<std::int32_t>& at) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  ::fstat(fd, &info);
  const auto size = std::size_t(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return 0;
  const auto* bytes = static_cast<const std::uint8_t*>(mapped);
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i < at.size(); ++i) sum += bytes[std::size_t(at[i] - 1) + 25];
  ::munmap(mapped, size);
  return sum;
}

void BM_FrameIndexOf32767Frames(benchmark::State& state) {
  vmb::test::TempDir dir;
  vmb::test::IldaBuilder builder;
  for (int i = 0; i < vmb::kMaxFrameTotal; ++i) builder.FrameOf(i % 2 == 0 ? 0 : 1, 100);
  const std::string path = builder.End().WriteTo(dir / "big.ild");
  const std::vector<std::int32_t> offsets = vmb::IndexFile(path, 9, 1).index.FrameOffsets;
  if (offsets.size() != std::size_t(vmb::kMaxFrameTotal) + 1) {
    state.SkipWithError("the file was not indexed");
    return;
  }

  double indexSeconds = 0, readSeconds = 0;
  for (auto _ : state) {
    vmb::IndexedFile indexed;
    const double index = SecondsOf([&] { indexed = vmb::IndexFile(path, 9, 1); });
    std::uint64_t sum = 0;
    readSeconds += SecondsOf([&] { sum = ReadHeadersAlone(path, offsets); });
    indexSeconds += index;
    benchmark::DoNotOptimize(indexed.index.MarkedDuration);
    benchmark::DoNotOptimize(sum);
    if (!indexed.accepted || indexed.index.Walked != vmb::kMaxFrameTotal)
      state.SkipWithError("the index did not reach every frame");
    state.SetIterationTime(index);
  }
  state.counters["headers_alone_s"] = readSeconds / double(state.iterations());
  state.counters["index_to_headers_ratio"] = indexSeconds / readSeconds;
}
BENCHMARK(BM_FrameIndexOf32767Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
