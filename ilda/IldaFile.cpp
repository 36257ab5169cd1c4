#include "ilda/IldaFile.h"

#include <algorithm>

#include "ilda/SectionCursor.h"

namespace vmb {

Result<std::int32_t> CheckFirstHeader(const std::string& path) {
  IldaReader reader;
  if (Status opened = reader.Open(path); !opened) return opened.failure();
  return CheckFirstHeader(reader);
}

Result<std::int32_t> CheckFirstHeader(IldaReader& reader) {
  const IldaHeader header = reader.ReadHeader(1);
  if (CheckHeader(header) != HeaderCheck::Ok) return Failure{HeaderCheckMessage(header)};
  return std::int32_t(header.TotalFrames);
}

void PeekFrameCount(const std::string& path, std::int32_t& frameCount) {
  IldaReader reader;
  if (!reader.Open(path)) return;
  const IldaHeader header = reader.ReadHeader(1);
  if (CheckHeader(header) == HeaderCheck::Ok) frameCount = header.TotalFrames;
}

Result<std::int32_t> CountFrames(const std::string& path, std::int32_t& frameCount) {
  Result<std::int32_t> check = CheckFirstHeader(path);
  frameCount = check ? *check : 0;
  return check;
}

const char* WalkEndName(WalkEnd end) {
  switch (end) {
    case WalkEnd::EndSection:
      return "end-section";
    case WalkEnd::UnsupportedFormat:
      return "unsupported-format";
    case WalkEnd::BadHeader:
      return "bad-header";
    case WalkEnd::EndOfData:
      return "end-of-data";
  }
  return "";
}

namespace {

// The walk of WalkSections: `visit(section)` for each section before the one that ends it.
template <typename Visit>
WalkEnd WalkFromTheStart(IldaReader& reader, Visit&& visit) {
  for (SectionCursor section(reader, 1);; section.Next()) {
    // A header cut short by the end of the file is the end of the data, not a section.
    if (!section.HeaderInData()) return WalkEnd::EndOfData;
    if (section.Check() != HeaderCheck::Ok) return WalkEnd::BadHeader;
    if (section.Format() > 1) return WalkEnd::UnsupportedFormat;
    if (section.Points() == 0) return WalkEnd::EndSection;
    visit(section);
  }
}

}  // namespace

Walk WalkSections(IldaReader& reader) {
  Walk walk;
  // Room for the frames the first header announces, as far as the data could hold them.
  const std::int64_t announced = reader.ReadHeader(1).TotalFrames;
  walk.sections.reserve(std::size_t(std::min(announced + 1, reader.Size() / kHeaderSize)));
  walk.end = WalkFromTheStart(reader, [&walk](const SectionCursor& section) {
    walk.sections.push_back({section.Position(), section.Format(), section.Points()});
  });
  return walk;
}

SectionCount CountSections(IldaReader& reader) {
  SectionCount count;
  count.end = WalkFromTheStart(reader, [&count](const SectionCursor&) { ++count.sections; });
  return count;
}

}  // namespace vmb
