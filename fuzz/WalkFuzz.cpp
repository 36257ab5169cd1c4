// The first-header check and the walk over a file's sections, against the format's rules.
#include "fuzz/FuzzSupport.h"
#include "ilda/IldaFile.h"
#include "ilda/IldaReader.h"

namespace vmb::fuzz {
namespace {

// A second, plainly written walk to hold WalkSections against. The order of its tests decides
// which end is reported: a header without points but with format 5 ends as UnsupportedFormat, not
// as EndSection.
Walk ExpectedWalk(std::span<const std::uint8_t> bytes) {
  Walk walk;
  for (std::int64_t at = 0;;) {
    if (at + 32 > std::int64_t(bytes.size())) return walk.end = WalkEnd::EndOfData, walk;
    const RawHeader header = ReadRawHeader(bytes, at);
    if (!header.passes) return walk.end = WalkEnd::BadHeader, walk;
    if (header.format > 1) return walk.end = WalkEnd::UnsupportedFormat, walk;
    if (header.points == 0) return walk.end = WalkEnd::EndSection, walk;
    // Positions are 1-based while at counts from 0, so the first section is listed at 1.
    walk.sections.push_back({at + 1, header.format, header.points});
    // The step does not look whether the section's points are all there, so a last section that is
    // cut short is still listed and the next round ends with EndOfData.
    at += header.Size();
  }
}

}  // namespace
}  // namespace vmb::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vmb;
  using namespace vmb::fuzz;
  const std::span<const std::uint8_t> bytes(data, size);
  IldaReader reader(std::vector<std::uint8_t>(data, data + size));
  const IldaHeader first = reader.ReadHeader(1);
  FUZZ_CHECK((CheckHeader(first) == HeaderCheck::Ok) == ReadRawHeader(bytes, 0).passes);
  FUZZ_CHECK(first.PointCount == BigEndian16(bytes, 24));
  FUZZ_CHECK(first.TotalFrames == BigEndian16(bytes, 28));

  const Walk walk = WalkSections(reader);
  const Walk expected = ExpectedWalk(bytes);
  FUZZ_CHECK(walk.end == expected.end);
  // Equal counts are needed before the loop, which indexes both lists by the length of one.
  FUZZ_CHECK(walk.sections.size() == expected.sections.size());
  for (std::size_t i = 0; i < walk.sections.size(); ++i) {
    FUZZ_CHECK(walk.sections[i].position == expected.sections[i].position);
    FUZZ_CHECK(walk.sections[i].format == expected.sections[i].format);
    FUZZ_CHECK(walk.sections[i].points == expected.sections[i].points);
  }
  return 0;
}
