// The real audio sink, loaded from its module as the programs load it, on the sound server that
// PULSE_SERVER names (scripts/with-null-sink starts one with a null sink for this test).
#include <gtest/gtest.h>

#include <dirent.h>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <thread>

#include "base/Clock.h"
#include "show/track/ui/AudioSinkModule.h"

namespace vmb::test {
namespace {

// Silence of `frames` frames, whose Read takes `readMs` and fails once `failAt` frames are read.
class TestSource : public AudioSource {
 public:
  TestSource(std::int64_t frames, std::int64_t failAt = -1, int readMs = 0)
      : failAt_(failAt), readMs_(readMs) {
    info_ = {48000, 2, frames, "test"};
  }
  const AudioInfo& Info() const override { return info_; }
  Result<std::size_t> Read(std::span<float> out) override {
    if (readMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(readMs_));
    if (failAt_ >= 0 && at_ >= failAt_) return Failure{"Cannot decode test: damaged"};
    const std::int64_t frames =
        std::min<std::int64_t>(std::int64_t(out.size() / 2), info_.frames - at_);
    std::fill(out.begin(), out.begin() + frames * 2, 0.0f);
    at_ += frames;
    return std::size_t(frames);
  }

 private:
  AudioInfo info_;
  std::int64_t failAt_;
  int readMs_;
  std::int64_t at_ = 0;
};

std::unique_ptr<AudioSink> MakeSink() {
  Result<std::unique_ptr<AudioSink>> sink = ModuleAudioSinks(AudioModuleFolders(
      QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()))();
  EXPECT_TRUE(sink) << sink.message();
  return sink ? std::move(sink.value()) : nullptr;
}

// Whether `sink` comes to the end of its track before `seconds` (far more than it needs) pass.
bool FinishesWithin(AudioSink& sink, double seconds) {
  const double until = SteadySeconds() + seconds;
  while (!sink.Finished() && SteadySeconds() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return sink.Finished();
}

int ThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

// A module left from another version of the program is not asked for a sink: it would make one
// of another layout than this program's.
TEST(AudioModule, OfAnotherVersionIsWhyThereIsNoSink) {
  const Result<std::unique_ptr<AudioSink>> sink = ModuleAudioSinks({VMB_OTHER_AUDIO_MODULE_DIR})();
  ASSERT_FALSE(sink);
  EXPECT_EQ(sink.message(),
            "the audio module cannot be loaded: " VMB_OTHER_AUDIO_MODULE_DIR
            "/libvmb-audio.so is of version 0.0, not of this program's " VMB_VERSION);
}

TEST(QtAudioSink, ATrackThatCannotBeDecodedFurtherEndsWhereItStopped) {
  const std::unique_ptr<AudioSink> sink = MakeSink();
  ASSERT_TRUE(sink);
  ASSERT_TRUE(sink->Play(std::make_unique<TestSource>(48000 * 60, 24000)));
  EXPECT_TRUE(FinishesWithin(*sink, 20));
  EXPECT_LE(sink->PlayedSeconds(), 0.5 + 0.001);
}

TEST(QtAudioSink, GoesWhileItsDeviceStartsOrAReadIsUnderWay) {
  for (const int readMs : {0, 40}) {
    for (int i = 0; i < 5; ++i) {
      std::unique_ptr<AudioSink> sink = MakeSink();
      ASSERT_TRUE(sink);
      ASSERT_TRUE(sink->Play(std::make_unique<TestSource>(48000 * 60, -1, readMs)));
      if (i % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(30 * i));
      sink.reset();
    }
  }
}

TEST(QtAudioSink, PlayedAndStoppedPassAfterPassLeavesNoThreadBehind) {
  const std::unique_ptr<AudioSink> sink = MakeSink();
  ASSERT_TRUE(sink);
  ASSERT_TRUE(sink->Play(std::make_unique<TestSource>(4800)));
  sink->Stop();
  const int threads = ThreadCount();
  for (int pass = 0; pass < 10; ++pass) {
    ASSERT_TRUE(sink->Play(std::make_unique<TestSource>(4800)));
    EXPECT_TRUE(FinishesWithin(*sink, 20));
    sink->Stop();
    sink->Stop();
    std::unique_ptr<AudioSink> another = MakeSink();
    ASSERT_TRUE(another);
    ASSERT_TRUE(another->Play(std::make_unique<TestSource>(48000)));
  }
  // Qt and the sound server's library keep a worker thread or two of their own now and then; a
  // sink that left its thread would leave ten.
  EXPECT_LE(ThreadCount(), threads + 2);
}

}  // namespace
}  // namespace vmb::test

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
