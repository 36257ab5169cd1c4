#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/ui/Translations.h"
#include "output/ui/OutProject.h"
#include "show/track/MusicTrack.h"
#include "show/track/TrackClock.h"
#include "show/track/ui/AudioSinkModule.h"
#include "support/AudioFiles.h"
#include "support/FakeAudioSink.h"
#include "support/IdnReceiver.h"
#include "support/IldaBuilder.h"
#include "tests/ui/EachPass.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

constexpr int kRate = 1000;            // frames a second of the test's track
constexpr int kOffsetMs = 1500;        // where in it the show starts
constexpr double kStep = 1.0 / 32768;  // the track's samples climb by this each frame

// A show of two entries set to a three-second track whose every sample tells its frame, on a
// fake audio device; the parallel port's NormDac08, calibrated, on the recording port.
class ShowMusicPlay : public MainFormFixture {
 protected:
  void StartWithTrack() {
    StartForm();
    form->SetAudioSinks(device.Maker());
    state.Dac.BaseAddress = 888;
    state.Dac.DacType = NormDac08;
    state.Dac.SpeedFactor = 0.25f;
    const std::string a =
        IldaBuilder().FrameOf(1, 5).FrameOf(1, 5, 2).End().WriteTo(appDir / "a.ild");
    AddShowItem(state.Show, {10, 2, 1, 2, 1, 1, 0, a});
    AddShowItem(state.Show, {10, 1, 1, 2, 1, 1, 0, a});
    std::vector<float> ramp(3 * kRate);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(double(i) * kStep);
    const auto audio = appDir / "track.wav";
    WriteAudio(audio, AudioFormat::Wav, kRate, 1, ramp);
    state.Show.Track = MusicTrack{audio.string(), kOffsetMs};
  }

  // Each play started at the offset.
  void ExpectStartsAtTheOffset(std::size_t plays) {
    ASSERT_EQ(device.firstSamples.size(), plays);
    for (const double first : device.firstSamples) EXPECT_NEAR(first, kOffsetMs * kStep, kStep);
  }

  // Runs at every pass of the event loop while the show plays: whether the track was heard
  // and the play head's clock was there each time. The device plays on a millisecond a pass,
  // since the show waits for the track's time.
  EachPass WatchWhilePlaying(const std::function<bool()>& running) {
    return EachPass([this, running] {
      if (device.playing) device.played += 0.001;
      if (running()) {
        heardWhilePlaying = heardWhilePlaying && device.playing;
        seenWhilePlaying = seenWhilePlaying && state.PlayingClock != nullptr;
        ++passesWhilePlaying;
      }
      return false;
    });
  }

  FakeAudioDevice device;
  bool heardWhilePlaying = true, seenWhilePlaying = true;
  int passesWhilePlaying = 0;
};

void Click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(ShowMusicPlay, PlayStartsTheTrackAtItsOffsetAndTheEndOfTheShowStopsIt) {
  StartWithTrack();
  EXPECT_TRUE(WithOutputWindow([&](OutProject& w) {
    const EachPass watch = WatchWhilePlaying([&w] { return w.OutputRunning; });
    Click(w.CmdPlayStop);
    EXPECT_EQ(w.LstNotes->count(), 0);
  }));
  ExpectStartsAtTheOffset(1);
  EXPECT_GT(passesWhilePlaying, 0);
  EXPECT_TRUE(heardWhilePlaying);
  EXPECT_TRUE(seenWhilePlaying);
  EXPECT_FALSE(device.playing);
  EXPECT_EQ(device.stops, 1);
  EXPECT_EQ(state.PlayingClock, nullptr);
}

// A laser elsewhere, played from the output window, keeps to the show's clock as the boards do:
// with the track's played position a second on from its start, every frame's time has passed,
// so the receiver is sent none of them, only the dark frame at the end.
TEST_F(ShowMusicPlay, ALaserElsewhereKeepsToTheTracksClockFromTheOutputWindow) {
  const IdnTestReceiver receiver;
  StartWithTrack();
  state.Output = {OutputKind::Idn, "127.0.0.1", receiver.Port(), 0};
  device.played = 1.0;
  ASSERT_TRUE(WithOutputWindow([&](OutProject& w) { Click(w.CmdPlayStop); }));
  ASSERT_TRUE(
      receiver.WaitUntil([](const IdnFrameAssembler& a) { return a.closeCommands > 0; }, 2.0));
  EXPECT_EQ(receiver.Assembled().frames.size(), 1u);
}

TEST_F(ShowMusicPlay, StopAndCloseEndTheTrackWithTheOutput) {
  for (const char* button : {"CmdPlayStop", "CmdClose"}) {
    SCOPED_TRACE(button);
    form.reset();
    state.Show = ShowState{};
    device = FakeAudioDevice{};
    StartWithTrack();
    EXPECT_TRUE(WithOutputWindow([&](OutProject& w) {
      Click(w.ChkLoop);
      EachPass stop([&] {
        if (!device.playing || recording->writes.size() < 1000) return false;
        Click(w.findChild<QPushButton*>(button));
        return true;
      });
      Click(w.CmdPlayStop);
      EXPECT_TRUE(stop.Done());
      EXPECT_FALSE(w.OutputRunning);
    }));
    EXPECT_GE(device.firstSamples.size(), 1u);
    EXPECT_FALSE(device.playing);
    EXPECT_EQ(device.stops, int(device.firstSamples.size()));
    EXPECT_EQ(state.PlayingClock, nullptr);
  }
}

// The output window opened during Show, Preview: the preview waits for it, without its track.
TEST_F(ShowMusicPlay, OutputOpenedDuringShowPreviewHearsOnlyTheOutputsTrack) {
  StartWithTrack();
  const EachPass watch = WatchWhilePlaying([] { return false; });
  bool opened = false, previewHeardInTheWindow = true;
  const EachPass open([&] {
    if (state.Preview.Running != PreviewKind::Show || !device.playing) return false;
    opened = WithOutputWindow([&](OutProject& w) {
      previewHeardInTheWindow = device.playing;
      Click(w.CmdPlayStop);
    });
    return true;
  });
  form->mnuPreview->trigger();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(previewHeardInTheWindow);
  ExpectStartsAtTheOffset(2);
  EXPECT_EQ(device.stops, 2);
  EXPECT_FALSE(device.playing);
}

TEST_F(ShowMusicPlay, WithoutAnAudioDevicePlayNotesItOnceAndThePlayGoesOn) {
  StartWithTrack();
  device.present = false;
  EXPECT_TRUE(WithOutputWindow([&](OutProject& w) {
    Click(w.CmdPlayStop);
    ASSERT_EQ(w.LstNotes->count(), 1);
    EXPECT_EQ(w.LstNotes->item(0)->text(),
              "The music track is not heard: there is no audio device\n"
              "The show runs on the system clock.");
    EXPECT_EQ(w.LblFileNumber->text(), " 2/ 2");
  }));
}

TEST_F(ShowMusicPlay, ShowPreviewStartsTheTrackAtItsOffsetAndItsEndStopsIt) {
  StartWithTrack();
  const EachPass watch = WatchWhilePlaying([this] {
    return state.Preview.Running == PreviewKind::Show && form->frame1->CmdStop->isEnabled();
  });
  form->mnuPreview->trigger();
  ExpectStartsAtTheOffset(1);
  EXPECT_GT(passesWhilePlaying, 0);
  EXPECT_TRUE(heardWhilePlaying);
  EXPECT_TRUE(seenWhilePlaying);
  EXPECT_FALSE(device.playing);
  EXPECT_EQ(state.PlayingClock, nullptr);
  EXPECT_EQ(form->StatusBar->currentMessage(), "");
}

TEST_F(ShowMusicPlay, WithoutAnAudioDeviceShowPreviewSaysSoInTheStatusArea) {
  StartWithTrack();
  device.present = false;
  form->mnuPreview->trigger();
  EXPECT_EQ(form->StatusBar->currentMessage(),
            "The music track is not heard: there is no audio device — The show runs on the "
            "system clock.");
  EXPECT_EQ(device.sinksMade, 0);
}

// The note reads in the window's language; what it names of a file stays as it is.
TEST(TrackNotHeardNote, ReadsInRussianInARussianLocale) {
  QObject owner;
  ASSERT_TRUE(InstallTranslations(owner, QLocale(QLocale::Russian)));
  EXPECT_EQ(CoreText(QString::fromStdString(TrackNotHeardNote(kAudioTurnedOff))),
            "Музыкальная дорожка не звучит: звук выключен (--audio none)\n"
            "Шоу идёт по системным часам.");
  EXPECT_EQ(CoreText(QString::fromStdString(TrackNotHeardNote("Cannot decode /m/a.wav: gone"))),
            "Музыкальная дорожка не звучит: Cannot decode /m/a.wav: gone\n"
            "Шоу идёт по системным часам.");
}

TEST(AudioModule, IsLoadedFromBesideTheProgramAndOneThatIsNotThereIsWhyThereIsNoSink) {
  const Result<std::unique_ptr<AudioSink>> missing = ModuleAudioSinks({"/nonexistent"})();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message().rfind("the audio module cannot be loaded: ", 0), 0u)
      << missing.message();
  // No sound server to play to: the module itself says there is no device.
  setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
  const std::string programs =
      QFile::encodeName(QFileInfo(VMB_PROGRAM_PATH).absolutePath()).toStdString();
  const Result<std::unique_ptr<AudioSink>> loaded =
      ModuleAudioSinks(AudioModuleFolders(programs))();
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.message(), "there is no audio device");
}

}  // namespace
}  // namespace vmb::test
