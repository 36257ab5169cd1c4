/*
 * Pins down three ways of turning values into text. ReadableBytes keeps printable characters,
 * including valid UTF-8, and suits reading; EscapedBytes keeps only printable ASCII and can be
 * turned back into the exact bytes, which Unescaped does here. TwoDecimals writes a number with
 * two digits after the point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/Text.h"

namespace vmb {
namespace {

TEST(ReadableBytes, WritesEveryByteThatWouldNotPrintAsItsHexCode) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  // Well-formed UTF-8 is not enough to stay: U+0085 is a control character and is escaped, while
  // U+00A0 is kept. The overlong C0 AF would decode to a slash. Some literals are split because a
  // hex escape would otherwise take the following A, B or C as further digits.
  for (const Case& c : {
           Case{"plain ASCII stays", "ILDB", "ILDB"},
           Case{"zero bytes of an empty file", std::string(4, '\0'), "\\x00\\x00\\x00\\x00"},
           Case{"control bytes and DEL", "I\x01\x1F\x7F", "I\\x01\\x1F\\x7F"},
           Case{"a line break is a control byte too", "IL\nA", "IL\\x0AA"},
           Case{"Latin-1 bytes are no UTF-8", "\xE9t\xE9", "\\xE9t\\xE9"},
           Case{"a lone continuation byte",
                "\x80"
                "ABC",
                "\\x80ABC"},
           Case{"a lead byte cut short at the end", "AB\xD0", "AB\\xD0"},
           Case{"a two-byte character stays",
                "\xD0\x96"
                "AB",
                "\xD0\x96"
                "AB"},
           Case{"a three-byte character stays", "\xE2\x82\xAC!", "\xE2\x82\xAC!"},
           Case{"a four-byte character stays", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
           Case{"an overlong form", "\xC0\xAF", "\\xC0\\xAF"},
           Case{"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
           Case{"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
           Case{"a C1 control", "\xC2\x85", "\\xC2\\x85"},
           Case{"a no-break space stays", "\xC2\xA0", "\xC2\xA0"},
           Case{"nothing", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadableBytes(c.bytes), c.shown);
  }
}

TEST(ReadableBytes, WhatItWritesIsReadableAgain) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string once = ReadableBytes(all);
  EXPECT_EQ(ReadableBytes(once), once);
  // In ascending order no lead byte is followed by a continuation byte, so all 128 high bytes are
  // escaped, as are the 33 control bytes: 95 + 644 = 739 characters.
  EXPECT_EQ(once.size(), 95 + 4 * 161u);  // 95 printable bytes, the rest as \xNN
}

TEST(EscapedBytes, KeepsPrintableAsciiAndEscapesEveryOtherByteAndTheBackslash) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string escaped;
  };
  // Doubling the backslash keeps the four characters \x41 apart from an escaped byte, which
  // ReadableBytes does not do.
  for (const Case& c : {
           Case{"plain ASCII stays", "/shows/a b~.ild", "/shows/a b~.ild"},
           Case{"a backslash is doubled", "a\\b", "a\\\\b"},
           Case{"control bytes and DEL", std::string("\0\r\n\x7F", 4), "\\x00\\x0D\\x0A\\x7F"},
           Case{"Latin-1 and UTF-8 bytes alike", "\xE9\xD0\x96", "\\xE9\\xD0\\x96"},
           Case{"text that looks like an escape", "\\x41", "\\\\x41"},
           Case{"nothing", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapedBytes(c.bytes), c.escaped);
  }
}

// Reads EscapedBytes' text back into bytes.
std::string Unescaped(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
    } else if (text[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else {
      // Skips the backslash and the x and reads two hex digits: \x0D gives 13. Adding 3 here and 1
      // in the loop passes all four characters. The text must hold complete escapes.
      bytes += char(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    }
  }
  return bytes;
}

TEST(EscapedBytes, EveryByteIsToldBackExactly) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const std::string escaped = EscapedBytes(all + all);
  EXPECT_TRUE(
      std::all_of(escaped.begin(), escaped.end(), [](char c) { return c >= 0x20 && c < 0x7F; }));
  EXPECT_EQ(Unescaped(escaped), all + all);
}

TEST(TwoDecimals, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    const char* text;
  };
  const PlainDecimalFormat plain;
  // 0.125 is exact in binary, so rounding halves to even would give 0.12. 1.005f lies just below
  // 1.005 and goes down, while 0.135f lies just above 0.135 and goes up. A value that rounds to
  // zero loses its minus sign.
  for (const Case& c :
       {Case{0.125, "0.13"}, Case{0.375, "0.38"}, Case{0.625, "0.63"}, Case{-0.125, "-0.13"},
        Case{0.124, "0.12"}, Case{double(0.125f), "0.13"}, Case{double(1.005f), "1.00"},
        Case{double(0.135f), "0.14"}, Case{1234.565, "1234.57"}, Case{-0.001, "0.00"},
        Case{0, "0.00"}, Case{100, "100.00"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(plain.TwoDecimals(c.value), c.text);
  }
}

}  // namespace
}  // namespace vmb
