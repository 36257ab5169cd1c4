#pragma once

#include <string>
#include <string_view>

// Marks a fixed text of the core that the window shows, so that the translation tools gather
// it (scripts/update-translations); the window translates it where it shows it.
#define VMB_TEXT(text) text

namespace vmb {

// A number with one leading blank in the place of the sign: 25 gives " 25", -5 gives "-5".
std::string SignedText(long long value);

// The length (1 to 4) of the well-formed UTF-8 character at the start of `bytes`, which must
// not be empty, and its code point; 0 when the first byte starts none (overlong forms,
// surrogates and values past U+10FFFF are not well-formed).
std::size_t DecodeUtf8(std::string_view bytes, char32_t& codePoint);

// The bytes as a message can show them: printable ASCII and well-formed UTF-8 characters stay,
// every other byte (control bytes, line breaks included, DEL, bytes of no valid UTF-8
// character) is written as \xNN. Four zero bytes give "\x00\x00\x00\x00".
std::string ReadableBytes(std::string_view bytes);

// The bytes in printable ASCII, from which they can be told back exactly: every byte outside
// 0x20..0x7E is written as \xNN and a backslash as \\, the rest as it stands.
std::string EscapedBytes(std::string_view bytes);

// The value rounded to hundredths, halves away from zero: 0.125 gives 0.13, -0.125 gives
// -0.13. Durations are single-precision values, whose product by 100 is exact in double
// precision, so a half is decided on the value itself.
double RoundedToHundredths(double value);

// Formats a real number with two decimals in the user's locale (the forms use the system
// locale, the command-line tool and the tests the plain C form). Both round through
// RoundedToHundredths.
class DecimalFormat {
 public:
  virtual ~DecimalFormat() = default;
  virtual std::string TwoDecimals(double value) const = 0;
};

class PlainDecimalFormat : public DecimalFormat {
 public:
  std::string TwoDecimals(double value) const override;
};

// The name part of a path (what follows the last '/').
std::string FileNamePart(const std::string& path);

}  // namespace vmb
