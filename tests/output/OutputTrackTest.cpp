/*
 * Plays a small show with a music track through the real output code, using a fake audio device,
 * and checks when the track starts, where it starts and when it stops. A TrackShow holds the show,
 * the decoder and the device; its Play makes a clock start from the track and hands it to
 * OutputShowTo. The output notes the device state at each frame and at the end, while the view
 * decides after how many passes the loop ends. The tests then read those records back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "output/OutputEngine.h"
#include "show/track/TrackClock.h"
#include "support/FakeAudio.h"
#include "support/FakeAudioSink.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"
#include "support/OutputFakes.h"

namespace vmb {
namespace {

using test::FakeAudioDevice;
using test::IldaBuilder;
using test::IndexedAudio;
using test::MemoryAudioDecoder;
using test::TempDir;

constexpr char kAudio[] = "/music/track.wav";

// An output that notes at each frame whether the track plays.
class TrackWatchingOutput : public FrameOutput {
 public:
  // Keeps a reference, so the device must outlive this output; the tests declare the TrackShow
  // first.
  explicit TrackWatchingOutput(const FakeAudioDevice& device) : device_(device) {}
  std::string Name() const override { return "watching"; }
  Status Begin() override { return {}; }
  Status Play(const OutputFrame&, OutputPacing&) override {
    playingAtFrames.push_back(device_.playing);
    // Runs after the state is noted, so a stop set here cannot change what this frame recorded.
    if (afterFrame) afterFrame();
    return {};
  }
  void Rest() override {}
  void End() override { playingAtEnd = device_.playing; }

  std::vector<bool> playingAtFrames;
  // Starts true so that a run which never calls End fails the check that the track was silent by
  // then.
  bool playingAtEnd = true;
  std::function<void()> afterFrame;

 private:
  const FakeAudioDevice& device_;
};

// "Loop output" ticked for the first `passes` passes.
class PassesView : public test::QuietOutputView {
 public:
  explicit PassesView(int passes) : passes_(passes) {}
  void SetItem(int pass, int, int) override { started_ = pass; }
  // With passes_ 2, pass 1 gives 1 < 2 and the show loops; pass 2 gives 2 < 2, so it ends there.
  bool LoopTicked() const override { return started_ < passes_; }
  void Note(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> notes;

 private:
  int passes_;
  int started_ = 0;
};

struct TrackShow {
  TrackShow() {
    const IldaBuilder file = IldaBuilder().FrameOf(1, 10).FrameOf(1, 10, 2).End();
    AddShowItem(show, {10, 1, 1, 2, 1, 0, 0, file.WriteTo(dir / "show.ild")});
    // The path must equal the decoder's key below, or the track would not be found.
    show.Track = MusicTrack{kAudio, 2000};
    decoder.files[kAudio] = IndexedAudio(44100 * 5);
  }
  // Plays the show to `output` as PLAY does, with the track heard on the fake device.
  void Play(FrameOutput& output, OutputView& view, OutputState& state, EventPump& pump) {
    // The note callback holds the view by reference, which is fine because the start is used up
    // within this call.
    const ShowClockStart start = TrackClockStart(
        show.Track, {decoder, device.Maker(), [&view](const std::string& t) { view.Note(t); }});
    (void)OutputShowTo({show, nullptr, state, view, pump, start}, output);
  }
  TempDir dir;
  ShowState show;
  MemoryAudioDecoder decoder;
  FakeAudioDevice device;
};

TEST(OutputTrack, EachPassPlaysTheTrackFromItsOffsetAndTheEndOfTheShowStopsIt) {
  for (const int passes : {1, 2}) {
    SCOPED_TRACE(passes);
    TrackShow played;
    TrackWatchingOutput output(played.device);
    PassesView view(passes);
    OutputState state;
    test::ScriptedEventPump pump;
    played.Play(output, view, state, pump);
    // Offset 2000 in milliseconds at 44100 samples a second is sample 88200, expected once for
    // each pass.
    EXPECT_EQ(played.device.firstSamples, std::vector<double>(std::size_t(passes), 88200));
    // The file has two frames, so one pass gives two entries and two passes give four.
    EXPECT_EQ(output.playingAtFrames, std::vector<bool>(std::size_t(2 * passes), true));
    EXPECT_FALSE(output.playingAtEnd);
    EXPECT_EQ(played.device.stops, passes);
    EXPECT_TRUE(view.notes.empty());
  }
}

TEST(OutputTrack, StopEndsTheTrackWithTheShow) {
  TrackShow played;
  TrackWatchingOutput output(played.device);
  PassesView view(1);
  OutputState state;
  test::ScriptedEventPump pump;
  // Sets the stop after the first frame, so the second frame of the pass must not be played.
  output.afterFrame = [&state] { state.OutputStop = -1; };
  played.Play(output, view, state, pump);
  EXPECT_EQ(output.playingAtFrames, std::vector<bool>{true});
  EXPECT_EQ(played.device.firstSamples.size(), 1u);
  EXPECT_FALSE(played.device.playing);
  EXPECT_EQ(played.device.stops, 1);
}

TEST(OutputTrack, WithoutAnAudioDeviceTheShowPlaysOnWithOneNote) {
  TrackShow played;
  played.device.present = false;
  TrackWatchingOutput output(played.device);
  PassesView view(2);
  OutputState state;
  test::ScriptedEventPump pump;
  played.Play(output, view, state, pump);
  // Two passes of two frames all arrive, and the note below still comes once, not once per pass.
  EXPECT_EQ(output.playingAtFrames.size(), 4u);
  ASSERT_EQ(view.notes.size(), 1u);
  EXPECT_EQ(view.notes[0],
            "The music track is not heard: there is no audio device\n"
            "The show runs on the system clock.");
}

}  // namespace
}  // namespace vmb
