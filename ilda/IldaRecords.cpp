/*
 * Turns a section header back into its 32 file bytes, words the reason a header was refused, and
 * scales point coordinates to the screen.
 */
#include "ilda/IldaRecords.h"

#include "base/ByteOrder.h"
#include "base/Text.h"

namespace vmb {

// The offsets mirror DecodeHeader, so decoding and encoding again gives the same 32 bytes; change
// both together.
void EncodeHeader(const IldaHeader& h, std::span<std::uint8_t, kHeaderSize> b) {
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(h.Signature[i]);
  for (int i = 0; i < 3; ++i) b[4 + i] = h.Reserved[i];
  b[7] = h.FormatCode;
  for (int i = 0; i < 8; ++i) b[8 + i] = std::uint8_t(h.FrameName[i]);
  for (int i = 0; i < 8; ++i) b[16 + i] = std::uint8_t(h.CompanyName[i]);
  PutBigEndian16(&b[24], h.PointCount);
  PutBigEndian16(&b[26], h.FrameNumber);
  PutBigEndian16(&b[28], h.TotalFrames);
  b[30] = h.ScannerHead;
  b[31] = h.Future;
}

std::string HeaderCheckMessage(const IldaHeader& h) {
  switch (CheckHeader(h)) {
    case HeaderCheck::BadSignature:
      return VMB_TEXT("File open error. Bad ILDA identificator:") +
             ReadableBytes(std::string_view(h.Signature.data(), h.Signature.size()));
    case HeaderCheck::BadFormatCode:
      // All four bytes are shown, as a nonzero reserved byte fails the check even with a format of
      // 0..3.
      return VMB_TEXT("File open error. Bad Format Code:") + SignedText(h.Reserved[0]) +
             SignedText(h.Reserved[1]) + SignedText(h.Reserved[2]) + SignedText(h.FormatCode);
    case HeaderCheck::Ok:
      break;
  }
  return {};
}

ScreenPoint ScreenPosition(std::int32_t coordX, std::int32_t coordY, FrameScale scale) {
  // Y is flipped: coordinates 0..65534 give x 0..255 but y 256 down to 1, never 0.
  if (scale == FrameScale::Preview256) return {coordX / 256, 256 - coordY / 256};
  return {coordX / 1024, 64 - coordY / 1024};
}

}  // namespace vmb
