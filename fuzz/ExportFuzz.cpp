// The export of a small show made of fuzzed files. The input is cut into 1 to 3 files, as its
// last byte says; each file's own last three bytes give its entry's repeat, Mark In and Mark
// Out. Files the item dialog refuses are left out of the show. The exported bytes are checked
// against frames copied from the files by a walk of our own.
#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "show/FrameIndex.h"
#include "show/ShowExport.h"

namespace vmb::fuzz {
namespace {

struct Entry {
  std::span<const std::uint8_t> file;
  ShowItemValues values;
};

// The marked frames, each `repeat` times, numbered on from `number` with the total `total`.
void AppendFrames(const Entry& entry, std::int64_t total, std::int64_t& number,
                  std::vector<std::uint8_t>& out) {
  std::int64_t at = entry.values.firstFrameOffset - 1;
  for (int frame = entry.values.firstFrame; frame <= entry.values.lastFrame; ++frame) {
    const RawHeader header = ReadRawHeader(entry.file, at);
    for (int r = 0; r < entry.values.repeat; ++r) {
      ++number;
      const std::size_t start = out.size();
      out.insert(out.end(), entry.file.begin() + at, entry.file.begin() + at + header.Size());
      out[start + 26] = std::uint8_t(number >> 8);
      out[start + 27] = std::uint8_t(number);
      out[start + 28] = std::uint8_t(total >> 8);
      out[start + 29] = std::uint8_t(total);
    }
    at += header.Size();
  }
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  if (size < 1) return 0;
  const std::size_t files = 1 + data[size - 1] % 3;
  const std::span<const std::uint8_t> rest(data, size);

  ShowState show;
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < files; ++i) {
    const std::size_t from = rest.size() * i / files, to = rest.size() * (i + 1) / files;
    const std::span<const std::uint8_t> file = rest.subspan(from, to - from);
    if (file.size() < 3) continue;
    const std::uint8_t* choices = file.data() + file.size() - 3;
    const std::string path = WriteScratchFile("part" + std::to_string(i) + ".ild", file);
    IndexedFile indexed = IndexFile(path, 9, std::uint8_t(choices[0] % 4));
    if (!indexed.status) continue;
    const int frames = indexed.index.Frames();
    FUZZ_CHECK(MarkRange(indexed, 1 + choices[1] % frames, 1 + choices[2] % frames));
    FUZZ_CHECK(AddShowItem(show, indexed.Values()));
    entries.push_back({file, indexed.Values()});
  }
  if (entries.empty()) return 0;

  std::int64_t total = 0;
  for (const Entry& e : entries)
    total += std::int64_t(e.values.lastFrame - e.values.firstFrame + 1) * e.values.repeat;
  FUZZ_CHECK(ExportFrameTotal(show) == total);
  std::vector<std::uint8_t> expected;
  std::int64_t number = 0;
  for (const Entry& e : entries) AppendFrames(e, total, number, expected);

  const std::string out = ScratchFolder() / "show.ild";
  NullExportProgress progress;
  NullEventPump pump;
  const bool stop = false;
  std::filesystem::remove(out);
  const ExportResult result = ExportShow(show, out, progress, pump, stop);
  // Frame numbers are two-byte fields: a longer show is refused and nothing written.
  if (total > kMaxExportFrames) {
    FUZZ_CHECK(!result.status && !std::filesystem::exists(out));
    return 0;
  }
  FUZZ_CHECK(result.ok());
  FUZZ_CHECK(result.frames == total);
  FUZZ_CHECK(result.bytes == std::int64_t(expected.size()));
  FUZZ_CHECK(ReadScratchFile(out) == expected);
  return 0;
}
