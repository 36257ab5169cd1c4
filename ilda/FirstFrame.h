#pragma once

#include <cstdint>
#include <string>

#include "base/Result.h"
#include "ilda/Palette.h"
#include "ilda/PreviewView.h"

namespace vmb {

// The first-frame preview of a file chosen in the browser: the frame total (a bad file counts
// 0) and the first frame's points. The caller clears the preview box before and reports the
// failure, the first header's, after.
Status ShowFirstFrame(const std::string& path, PreviewView& view, const Palette& palette,
                      std::int32_t& frameCount);

}  // namespace vmb
