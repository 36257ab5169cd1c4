/*
 * Builds the bytes of an expected project file by appending fields to one vector; the calls return
 * the object, so fields chain in file order.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "show/ShowList.h"

namespace vmb::test {

// The expected project file, built field by field apart from the code under test.
struct ProjectBytes {
  std::vector<std::uint8_t> bytes;
  ProjectBytes& Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  ProjectBytes& U8(std::uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  ProjectBytes& I16(std::int16_t v) {
    const auto u = std::uint16_t(v);
    // Low byte first, whatever the machine: -2 is 0xFFFE and goes in as FE FF.
    return U8(std::uint8_t(u & 0xFF)).U8(std::uint8_t(u >> 8));
  }
  ProjectBytes& U32(std::uint32_t u) {
    return U8(u & 0xFF).U8((u >> 8) & 0xFF).U8((u >> 16) & 0xFF).U8(u >> 24);
  }
  ProjectBytes& Entry(const ShowItem& item, const std::string& path) {
    U8(item.Speed).U8(item.FrameRepeat);
    U32(std::uint32_t(item.FirstFrame)).U32(std::uint32_t(item.LastFrame));
    U32(std::uint32_t(item.FirstFrameOffset)).U32(std::uint32_t(item.LastFrameOffset));
    U32(std::bit_cast<std::uint32_t>(item.Duration));
    Text(path);
    // Spaces fill the path up to 256 bytes, so an entry is 22 + 256 = 278 bytes long.
    bytes.insert(bytes.end(), 256 - path.size(), ' ');
    return *this;
  }
};

}  // namespace vmb::test
