#include "base/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vmb {
namespace {

bool IsContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character of two to four bytes at `at`, 0 when the bytes
// there form none. The C1 controls (U+0080..U+009F) count as none: they do not print.
std::size_t CharacterLength(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return std::uint8_t(bytes[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  }
  if (length == 0 || at + length > bytes.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(byte(i))) return 0;
  return length;
}

std::string EscapedByte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", unsigned(byte));
  return text;
}

}  // namespace

std::string SignedText(long long value) {
  std::string text = value < 0 ? std::string() : std::string(" ");
  text += std::to_string(value);
  return text;
}

std::string ReadableBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = std::uint8_t(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      text += char(byte);
      ++at;
    } else if (const std::size_t length = byte >= 0x80 ? CharacterLength(bytes, at) : 0) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      text += EscapedByte(byte);
      ++at;
    }
  }
  return text;
}

double RoundedToHundredths(double value) {
  const double hundredths = std::round(value * 100);
  // A value that rounds to nothing shows as 0.00, not -0.00.
  return hundredths == 0 ? 0.0 : hundredths / 100;
}

std::string PlainDecimalFormat::TwoDecimals(double value) const {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", RoundedToHundredths(value));
  return text;
}

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vmb
