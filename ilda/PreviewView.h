#pragma once

#include <string>

#include "ilda/Canvas.h"

namespace vmb {

// The preview panel's controls as the core sees them.
class PreviewView {
 public:
  virtual ~PreviewView() = default;
  virtual Canvas& PicPreview() = 0;
  virtual void SetFramesText(const std::string& text) = 0;  // LblFrames
  virtual void SetPointsText(const std::string& text) = 0;  // LblPoints
};

}  // namespace vmb
