/*
 * Reads a section's point records and counts those a shortened file still holds.
 */
#include "ilda/SectionCursor.h"

#include <algorithm>

namespace vmb {

SectionCursor::SectionCursor(IldaReader& reader, std::int64_t position) : reader_(&reader) {
  MoveTo(position);
}

std::span<const std::uint8_t> SectionCursor::ReadRecords() {
  return reader_->ReadBlock(PointsPosition(), std::size_t(RecordBytes()));
}

std::int64_t SectionCursor::RecordsStillHeld() const {
  if (RecordSize() == 0) return 0;
  // Positions are 1-based: records from position 33 of 50 bytes leave 18, so two whole 8-byte
  // records.
  const std::int64_t bytes = reader_->CurrentSize() - (PointsPosition() - 1);
  return std::clamp<std::int64_t>(bytes / RecordSize(), 0, Points());
}

}  // namespace vmb
