#include "show/track/ui/QtAudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QEventLoop>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <future>
#include <vector>

#include "base/Text.h"
#include "show/track/ui/AudioSinkModule.h"

namespace vmb {
namespace {

constexpr char kNoAudioDevice[] = VMB_TEXT("there is no audio device");
// What the device holds ahead of what it plays: enough to ride out a busy moment of the
// feeding thread, little enough that stopping is heard at once. The latency a sound server
// reports wanders with it (on PulseAudio's null sink by some 30 ms at 100 ms, 85 ms at 200 ms),
// and the played position with that.
constexpr int kBufferMs = 100;
// How often the feeding thread reads the played position for the show's thread.
constexpr int kSampleMs = 2;

// What the feeding thread tells the show's thread.
struct Progress {
  std::atomic<std::int64_t> playedUs{0};      // the sink's processed time, as last read
  std::atomic<std::int64_t> handedFrames{0};  // frames handed to the sink
  std::atomic<bool> sourceEnded{false};       // the source gave its last frame
  std::atomic<bool> sinkFailed{false};        // the device stopped playing by itself
};

// The source's samples as the bytes the sink pulls, decoded as it asks for them, so that only
// the device's buffer of the track is held in memory.
class DecodingDevice : public QIODevice {
 public:
  DecodingDevice(AudioSource& source, Progress& progress) : source_(source), progress_(progress) {}
  bool isSequential() const override { return true; }
  // Asked from the sound server's thread too.
  bool atEnd() const override { return progress_.sourceEnded.load(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const std::size_t channels = std::size_t(source_.Info().channels);
    const std::size_t frameBytes = channels * sizeof(float);
    const std::size_t frames = std::size_t(maxSize) / frameBytes;
    if (atEnd() || frames == 0) return 0;
    samples_.resize(frames * channels);
    const Result<std::size_t> read = source_.Read(samples_);
    // A track that can no longer be decoded ends there.
    if (!read || read.value() == 0) {
      progress_.sourceEnded = true;
      return 0;
    }
    std::memcpy(data, samples_.data(), read.value() * frameBytes);
    progress_.handedFrames += std::int64_t(read.value());
    return qint64(read.value() * frameBytes);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  AudioSource& source_;
  Progress& progress_;
  std::vector<float> samples_;
};

// Plays the source on the device from the thread it runs on, until that thread is asked to
// quit: the sink pulls from the decoding device at its own pace there, so that a show's thread
// that is busy waiting or blocked never starves it.
void Feed(const QAudioDevice& device, std::unique_ptr<AudioSource> source, Progress& progress,
          std::promise<Status>& started) {
  QAudioFormat format;
  format.setSampleRate(source->Info().sampleRate);
  format.setChannelCount(source->Info().channels);
  format.setSampleFormat(QAudioFormat::Float);
  if (!device.isFormatSupported(format)) {
    started.set_value(Failure{"the audio device cannot play " +
                              std::to_string(source->Info().channels) + " channels at " +
                              std::to_string(source->Info().sampleRate) + " Hz"});
    return;
  }
  DecodingDevice decoding(*source, progress);
  decoding.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  QAudioSink sink(device, format);
  sink.setBufferSize(format.bytesForDuration(qint64(kBufferMs) * 1000));
  sink.start(&decoding);
  if (sink.state() == QAudio::StoppedState) {
    started.set_value(Failure{"the audio device cannot be opened (error " +
                              std::to_string(int(sink.error())) + ")"});
    return;
  }
  QObject::connect(&sink, &QAudioSink::stateChanged, [&progress](QAudio::State state) {
    if (state == QAudio::StoppedState) progress.sinkFailed = true;
  });
  // The position is read here, on the sink's own thread: QAudioSink is not to be asked from
  // another. Debian's Qt 6.4 gives for processedUSecs what the sound server has played (its
  // read position less the device's latency), not what was written to it.
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  QObject::connect(&sampler, &QTimer::timeout, [&progress, &sink] {
    progress.playedUs = std::max(progress.playedUs.load(), std::int64_t(sink.processedUSecs()));
  });
  sampler.start(kSampleMs);
  started.set_value({});
  QEventLoop loop;
  loop.exec();
  sampler.stop();
  QObject::disconnect(&sink, nullptr, nullptr, nullptr);
  sink.stop();
}

class QtAudioSink final : public AudioSink {
 public:
  explicit QtAudioSink(QAudioDevice device) : device_(std::move(device)) {}
  ~QtAudioSink() override { Stop(); }
  QtAudioSink(const QtAudioSink&) = delete;
  QtAudioSink& operator=(const QtAudioSink&) = delete;

  Status Play(std::unique_ptr<AudioSource> source) override {
    Stop();
    progress_ = std::make_unique<Progress>();
    sampleRate_ = source->Info().sampleRate;
    // The promise lives with the thread, so that it is not gone while the thread still keeps it.
    std::promise<Status> started;
    std::future<Status> answer = started.get_future();
    thread_.reset(
        QThread::create([this, started = std::move(started), source = std::move(source)]() mutable {
          Feed(device_, std::move(source), *progress_, started);
        }));
    thread_->start(QThread::TimeCriticalPriority);
    Status playing = answer.get();
    if (!playing) Stop();
    return playing;
  }

  double PlayedSeconds() override {
    return progress_ ? double(progress_->playedUs.load()) / 1e6 : 0;
  }

  // Played to its end: the sink's position has reached the last frame handed to it (its
  // processed time never passes what it was given).
  bool Finished() override {
    if (!progress_) return true;
    if (progress_->sinkFailed) return true;
    if (!progress_->sourceEnded) return false;
    const double handed = double(progress_->handedFrames.load()) / sampleRate_;
    return PlayedSeconds() >= handed - 0.001;
  }

  void Stop() override {
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
    thread_.reset();
  }

 private:
  QAudioDevice device_;
  std::unique_ptr<Progress> progress_;
  int sampleRate_ = 1;
  std::unique_ptr<QThread> thread_;
};

}  // namespace

Result<std::unique_ptr<AudioSink>> MakeQtAudioSink() {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return Failure{kNoAudioDevice};
  return std::unique_ptr<AudioSink>(std::make_unique<QtAudioSink>(device));
}

}  // namespace vmb

// What the module gives the programs that load it (AudioSinkModule.h).
extern "C" __attribute__((visibility("default"))) const char vmb_audio_module_version[] =
    VMB_VERSION;
extern "C" __attribute__((visibility("default"))) void vmb_make_audio_sink(
    vmb::Result<std::unique_ptr<vmb::AudioSink>>* made) {
  *made = vmb::MakeQtAudioSink();
}
