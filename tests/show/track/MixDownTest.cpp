/*
 * Checks ReadMono, which takes interleaved audio from a source, averages the channels of each
 * frame and hands the mono samples on in stretches. The tests feed it sources held in memory and
 * join the stretches again, so that the result can be compared as one run however it was cut up. A
 * progress callback that returns false ends the reading with a Notice, a decoding failure with an
 * Error.
 */
#include "show/track/MixDown.h"

#include <gtest/gtest.h>

#include "support/FakeAudio.h"
#include "support/Fakes.h"

namespace vmb {
namespace {

using test::MemoryAudioSource;

constexpr const char* kStopped = "stopped";

// Every stretch ReadMono hands out, one after another, checking that each begins where the one
// before it ended.
struct Stretches {
  std::vector<float> samples;
  int count = 0;
  MonoStretch Take() {
    // The callback keeps a pointer to this object, so the Stretches must outlive the ReadMono
    // call. A temporary, as in Stretches().Take(), lives to the end of the full expression, which
    // is long enough.
    return [this](std::span<const float> stretch, std::int64_t first) {
      EXPECT_EQ(first, std::int64_t(samples.size()));
      samples.insert(samples.end(), stretch.begin(), stretch.end());
      ++count;
    };
  }
};

TEST(MonoReading, MixesEachFrameDownToTheMeanOfItsChannels) {
  struct Case {
    int channels;
    std::vector<float> interleaved;
    std::vector<float> mono;
  };
  // The first stereo frame gives (0.5 + 0.25) / 2 = 0.375, the first of three channels (0.3 + 0.6
  // - 0.3) / 3 = 0.2. The count returned is of frames: six stereo samples are 3.
  for (const Case& c : {Case{1, {0.5f, -0.25f, 1.0f}, {0.5f, -0.25f, 1.0f}},
                        Case{2, {0.5f, 0.25f, -0.5f, 0.0f, 1.0f, -0.5f}, {0.375f, -0.25f, 0.25f}},
                        Case{3, {0.3f, 0.6f, -0.3f, 1.0f, 1.0f, 1.0f}, {0.2f, 1.0f}}}) {
    SCOPED_TRACE(c.channels);
    MemoryAudioSource source(8000, c.channels, c.interleaved);
    Stretches read;
    const Result<std::int64_t> frames = ReadMono(source, nullptr, kStopped, read.Take());
    ASSERT_TRUE(frames) << frames.message();
    EXPECT_EQ(*frames, std::int64_t(c.mono.size()));
    ASSERT_EQ(read.samples.size(), c.mono.size());
    for (std::size_t i = 0; i < c.mono.size(); ++i) EXPECT_FLOAT_EQ(read.samples[i], c.mono[i]);
  }
}

TEST(MonoReading, GoesOnAcrossTheDecodersReadsReportingHowFarItIs) {
  std::vector<float> ramp(100000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  MemoryAudioSource source(44100, 1, ramp);
  source.chunk = 7000;
  Stretches read;
  std::vector<std::int64_t> reported;
  const Result<std::int64_t> frames = ReadMono(
      source,
      [&](std::int64_t done, std::int64_t total) {
        EXPECT_EQ(total, 100000);
        reported.push_back(done);
        return true;
      },
      kStopped, read.Take());
  ASSERT_TRUE(frames) << frames.message();
  EXPECT_EQ(*frames, 100000);
  EXPECT_EQ(read.samples, ramp);
  EXPECT_EQ(read.count, 15);  // 14 reads of 7000 frames and the 2000 left
  ASSERT_EQ(reported.size(), 15u);
  // Progress is told after a read has been counted, so the first report is 7000 and not 0.
  EXPECT_EQ(reported.front(), 7000);
  EXPECT_EQ(reported.back(), 100000);
}

TEST(MonoReading, TellsAStopADecodingErrorAndASourceItCannotRead) {
  MemoryAudioSource source(44100, 1, std::vector<float>(100000, 0.1f));
  Stretches read;
  const Result<std::int64_t> stopped = ReadMono(
      source, [](std::int64_t, std::int64_t) { return false; }, kStopped, read.Take());
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.failure().kind, Failure::Kind::Notice);
  EXPECT_EQ(stopped.message(), kStopped);
  // One stretch is handed on although the first report already asks to stop, so a receiver can
  // hold samples from a reading that fails.
  EXPECT_EQ(read.count, 1);

  MemoryAudioSource damaged(44100, 2, std::vector<float>(100000, 0.1f));
  damaged.failAfter = 20000;
  const Result<std::int64_t> failed = ReadMono(damaged, nullptr, kStopped, Stretches().Take());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.failure().kind, Failure::Kind::Error);
  EXPECT_EQ(failed.message(), "damaged in the middle");

  // Each pair spoils one value and leaves the other usable, so both checks are needed to refuse
  // the two.
  for (const auto& [rate, channels] : {std::pair{44100, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(channels);
    MemoryAudioSource unreadable(rate, channels, {});
    EXPECT_EQ(test::MessageOf(ReadMono(unreadable, nullptr, kStopped, Stretches().Take())),
              "The audio file gives no channels or no sample rate.");
  }
}

}  // namespace
}  // namespace vmb
