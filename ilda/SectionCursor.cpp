#include "ilda/SectionCursor.h"

namespace vmb {

SectionCursor::SectionCursor(IldaReader& reader, std::int64_t position) : reader_(&reader) {
  MoveTo(position);
}

std::span<const std::uint8_t> SectionCursor::ReadRecords() {
  return reader_->ReadBlock(PointsPosition(), std::size_t(RecordBytes()));
}

}  // namespace vmb
