/*
 * Turns numbers, raw bytes and paths into text to show. ReadableBytes steps through its input with
 * DecodeUtf8 and keeps printable characters, while EscapedBytes lets only printable ASCII through;
 * both hand bytes they cannot show to EscapedByte. No state is kept between calls.
 */
#include "base/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vmb {
namespace {

// Whether a character shows as itself: not a C0 or C1 control, not DEL.
bool IsPrintable(char32_t c) {
  return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0);
}

std::string EscapedByte(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02X", unsigned(byte));
  return text;
}

}  // namespace

std::string SignedText(long long value) {
  // A space stands where the minus would, so 5 gives " 5" and -5 gives "-5".
  std::string text = value < 0 ? std::string() : std::string(" ");
  text += std::to_string(value);
  return text;
}

// `bytes` must not be empty. Returns 0 for a malformed sequence, when codePoint may hold a partial
// value.
std::size_t DecodeUtf8(std::string_view bytes, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // Refuses overlong forms too: C0 80 decodes to 0, below the least of 0x80.
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

std::string ReadableBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(bytes.substr(at), c);
    if (length > 0 && IsPrintable(c)) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      // Only one byte is passed over, so a valid character right after a broken lead byte is still
      // found.
      text += EscapedByte(std::uint8_t(bytes[at]));
      ++at;
    }
  }
  return text;
}

std::string EscapedBytes(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = std::uint8_t(c);
    // Doubled so that a literal \x41 in the input stays distinct from an escaped byte.
    if (c == '\\')
      text += "\\\\";
    else if (byte >= 0x20 && byte < 0x7F)
      text += c;
    else
      text += EscapedByte(byte);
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
  // A path ending in a slash gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vmb
