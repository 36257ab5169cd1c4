#pragma once

#include <algorithm>

namespace vmb {

// How many cells `cell` pixels long, `gap` pixels apart, fit in a row of `room` pixels, held to
// least..most: a panel that grows shows more cells, and never fewer than at its least size.
inline int CellsThatFit(int room, int cell, int gap, int least, int most) {
  const int pitch = cell + gap;
  const int fit = pitch > 0 ? (room + gap) / pitch : least;
  return std::clamp(fit, least, most);
}

}  // namespace vmb
