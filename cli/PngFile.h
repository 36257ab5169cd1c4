#pragma once

#include <cstdint>
#include <vector>

#include "base/Result.h"
#include "ilda/PixelCanvas.h"

namespace vmb::cli {

// The canvas's pixels as an 8-bit RGB PNG image, encoded in memory.
Result<std::vector<std::uint8_t>> EncodePng(const PixelCanvas& canvas);

}  // namespace vmb::cli
