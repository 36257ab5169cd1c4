/*
 * Checks the clock a show runs by, which follows the played position of the audio device and goes
 * over to the system clock when the track ends, is let go, gets stuck or cannot be heard.
 * TrackClockStart gives a function that is called once for each pass, starts the track and returns
 * that pass's clock. The tests set the device's position and the system time by hand and read
 * Seconds(), which must go on from where it stood when the clocks change over.
 */
#include "show/track/TrackClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeAudio.h"
#include "support/FakeAudioSink.h"

namespace vmb {
namespace {

using test::FakeAudioDevice;
using test::IndexedAudio;
using test::MemoryAudioDecoder;

constexpr char kAudio[] = "/music/track.wav";

// A track, its audio, a fake device and a clock the test turns, with the notes told.
struct Player {
  // Four seconds at 44,100 Hz, so a played position of 4.0 is the track's end and an offset of
  // 60,000 ms lies far past it.
  Player() { decoder.files[kAudio] = IndexedAudio(44100 * 4); }
  TrackPlayer Made() {
    // The callbacks point back into this Player, so it must outlive the clocks made from it. The
    // tests declare it first, and it is therefore destroyed last.
    return {decoder, device.Maker(), [this](const std::string& text) { notes.push_back(text); },
            [this] { return now; }};
  }
  MemoryAudioDecoder decoder;
  FakeAudioDevice device;
  std::vector<std::string> notes;
  // Starting away from 0 shows up a clock that gives the system time itself and not the time
  // elapsed.
  double now = 100;
};

TEST(TrackClock, PlaysTheTrackFromItsOffsetByItsPlayedPositionAndStopsItWhenLetGo) {
  Player player;
  const ShowClockStart start = TrackClockStart(MusicTrack{kAudio, 1500}, player.Made());
  std::unique_ptr<ShowClock> clock = start();
  EXPECT_TRUE(player.device.playing);
  EXPECT_EQ(player.device.firstSamples, std::vector<double>{66150});  // 1.5 s at 44,100 Hz
  player.device.played = 0.25;
  player.now += 3;  // the system clock is not what the show goes by
  EXPECT_DOUBLE_EQ(clock->Seconds(), 0.25);
  player.device.played = 0.2;  // a device that reports less than before does not turn it back
  EXPECT_DOUBLE_EQ(clock->Seconds(), 0.25);
  clock.reset();
  EXPECT_FALSE(player.device.playing);
  EXPECT_EQ(player.device.stops, 1);
  EXPECT_TRUE(player.notes.empty());
}

TEST(TrackClock, GoesOnOnTheSystemClockFromTheEndOfATrackShorterThanTheShow) {
  Player player;
  const std::unique_ptr<ShowClock> clock = TrackClockStart(MusicTrack{kAudio, 0}, player.Made())();
  player.device.played = 4.0;
  player.device.finished = true;
  // This reading sees the end at system time 100 and changes over there with 4.0 s played. Later
  // readings add the system time since: 4.0 + 0.5 = 4.5, then 4.0 + 1.5 = 5.5.
  EXPECT_DOUBLE_EQ(clock->Seconds(), 4.0);
  player.now += 0.5;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 4.5);
  player.device.played = 0;  // what the device says after the end no longer counts
  player.now += 1;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 5.5);
}

TEST(TrackClock, LettingTheTrackGoStopsItAndTheClockGoesOnOnTheSystemClockFromWhereItStood) {
  Player player;
  const std::unique_ptr<ShowClock> clock = TrackClockStart(MusicTrack{kAudio, 0}, player.Made())();
  player.device.played = 1.25;
  clock->LetTrackGo();
  EXPECT_FALSE(player.device.playing);
  // No earlier reading had seen 1.25, so letting go must not fall back to the last value given
  // out, which would be 0 here.
  EXPECT_DOUBLE_EQ(clock->Seconds(), 1.25);
  player.now += 2;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 3.25);
  EXPECT_TRUE(player.notes.empty());
}

TEST(TrackClock, ADeviceThatStopsPlayingWithoutSayingSoIsLeftForTheSystemClockWithANote) {
  Player player;
  const std::unique_ptr<ShowClock> clock = TrackClockStart(MusicTrack{kAudio, 0}, player.Made())();
  // A slow start is waited for.
  player.now += TrackShowClock::kStuckSeconds - 0.5;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 0);
  player.device.played = 1.0;
  // The position has moved, so the wait for a stuck device begins anew at this reading.
  EXPECT_DOUBLE_EQ(clock->Seconds(), 1.0);
  // Then the played position stands still, the track not at its end.
  player.now += TrackShowClock::kStuckSeconds - 0.5;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 1.0);
  EXPECT_TRUE(player.notes.empty());
  // The position has now stood still for exactly kStuckSeconds, and reaching the limit is enough.
  // The time spent waiting is not made up: the clock goes on from 1.0, so 2 s later it gives 3.0.
  player.now += 0.5;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 1.0);
  ASSERT_EQ(player.notes.size(), 1u);
  EXPECT_EQ(player.notes[0], TrackNotHeardNote(kDeviceStuck));
  player.now += 2;
  player.device.played = 1.5;  // what the device says once left no longer counts
  EXPECT_DOUBLE_EQ(clock->Seconds(), 3.0);
  EXPECT_EQ(player.notes.size(), 1u);
}

TEST(TrackClock, AnOffsetPastTheTrackPlaysNothingAndTheClockRunsFromTheStart) {
  Player player;
  const std::unique_ptr<ShowClock> clock =
      TrackClockStart(MusicTrack{kAudio, 60'000}, player.Made())();
  EXPECT_EQ(player.device.firstSamples, std::vector<double>{-1});  // nothing left to read
  player.device.finished = true;
  player.now += 2;
  // The 2 s before this first reading do not count, because the change to the system clock happens
  // at the reading that finds the track finished.
  EXPECT_DOUBLE_EQ(clock->Seconds(), 0);
  player.now += 1;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 1);
}

TEST(TrackClock, ATrackThatIsNotHeardRunsOnTheSystemClockWithOneNoteForAllPasses) {
  struct Case {
    const char* name;
    void (*arrange)(Player&);
    std::string why;
  };
  for (const Case& c : {
           Case{"no device", [](Player& p) { p.device.present = false; },
                "there is no audio device"},
           Case{"a device that refuses", [](Player& p) { p.device.refusal = "it is busy"; },
                "it is busy"},
           Case{"audio gone", [](Player& p) { p.decoder.files.clear(); },
                "Cannot decode /music/track.wav: no such audio"},
       }) {
    SCOPED_TRACE(c.name);
    Player player;
    c.arrange(player);
    const ShowClockStart start = TrackClockStart(MusicTrack{kAudio, 0}, player.Made());
    // Both passes come from one start function, which has to remember that the note was told. Each
    // pass still counts from 0: the second begins at system time 101.5 and reads 1.5 at 103.
    for (int pass = 1; pass <= 2; ++pass) {
      const std::unique_ptr<ShowClock> clock = start();
      player.now += 1.5;
      EXPECT_DOUBLE_EQ(clock->Seconds(), 1.5);
    }
    EXPECT_FALSE(player.device.playing);
    EXPECT_EQ(player.notes, std::vector<std::string>{"The music track is not heard: " + c.why +
                                                     "\nThe show runs on the system clock."});
  }
}

TEST(TrackClock, SoundTurnedOffMakesNoSinkAndSaysSo) {
  Player player;
  TrackPlayer off = player.Made();
  // Only the maker of sinks is replaced and the device stays present, so a count of 0 shows that
  // the device was not even asked.
  off.makeSink = NoAudioSinks(kAudioTurnedOff);
  const std::unique_ptr<ShowClock> clock = TrackClockStart(MusicTrack{kAudio, 0}, off)();
  EXPECT_EQ(player.device.sinksMade, 0);
  ASSERT_EQ(player.notes.size(), 1u);
  EXPECT_NE(player.notes[0].find("audio is turned off (--audio none)"), std::string::npos);
}

TEST(TrackClock, AShowWithoutATrackRunsOnTheSystemClockWithoutANote) {
  Player player;
  // Having no track is a choice and not a failure, so there is nothing to tell the user.
  const std::unique_ptr<ShowClock> clock = TrackClockStart(std::nullopt, player.Made())();
  player.now += 2;
  EXPECT_DOUBLE_EQ(clock->Seconds(), 2);
  EXPECT_EQ(player.device.sinksMade, 0);
  EXPECT_TRUE(player.notes.empty());
}

TEST(TrackClock, TheClockPlayingNowIsSeenWhileItLives) {
  Player player;
  ShowClock* playing = nullptr;
  const ShowClockStart start =
      ClockStartSeenAt(TrackClockStart(MusicTrack{kAudio, 0}, player.Made()), playing);
  std::unique_ptr<ShowClock> first = start();
  ASSERT_EQ(playing, first.get());
  player.device.played = 0.5;
  EXPECT_DOUBLE_EQ(playing->Seconds(), 0.5);
  // The next pass's clock is made before the last one goes.
  std::unique_ptr<ShowClock> second = start();
  // A clock that goes may clear the pointer only while it still points to that clock. Clearing it
  // regardless would leave it null while the second one plays.
  first.reset();
  EXPECT_EQ(playing, second.get());
  second.reset();
  EXPECT_EQ(playing, nullptr);
}

}  // namespace
}  // namespace vmb
