// The frame index and the playing time of a marked range. The input is the file; its last four
// bytes also give the speed, the repeat and the two marks, so that ILDA files seed it as they
// are.
#include <algorithm>

#include "fuzz/FuzzSupport.h"
#include "show/FrameIndex.h"
#include "support/Durations.h"

namespace vmb::fuzz {
namespace {

struct ExpectedIndex {
  bool accepted = false;
  std::vector<std::int32_t> offsets;  // 1-based positions of frames 1..total
  std::vector<int> points;
};

// The item dialog's rules: the first header passes and announces 1 to 32,767 frames, and each
// of them is a whole section of format 0 or 1 with at most 32,767 points.
ExpectedIndex Expected(std::span<const std::uint8_t> file) {
  ExpectedIndex index;
  const RawHeader first = ReadRawHeader(file, 0);
  if (!first.passes || first.total == 0 || first.total > 32767) return index;
  std::int64_t at = 0;
  for (int frame = 1; frame <= first.total; ++frame) {
    const RawHeader header = ReadRawHeader(file, at);
    if (!header.passes || header.format > 1 || header.points > 32767) return index;
    if (at + header.Size() > std::int64_t(file.size())) return index;
    index.offsets.push_back(std::int32_t(at + 1));
    index.points.push_back(header.points);
    at += header.Size();
  }
  index.accepted = true;
  return index;
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  if (size < 4) return 0;
  const std::uint8_t* choices = data + size - 4;
  const std::uint8_t speed = choices[0], repeat = choices[1];
  const std::span<const std::uint8_t> file(data, size);
  const std::string path = WriteScratchFile("index.ild", file);
  IndexedFile indexed = IndexFile(path, speed, repeat);
  const ExpectedIndex expected = Expected(file);
  FUZZ_CHECK(indexed.status.ok() == expected.accepted);
  // A refused file says why.
  FUZZ_CHECK(indexed.status || !indexed.status.message().empty());
  if (!expected.accepted) return 0;

  const int frames = int(expected.offsets.size());
  const int usedSpeed = std::max<int>(speed, 1);
  FUZZ_CHECK(indexed.index.Frames() == frames);
  for (int i = 1; i <= frames; ++i)
    FUZZ_CHECK(indexed.index.OffsetOf(i) == expected.offsets[std::size_t(i - 1)]);
  FUZZ_CHECK(indexed.index.MarkIn == 1 && indexed.index.MarkOut == frames);
  const float whole = test::ReferenceDuration(expected.points, 1, frames, usedSpeed, repeat);
  FUZZ_CHECK(indexed.index.MarkedDuration == whole);
  FUZZ_CHECK(indexed.Values().duration == whole);

  // Mark In, then Mark Out, as the dialog presses them: Out never lies before In.
  const int markIn = 1 + choices[2] % frames, markOut = 1 + choices[3] % frames;
  FUZZ_CHECK(MarkRange(indexed, markIn, markOut));
  const int last = std::max(markIn, markOut);
  FUZZ_CHECK(indexed.index.MarkIn == markIn && indexed.index.MarkOut == last);
  FUZZ_CHECK(indexed.index.MarkedDuration ==
             test::ReferenceDuration(expected.points, markIn, last, usedSpeed, repeat));
  const ShowItemValues values = indexed.Values();
  FUZZ_CHECK(values.firstFrameOffset == expected.offsets[std::size_t(markIn - 1)]);
  FUZZ_CHECK(values.lastFrameOffset == expected.offsets[std::size_t(last - 1)]);
  return 0;
}
