#include "ilda/FirstFrame.h"

#include "app/Text.h"
#include "ilda/FrameDrawing.h"
#include "ilda/IldaFile.h"

namespace vmb {

void ShowFirstFrame(const std::string& path, PreviewView& view, const Palette& palette,
                    std::int32_t& frameCount, Messages& messages) {
  view.SetFramesText("Frame 1/" + SignedText(CountFrames(path, frameCount, messages)));
  view.SetPointsText("Points" + SignedText(DrawFirstFrame(path, view.PicPreview(), palette)));
}

}  // namespace vmb
