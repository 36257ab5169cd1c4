#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/EventPump.h"
#include "base/Messages.h"
#include "base/Result.h"
#include "ilda/Canvas.h"
#include "ilda/PreviewView.h"

namespace vmb::test {

// A result's failure text, or "" when it succeeded.
template <typename T>
std::string MessageOf(const Result<T>& result) {
  return result ? std::string() : result.message();
}

// Records every call so that a test can compare what was drawn.
class RecordingCanvas : public Canvas {
 public:
  struct LineCall {
    int x0, y0, x1, y1;
    Rgb colour;
    bool operator==(const LineCall&) const = default;
  };
  void Clear(Rgb cleared) override {
    lines.clear();
    ++clears;
    background = cleared;
  }
  void Line(int x0, int y0, int x1, int y1, Rgb colour) override {
    lines.push_back({x0, y0, x1, y1, colour});
  }
  std::vector<LineCall> lines;
  int clears = 0;
  Rgb background = 0;
};

// The preview panel's box and labels; a label never set reads "unset".
class RecordingPreview : public PreviewView {
 public:
  Canvas& PicPreview() override { return canvas; }
  void SetFramesText(const std::string& text) override { frames = text; }
  void SetPointsText(const std::string& text) override { points = text; }
  void SetCaption(const std::string& text) override { caption = text; }
  RecordingCanvas canvas;
  std::string frames = "unset", points = "unset", caption = "unset";
};

// Records message boxes and answers them with the queued answers (Ok / Yes / Cancel when none
// left).
class RecordingMessages : public Messages {
 public:
  struct Shown {
    std::string text, title;
    MessageIcon icon;
    MessageButtons buttons;
  };
  MessageAnswer Show(const std::string& text, const std::string& title, MessageIcon icon,
                     MessageButtons buttons) override {
    shown.push_back({text, title, icon, buttons});
    if (!answers.empty()) {
      const MessageAnswer a = answers.front();
      answers.erase(answers.begin());
      return a;
    }
    switch (buttons) {
      case MessageButtons::YesNo:
        return MessageAnswer::Yes;
      case MessageButtons::SaveDiscardCancel:
        return MessageAnswer::Cancel;
      case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
  }
  std::vector<Shown> shown;
  std::vector<MessageAnswer> answers;
};

// An event pump that counts its calls and runs scripted actions at given call numbers.
// WaitForEvents runs `onWait` (a stand-in for the timer tick) when one is set.
class ScriptedEventPump : public EventPump {
 public:
  void DoEvents() override {
    if (onEvents) onEvents();
    Step();
  }
  void WaitForEvents() override {
    ++waits;
    if (onWait) onWait();
    Step();
  }
  // Runs `action` on the `call`-th call (1-based) of DoEvents or WaitForEvents.
  void At(int call, std::function<void()> action) { actions[call] = std::move(action); }

  int calls = 0;
  int waits = 0;
  std::function<void()> onWait;
  std::function<void()> onEvents;  // on every DoEvents, before its call's action
  std::map<int, std::function<void()>> actions;

 private:
  void Step() {
    ++calls;
    auto it = actions.find(calls);
    if (it != actions.end()) it->second();
  }
};

}  // namespace vmb::test
