#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "base/ByteOrder.h"

namespace vmb {

inline constexpr int kHeaderSize = 32;
inline constexpr int kPoint3DSize = 8;
inline constexpr int kPoint2DSize = 6;
inline constexpr std::uint8_t kBlankingBit = 0x40;

// The 32-byte section header. Numbers are big-endian in the file and kept here as the
// unsigned 16-bit bit patterns they are stored as.
struct IldaHeader {
  std::array<char, 4> Signature{};
  std::array<std::uint8_t, 3> Reserved{};
  std::uint8_t FormatCode = 0;
  std::array<char, 8> FrameName{};
  std::array<char, 8> CompanyName{};
  std::uint16_t PointCount = 0;
  std::uint16_t FrameNumber = 0;
  std::uint16_t TotalFrames = 0;
  std::uint8_t ScannerHead = 0;
  std::uint8_t Future = 0;
};

// Inline, as every walk over a file decodes and checks each header it steps over.
inline IldaHeader DecodeHeader(std::span<const std::uint8_t, kHeaderSize> b) {
  IldaHeader h;
  // The signature, reserved bytes, format code and names are the header's first 24 bytes, as
  // they stand.
  std::memcpy(h.Signature.data(), &b[0], 4);
  std::memcpy(h.Reserved.data(), &b[4], 3);
  h.FormatCode = b[7];
  std::memcpy(h.FrameName.data(), &b[8], 8);
  std::memcpy(h.CompanyName.data(), &b[16], 8);
  h.PointCount = GetBigEndian16(&b[24]);
  h.FrameNumber = GetBigEndian16(&b[26]);
  h.TotalFrames = GetBigEndian16(&b[28]);
  h.ScannerHead = b[30];
  h.Future = b[31];
  return h;
}
void EncodeHeader(const IldaHeader& header, std::span<std::uint8_t, kHeaderSize> bytes);

enum class HeaderCheck { Ok, BadSignature, BadFormatCode };

// A header passes when its signature is "ILDA", its reserved bytes are 0 and its format is 0..3.
inline HeaderCheck CheckHeaderFields(const void* signature, std::uint8_t reserved0,
                                     std::uint8_t reserved1, std::uint8_t reserved2,
                                     std::uint8_t formatCode) {
  if (std::memcmp(signature, "ILDA", 4) != 0) return HeaderCheck::BadSignature;
  if ((reserved0 | reserved1 | reserved2) != 0 || formatCode > 3) return HeaderCheck::BadFormatCode;
  return HeaderCheck::Ok;
}

// The check on the header's bytes as they stand in the file.
inline HeaderCheck CheckHeaderBytes(std::span<const std::uint8_t, kHeaderSize> b) {
  return CheckHeaderFields(&b[0], b[4], b[5], b[6], b[7]);
}

inline HeaderCheck CheckHeader(const IldaHeader& h) {
  return CheckHeaderFields(h.Signature.data(), h.Reserved[0], h.Reserved[1], h.Reserved[2],
                           h.FormatCode);
}

// The message for a header that failed the check ("File open error. Bad ..."); signature bytes
// that would not print are written as \xNN.
std::string HeaderCheckMessage(const IldaHeader& header);

// Size of one point record of the format: 8 for 3D, 6 for 2D, 0 for formats without points.
inline int PointRecordSize(std::uint8_t formatCode) {
  if (formatCode == 0) return kPoint3DSize;
  if (formatCode == 1) return kPoint2DSize;
  return 0;
}

// One point of a 3D or 2D section; Z of 3D points is never used.
struct IldaPoint {
  std::uint8_t XHigh = 0, XLow = 0, YHigh = 0, YLow = 0;
  std::uint8_t Status = 0;
  std::uint8_t ColorIndex = 0;
};

// Decodes the point record at `record` (8 bytes for format 0, 6 for format 1).
// Inline: drawing and output decode every point of every frame.
inline IldaPoint DecodePoint(const std::uint8_t* r, std::uint8_t formatCode) {
  // 3D records carry Z at offsets 4-5, so status and colour sit two bytes further on.
  const int statusOffset = formatCode == 0 ? 6 : 4;
  return IldaPoint{r[0], r[1], r[2], r[3], r[statusOffset], r[statusOffset + 1]};
}

inline bool IsBlanked(std::uint8_t status) {
  return (status & kBlankingBit) != 0;
}

// An ILDA coordinate's two bytes as the unsigned value 0..65534 that drawing and output use.
inline std::int32_t CoordFromBytes(std::uint8_t high, std::uint8_t low) {
  const std::int32_t v = high * 256 + low;
  // Non-negative coordinates map to 32767..65534 (not 32768), negative ones to 0..32767.
  if (v <= 32767) return v + 32767;
  return v - 65535 + 32767;
}

// The two screen scales: the preview box (256 units) and the thumbnails (64 units).
enum class FrameScale { Preview256, Thumbnail64 };

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

ScreenPoint ScreenPosition(std::int32_t coordX, std::int32_t coordY, FrameScale scale);

}  // namespace vmb
