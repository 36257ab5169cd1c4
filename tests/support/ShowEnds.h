#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "output/OutputEngine.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace vmb::test {

// The ways a show comes to its end, after each of which the laser must be left dark.
enum class ShowEnd {
  RanOut,   // the show was played to its end
  Stopped,  // a stop was asked for
  Failed,   // the laser failed under it
};

inline const char* NameOf(ShowEnd end) {
  switch (end) {
    case ShowEnd::RanOut:
      return "the show ran out";
    case ShowEnd::Stopped:
      return "a stop";
    case ShowEnd::Failed:
      return "a failure";
  }
  return "";
}

// An output that runs `afterFirstFrame` once its first frame has been shown.
class FirstFrameHook : public FrameOutput {
 public:
  FirstFrameHook(FrameOutput& output, std::function<void()> afterFirstFrame)
      : output_(output), after_(std::move(afterFirstFrame)) {}
  std::string Name() const override { return output_.Name(); }
  Status Begin() override { return output_.Begin(); }
  MonotonicSeconds Clock() const override { return output_.Clock(); }
  void BeginPass(ShowClock& clock) override { output_.BeginPass(clock); }
  void EndPass() override { output_.EndPass(); }
  void BeginItem(std::int32_t pointRate) override { output_.BeginItem(pointRate); }
  Status Play(const OutputFrame& frame, OutputPacing& pacing) override {
    const Status played = output_.Play(frame, pacing);
    if (after_) std::exchange(after_, {})();
    return played;
  }
  std::vector<std::string> TakeNotes() override { return output_.TakeNotes(); }
  double PointsPerSecond(const OutputFrame& frame) const override {
    return output_.PointsPerSecond(frame);
  }
  bool PumpsBetweenFrames() const override { return output_.PumpsBetweenFrames(); }
  void Rest() override { output_.Rest(); }
  void End() override { output_.End(); }

 private:
  FrameOutput& output_;
  std::function<void()> after_;
};

// Plays a show of one item to `output` through the walk of the show, three frames of 49 lit
// points at 10,000 points a second, each held for about 1.25 s (long enough for a laser that falls
// silent to be found out), and ends it as `end` says once the first frame has been shown: `fail`
// makes the laser fail under the show. Gives back what the walk gave.
inline Status PlayShowToItsEnd(ShowEnd end, FrameOutput& output,
                               const std::function<void()>& fail) {
  TempDir dir;
  const IldaBuilder file = IldaBuilder().FrameOf(1, 49).FrameOf(1, 49, 2).FrameOf(1, 49, 3).End();
  ShowState show;
  AddShowItem(show, {10, 255, 1, 3, 1, 0, 0, file.WriteTo(dir / "show.ild")});
  OutputState state;
  QuietOutputView view;
  ScriptedEventPump pump;
  FirstFrameHook hooked(output, [&] {
    if (end == ShowEnd::Stopped) state.OutputStop = -1;
    if (end == ShowEnd::Failed) fail();
  });
  return OutputShowTo({show, nullptr, state, view, pump}, hooked);
}

}  // namespace vmb::test
