#pragma once

#include <cstdint>
#include <string>

#include "bench/BareWalk.h"
#include "support/IldaBuilder.h"

namespace vmb::bench {

// Writes `frames` frames of `points` points (3D and 2D in turn) and an end section to
// frames.ild in `dir`, a section at a time; its path, or the empty string when it could not be
// written.
inline std::string WriteFrames(const test::TempDir& dir, int points, int frames) {
  test::IldaBuilder builder;
  for (int i = 0; i < frames; ++i) builder.FrameOf(i % 2 == 0 ? 0 : 1, points);
  const std::string path = (dir / "frames.ild").string();
  if (!WriteSectionBySection(path, builder.End().Total(std::uint16_t(frames)).Bytes())) return {};
  return path;
}

}  // namespace vmb::bench
