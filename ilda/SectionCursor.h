#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/ByteOrder.h"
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
  // The whole header, decoded when first asked for: a walk reads only the fields it steps by.
  const IldaHeader& Header() const {
    if (!decoded_) {
      header_ = DecodeHeader(Bytes());
      decoded_ = true;
    }
    return header_;
  }
  std::uint8_t Format() const { return Bytes()[7]; }
  std::uint16_t Points() const { return GetBigEndian16(&Bytes()[24]); }
  HeaderCheck Check() const { return CheckHeaderBytes(Bytes()); }

  // The size of one point record; 0 for a format without points.
  int RecordSize() const { return PointRecordSize(Format()); }
  std::int64_t RecordBytes() const { return std::int64_t(Points()) * RecordSize(); }
  std::int64_t PointsPosition() const { return position_ + kHeaderSize; }
  std::int64_t NextPosition() const { return PointsPosition() + RecordBytes(); }

  // Whether the whole header, or the whole section with its points, lies within the data.
  bool HeaderInData() const { return position_ >= 1 && position_ - 1 + kHeaderSize <= Size(); }
  bool SectionInData() const { return position_ >= 1 && NextPosition() - 1 <= Size(); }
  std::int64_t Size() const { return reader_->Size(); }
  // How many of the section's point records the data still holds whole: fewer than Points()
  // once a file has been cut short while it is read, and the records past its new end read
  // as zeros.
  std::int64_t RecordsStillHeld() const;

  // The section's point records, read in one call into the reader's reused buffer; valid until
  // the reader's next read.
  std::span<const std::uint8_t> ReadRecords();

  // Moves to the next section and reads its header.
  void Next() { MoveTo(NextPosition()); }
  void MoveTo(std::int64_t position) {
    position_ = position;
    inPlace_ = reader_->HeaderInPlace(position);
    if (inPlace_ == nullptr) reader_->ReadAt(position, copy_);
    decoded_ = false;
  }

 private:
  // The header's bytes: where the reader holds them in place, or the copy read.
  std::span<const std::uint8_t, kHeaderSize> Bytes() const {
    return std::span<const std::uint8_t, kHeaderSize>(inPlace_ != nullptr ? inPlace_ : copy_.data(),
                                                      kHeaderSize);
  }

  IldaReader* reader_;
  std::int64_t position_ = 1;
  const std::uint8_t* inPlace_ = nullptr;
  std::array<std::uint8_t, kHeaderSize> copy_{};
  mutable IldaHeader header_;
  mutable bool decoded_ = false;
};

}  // namespace vmb
