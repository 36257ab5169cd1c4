#pragma once

#include <QTimer>
#include <functional>

namespace vmb::test {

// Runs `step` at every pass of the event loop, so also at every place where a running loop lets
// window events run, until it returns true. A step that opens a loop of its own is not entered
// again from inside it.
class EachPass {
 public:
  explicit EachPass(std::function<bool()> step) : step_(std::move(step)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (inside_) return;
      inside_ = true;
      if (step_()) timer_.stop();
      inside_ = false;
    });
    timer_.start();
  }
  bool Done() const { return !timer_.isActive(); }

 private:
  std::function<bool()> step_;
  QTimer timer_;
  bool inside_ = false;
};

}  // namespace vmb::test
