#include "ilda/IldaFile.h"

namespace vmb {

FirstHeaderCheck CheckFirstHeader(const std::string& path) {
  IldaReader reader;
  FirstHeaderCheck result;
  if (!reader.Open(path, &result.message)) return result;
  const IldaHeader header = reader.ReadHeader(1);
  if (CheckHeader(header) != HeaderCheck::Ok) {
    result.message = HeaderCheckMessage(header);
    return result;
  }
  result.ok = true;
  result.frameCount = header.TotalFrames;
  return result;
}

void PeekFrameCount(const std::string& path, std::int32_t& frameCount) {
  IldaReader reader;
  if (!reader.Open(path)) return;
  const IldaHeader header = reader.ReadHeader(1);
  if (CheckHeader(header) == HeaderCheck::Ok) frameCount = header.TotalFrames;
}

std::int32_t CountFrames(const std::string& path, std::int32_t& frameCount, Messages& messages) {
  const FirstHeaderCheck check = CheckFirstHeader(path);
  frameCount = check.frameCount;
  if (!check.ok) messages.Error(check.message);
  return check.frameCount;
}

std::int64_t NextSectionPosition(std::int64_t position, const IldaHeader& header) {
  return position + kHeaderSize +
         std::int64_t(header.PointCount) * PointRecordSize(header.FormatCode);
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

Walk WalkSections(IldaReader& reader) {
  Walk walk;
  std::int64_t p = 1;
  while (true) {
    // A header cut short by the end of the file is the end of the data, not a section.
    if (p + kHeaderSize - 1 > reader.Size()) {
      walk.end = WalkEnd::EndOfData;
      return walk;
    }
    const IldaHeader h = reader.ReadHeader(p);
    if (CheckHeader(h) != HeaderCheck::Ok) {
      walk.end = WalkEnd::BadHeader;
      return walk;
    }
    if (h.FormatCode > 1) {
      walk.end = WalkEnd::UnsupportedFormat;
      return walk;
    }
    if (h.PointCount == 0) {
      walk.end = WalkEnd::EndSection;
      return walk;
    }
    walk.sections.push_back({p, h.FormatCode, h.PointCount});
    p = NextSectionPosition(p, h);
  }
}

}  // namespace vmb
