#pragma once

namespace vmb {

// Lets pending window events run from inside a long loop.
class EventPump {
 public:
  virtual ~EventPump() = default;
  // Runs the events that are pending now and returns.
  virtual void DoEvents() = 0;
  // Blocks until at least one event arrives and runs it (used to wait for a timer tick).
  virtual void WaitForEvents() = 0;
};

// For work that runs without a window (the command-line tool, benchmarks).
class NullEventPump : public EventPump {
 public:
  void DoEvents() override {}
  void WaitForEvents() override {}
};

}  // namespace vmb
