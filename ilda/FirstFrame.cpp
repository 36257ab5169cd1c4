#include "ilda/FirstFrame.h"

#include "base/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"

namespace vmb {

void ShowFirstFrame(const std::string& path, PreviewView& view, const Palette& palette,
                    std::int32_t& frameCount, Messages& messages) {
  const Result<std::int32_t> frames = CountFrames(path, frameCount);
  if (!frames) messages.Tell(frames.failure());
  view.SetFramesText("Frame 1/" + SignedText(frameCount));
  view.SetPointsText("Points" + SignedText(DrawFirstFrame(path, view.PicPreview(), palette)));
}

}  // namespace vmb
