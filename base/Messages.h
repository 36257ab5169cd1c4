#pragma once

#include <string>

#include "base/Result.h"
#include "base/Text.h"

namespace vmb {

enum class MessageIcon { None, Error, Critical, Question, Information };
enum class MessageButtons { Ok, YesNo, SaveDiscardCancel };
enum class MessageAnswer { Ok, Yes, No, Save, Discard, Cancel };

// The title of error boxes.
inline constexpr const char* kErrorTitle = VMB_TEXT("Error");
// The title that notices without a title of their own carry.
inline constexpr const char* kProgramName = "Vortimundelbrasque";

// Shows a message box and returns the button the user pressed.
class Messages {
 public:
  virtual ~Messages() = default;
  virtual MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok) = 0;
  MessageAnswer Error(const std::string& text) {
    return Show(text, kErrorTitle, MessageIcon::Error);
  }
  // An error in a box titled "Error", a notice in a box without an icon under the program's name.
  void Tell(const Failure& failure) {
    if (failure.kind == Failure::Kind::Notice)
      Show(failure.text, kProgramName, MessageIcon::None);
    else
      Error(failure.text);
  }
};

}  // namespace vmb
