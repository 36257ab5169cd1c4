/*
 * Checks how DecodeTrack turns a track's samples into its waveform, and how SndfileDecoder opens,
 * reads and skips within audio files. The Waveform tests feed DecodeTrack from a
 * MemoryAudioSource, so the expected peaks can be worked out by hand. The AudioDecoding tests go
 * through the disk: they write files into a temporary folder and open them with SndfileDecoder,
 * and the tones then go on to DecodeTrack. The expected bucket sizes rest on 200 buckets a second,
 * so a bucket's frames follow from the sample rate.
 */
#include "show/track/Waveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "show/track/sndfile/SndfileDecoder.h"
#include "support/AudioFiles.h"
#include "support/FakeAudio.h"
#include "support/Fakes.h"
#include "support/IldaBuilder.h"

namespace vmb {
namespace {

using test::AudioFormat;
using test::MemoryAudioSource;
using test::MessageOf;

// A stretch of `frames` frames of `value` on the left channel and `right` on the right.
void AppendStereo(std::vector<float>& samples, std::size_t frames, float left, float right) {
  for (std::size_t i = 0; i < frames; ++i) samples.insert(samples.end(), {left, right});
}

TEST(Waveform, MixesTheChannelsDownAndKeepsEachBucketsLowestAndHighestSample) {
  // 200 buckets a second at 8000 Hz: 40 frames a bucket; two and a half buckets.
  std::vector<float> samples;
  AppendStereo(samples, 10, 0.5f, 0.25f);  // mean 0.375
  AppendStereo(samples, 30, -0.5f, 0.0f);  // mean -0.25
  AppendStereo(samples, 40, 0.0f, 0.0f);   // silence
  AppendStereo(samples, 20, 1.0f, -0.5f);  // mean 0.25, the partial last bucket
  MemoryAudioSource source(8000, 2, samples);
  const Result<DecodedTrack> track = DecodeTrack(source, nullptr);
  ASSERT_TRUE(track) << track.message();
  EXPECT_EQ(track->frames, 100);
  EXPECT_EQ(track->waveform.sampleRate, 8000);
  EXPECT_EQ(track->waveform.framesPerBucket, 40);
  // The first bucket takes the first two stretches, 10 + 30 = 40 frames, hence both their means.
  // The last holds 20 frames only and is not filled up with silence: its low would otherwise be 0,
  // not 0.25.
  EXPECT_EQ(track->waveform.peaks,
            (std::vector<Peak>{{-0.25f, 0.375f}, {0.0f, 0.0f}, {0.25f, 0.25f}}));
}

TEST(Waveform, BucketsGoOnAcrossTheDecodersReads) {
  // More frames than one read takes, in a ramp: each bucket's peaks are its first and last.
  const int rate = 20000;  // 100 frames a bucket
  std::vector<float> ramp(100000);
  // The ramp rises throughout, so a bucket that lost or repeated a frame where two reads meet
  // would show a wrong end value.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / float(ramp.size());
  MemoryAudioSource source(rate, 1, ramp);
  const Result<DecodedTrack> track = DecodeTrack(source, nullptr);
  ASSERT_TRUE(track) << track.message();
  EXPECT_EQ(track->frames, 100000);
  // An assertion, since the loop below indexes up to bucket 999.
  ASSERT_EQ(track->waveform.peaks.size(), 1000u);
  // The step of 37 samples 28 buckets, the first and the last among them (27 * 37 = 999).
  for (std::size_t b = 0; b < 1000; b += 37) {
    SCOPED_TRACE(b);
    // The comparison is exact: a single channel's mean is the sample itself. Bucket 37, for one,
    // must run from ramp[3700] to ramp[3799].
    EXPECT_EQ(track->waveform.peaks[b], (Peak{ramp[b * 100], ramp[b * 100 + 99]}));
  }
  EXPECT_EQ(track->waveform.framesPerBucket, 100);
}

TEST(Waveform, StopsWhenTheProgressSaysSoAndTellsADecodingError) {
  MemoryAudioSource source(44100, 1, std::vector<float>(200000, 0.1f));
  std::vector<std::int64_t> reported;
  const Result<DecodedTrack> stopped =
      DecodeTrack(source, [&](std::int64_t done, std::int64_t total) {
        reported.push_back(done);
        EXPECT_EQ(total, 200000);
        // Counts the call just noted: the first two go on and the third asks for the stop. Finding
        // exactly three reports afterwards shows that decoding asked no more once refused.
        return reported.size() < 3;
      });
  ASSERT_FALSE(stopped);
  // A stop that was asked for comes back as a failure too, but of the kind Notice, which sets it
  // apart from a damaged track.
  EXPECT_EQ(stopped.failure().kind, Failure::Kind::Notice);
  EXPECT_EQ(stopped.message(), kDecodingStoppedMessage);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_LT(reported[0], reported[1]);

  MemoryAudioSource damaged(44100, 1, std::vector<float>(200000, 0.1f));
  damaged.failAfter = 50000;
  // The source's own message must reach the caller unchanged, and no partial waveform is given in
  // its place.
  EXPECT_EQ(MessageOf(DecodeTrack(damaged, nullptr)), "damaged in the middle");
  // Without channels there is no mean to take, so the track must be refused rather than divided by
  // zero.
  MemoryAudioSource noChannels(44100, 0, {});
  EXPECT_FALSE(DecodeTrack(noChannels, nullptr));
}

// One second of a 441 Hz tone at half strength on the left channel and its negation on the
// right: every frame mixes down to silence, while the left channel alone peaks at 0.5.
std::vector<float> OppositeTones(int rate) {
  std::vector<float> samples;
  for (int i = 0; i < rate; ++i) {
    const auto s = float(0.5 * std::sin(2 * std::numbers::pi * 441 * i / rate));
    // Both samples come from the same rounded s, so their sum is exactly 0 before any coding.
    samples.insert(samples.end(), {s, -s});
  }
  return samples;
}

TEST(AudioDecoding, ReadsEachFormatTheTracksComeIn) {
  test::TempDir dir;
  struct Case {
    AudioFormat format;
    const char* name;
    // Opus codes at 8, 12, 16, 24 or 48 kHz and not at 44.1, which is why its case has a rate of
    // its own.
    int rate;
    // Looked for as a part of the source's format text, which may say more than this.
    std::string formatName;
    // Chooses the tolerances: a lossless format must give back the exact frame count and exact
    // silence, a lossy one may be off by a tenth of a second and peak at 0.1.
    bool lossless;
  };
  for (const Case& c : {Case{AudioFormat::Wav, "a.wav", 44100, "WAV", true},
                        Case{AudioFormat::Flac, "a.flac", 44100, "FLAC", true},
                        Case{AudioFormat::Vorbis, "a.ogg", 44100, "Vorbis", false},
                        Case{AudioFormat::Opus, "a.opus", 48000, "Opus", false},
                        Case{AudioFormat::Mp3, "a.mp3", 44100, "MPEG", false}}) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    test::WriteAudio(path, c.format, c.rate, 2, OppositeTones(c.rate));
    SndfileDecoder decoder;
    Result<std::unique_ptr<AudioSource>> source = decoder.Open(path.string());
    ASSERT_TRUE(source) << source.message();
    const AudioInfo info = source.value()->Info();
    EXPECT_EQ(info.sampleRate, c.rate);
    EXPECT_EQ(info.channels, 2);
    EXPECT_NE(info.format.find(c.formatName), std::string::npos) << info.format;
    const Result<DecodedTrack> track = DecodeTrack(*source.value(), nullptr);
    ASSERT_TRUE(track) << track.message();
    // The lossy coders may pad the start and the end by some milliseconds.
    EXPECT_NEAR(double(track->frames), c.rate, c.lossless ? 0 : c.rate * 0.1);
    // The largest swing either way over the whole track. Were one channel dropped instead of mixed
    // in, it would come to about 0.5, beyond both limits.
    float loudest = 0;
    for (const Peak& peak : track->waveform.peaks)
      loudest = std::max({loudest, std::fabs(peak.low), std::fabs(peak.high)});
    // The two channels cancel, exactly where nothing is lost and nearly where it is.
    EXPECT_LE(loudest, c.lossless ? 0.0f : 0.1f);
  }
}

TEST(AudioDecoding, FindsTheToneOfAMonoFileInItsPeaks) {
  test::TempDir dir;
  std::vector<float> tone(8000);
  // A period is 8000 / 400 = 20 frames, so the crests fall right on samples: frame 5 is 0.5 and
  // frame 15 is -0.5.
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 400 * double(i) / 8000));
  test::WriteAudio(dir / "tone.flac", AudioFormat::Flac, 8000, 1, tone);
  SndfileDecoder decoder;
  Result<std::unique_ptr<AudioSource>> source = decoder.Open((dir / "tone.flac").string());
  ASSERT_TRUE(source) << source.message();
  const Result<DecodedTrack> track = DecodeTrack(*source.value(), nullptr);
  ASSERT_TRUE(track) << track.message();
  // 400 Hz in buckets of 40 frames: two periods a bucket, each reaching both crests.
  ASSERT_EQ(track->waveform.peaks.size(), 200u);
  for (const Peak& peak : track->waveform.peaks) {
    // The tolerance leaves room for the 16-bit rounding of the file, a step of about 0.00003.
    EXPECT_NEAR(peak.high, 0.5, 0.001);
    EXPECT_NEAR(peak.low, -0.5, 0.001);
  }
}

TEST(AudioDecoding, SkipsToAFrameOfTheFileAndNoFurtherThanItsEnd) {
  test::TempDir dir;
  // A ramp, each frame's sample telling where it lies.
  std::vector<float> ramp(1000);
  // Neighbouring frames differ by 1/1024, which is 32 steps of a 16-bit sample, so the tolerance
  // of one step below still tells a frame from the next.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 1024;
  struct Case {
    const char* name;
    AudioFormat format;
  };
  for (const Case& c : {Case{"ramp.wav", AudioFormat::Wav}, Case{"ramp.flac", AudioFormat::Flac}}) {
    SCOPED_TRACE(c.name);
    test::WriteAudio(dir / c.name, c.format, 8000, 1, ramp);
    SndfileDecoder decoder;
    Result<std::unique_ptr<AudioSource>> source = decoder.Open((dir / c.name).string());
    ASSERT_TRUE(source) << source.message();
    AudioSource& audio = *source.value();
    std::vector<float> sample(1);
    // Reads frame 0 first, so that the skip starts from within the file: it must count from the
    // reading position, not from the file's start.
    ASSERT_TRUE(audio.Read(sample));
    const Result<std::int64_t> skipped = audio.Skip(600);
    ASSERT_TRUE(skipped) << skipped.message();
    EXPECT_EQ(skipped.value(), 600);
    ASSERT_TRUE(audio.Read(sample));
    // Frame 0 was read and frames 1 to 600 were skipped, so the next one is 601.
    EXPECT_NEAR(sample[0], 601.0 / 1024, 1.0 / 32768);
    const Result<std::int64_t> pastTheEnd = audio.Skip(1000);
    ASSERT_TRUE(pastTheEnd) << pastTheEnd.message();
    // Frame 601 has been read as well, which leaves 1000 - 602 = 398 frames to skip; the result
    // tells those, not the 1000 asked for.
    EXPECT_EQ(pastTheEnd.value(), 398);
    // At the end a read succeeds with no frames; it is not a failure.
    const Result<std::size_t> after = audio.Read(sample);
    ASSERT_TRUE(after);
    EXPECT_EQ(after.value(), 0u);
  }
}

TEST(AudioDecoding, RefusesWhatIsNoAudioFileWithTheReason) {
  test::TempDir dir;
  test::WriteAllBytes(dir / "text.wav", {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  test::WriteAllBytes(dir / "empty.flac", {});
  SndfileDecoder decoder;
  // The file missing.ogg is never written, so a file that cannot be found is covered along with
  // those that hold no audio.
  for (const char* name : {"text.wav", "empty.flac", "missing.ogg", ""}) {
    SCOPED_TRACE(name);
    const std::string path = (dir / name).string();
    const Result<std::unique_ptr<AudioSource>> source = decoder.Open(path);
    ASSERT_FALSE(source);
    // The message must name the path, so that the user can tell which file was refused.
    EXPECT_NE(source.message().find(path), std::string::npos) << source.message();
  }
}

}  // namespace
}  // namespace vmb
