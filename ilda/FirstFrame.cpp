/*
 * Puts a file's frame total and its first frame's point count into the preview's texts and draws
 * that frame, even when counting failed; that failure is returned last.
 */
#include "ilda/FirstFrame.h"

#include "base/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"

namespace vmb {

Status ShowFirstFrame(const std::string& path, PreviewView& view, const Palette& palette,
                      std::int32_t& frameCount) {
  const Result<std::int32_t> frames = CountFrames(path, frameCount);
  view.SetFramesText("Frame 1/" + SignedText(frameCount));
  view.SetPointsText("Points" + SignedText(DrawFirstFrame(path, view.PicPreview(), palette)));
  if (!frames) return frames.failure();
  return {};
}

}  // namespace vmb
