#pragma once

#include <string>

#include "base/Text.h"
#include "ilda/Canvas.h"

namespace vmb {

// The preview panel's controls as the core sees them.
class PreviewView {
 public:
  virtual ~PreviewView() = default;
  virtual Canvas& PicPreview() = 0;
  virtual void SetFramesText(const std::string& text) = 0;  // LblFrames
  virtual void SetPointsText(const std::string& text) = 0;  // LblPoints
  // The panel's caption (Frame1), which names the file whose frames the box shows.
  virtual void SetCaption(const std::string& text) = 0;
};

// The caption for a box that shows frames of the file at `path`: "Preview: " and its name.
inline std::string PreviewCaption(const std::string& path) {
  return VMB_TEXT("Preview:") + (" " + FileNamePart(path));
}

}  // namespace vmb
