#pragma once

#include <cstdint>
#include <span>

#include "ilda/IldaReader.h"
#include "ilda/IldaRecords.h"

namespace vmb {

// One section of ILDA data at a time: the header at the cursor's 1-based position, where the
// section's point records lie, and where the next section starts. Every walk over a file's
// sections goes through a cursor; what a walk does at each section is its own.
class SectionCursor {
 public:
  // Reads the header at `position` (zeros where the data ends).
  SectionCursor(IldaReader& reader, std::int64_t position);

  std::int64_t Position() const { return position_; }
  const IldaHeader& Header() const { return header_; }
  std::uint8_t Format() const { return header_.FormatCode; }
  std::uint16_t Points() const { return header_.PointCount; }
  HeaderCheck Check() const { return CheckHeader(header_); }

  // The size of one point record; 0 for a format without points.
  int RecordSize() const { return PointRecordSize(header_.FormatCode); }
  std::int64_t RecordBytes() const { return std::int64_t(Points()) * RecordSize(); }
  std::int64_t PointsPosition() const { return position_ + kHeaderSize; }
  std::int64_t NextPosition() const { return PointsPosition() + RecordBytes(); }

  // Whether the whole header, or the whole section with its points, lies within the data.
  bool HeaderInData() const { return position_ >= 1 && position_ - 1 + kHeaderSize <= Size(); }
  bool SectionInData() const { return position_ >= 1 && NextPosition() - 1 <= Size(); }
  std::int64_t Size() const { return reader_->Size(); }

  // The section's point records, read in one call into the reader's reused buffer; valid until
  // the reader's next read.
  std::span<const std::uint8_t> ReadRecords();

  // Moves to the next section and reads its header.
  void Next() { MoveTo(NextPosition()); }
  void MoveTo(std::int64_t position) {
    position_ = position;
    header_ = reader_->ReadHeader(position);
  }

 private:
  IldaReader* reader_;
  std::int64_t position_ = 1;
  IldaHeader header_;
};

}  // namespace vmb
