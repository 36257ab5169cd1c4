#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <filesystem>

#include "show/FrameIndex.h"
#include "show/track/MusicTrack.h"
#include "show/ui/MusicTrackDialog.h"
#include "show/ui/ShowFileCommands.h"
#include "show/ui/ShowHistory.h"
#include "show/ui/TrackAnalysis.h"
#include "support/AudioFiles.h"
#include "support/Fakes.h"
#include "tests/ui/FileDialogAnswers.h"
#include "tests/ui/MainFormFixture.h"

namespace vmb::test {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = 24000;  // 120 frames to each of the waveform's buckets

class MusicTrackTest : public MainFormFixture {
 protected:
  void SetUp() override {
    StartForm();
    // Clicks at 120 beats a minute from 0.3 s on: beats at 0.3, 0.8, 1.3, ... for 8 s.
    audio = shows / "click.wav";
    WriteAudio(audio, AudioFormat::Wav, kRate, 1, ClickTrack(120, 8, kRate, 0.3));
    // Two frames of 900 points: 0.2 s a pass at 9K.
    clip = IldaBuilder().FrameOf(1, 900).FrameOf(1, 900).End().WriteTo(shows / "clip.ild");
  }

  void AddEntry(std::uint8_t repeat) {
    const IndexedFile indexed = IndexFile(clip, 9, repeat);
    ASSERT_TRUE(indexed.status);
    ASSERT_TRUE(AddShowItem(state.Show, indexed.Values()));
    form->RedrawTimeline();
  }

  // Runs File, Music track... and answers its dialog: `file` with `offset`, or "Remove track"
  // when `file` is empty.
  void ChooseTrack(const fs::path& file, int offset) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<MusicTrackDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answered = true;
      if (file.empty()) return dialog->CmdRemoveTrack->click();
      dialog->TxtAudio->setText(QString::fromStdString(file.string()));
      dialog->TxtOffset->setValue(offset);
      dialog->CmdOK->click();
    });
    form->mnuMusicTrack->trigger();
    EXPECT_TRUE(answered);
  }

  void SaveAs(const QString& name) {
    FileDialogAnswers answers(shows.path(), {name});
    form->fileCommands().SaveProjectAs();
  }

  // Waits until the worker has decoded the show's track and found its beats.
  std::shared_ptr<const TrackPicture> WaitForPicture() {
    TrackAnalysis& analysis = form->trackAnalysis();
    const std::string path = state.Show.Track->audio;
    const QDeadlineTimer deadline(60000);
    while (!analysis.Picture(path) && analysis.Failure(path).empty() && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(analysis.Failure(path), "");
    return analysis.Picture(path);
  }

  TempDir shows;  // the projects, the track and the show's file, apart from the settings
  fs::path audio;
  std::string clip;
};

std::string TextOf(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = ReadAllBytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST_F(MusicTrackTest, IsAStepOfTheHistorySavedBesideTheProjectAndReadBackWithIt) {
  AddEntry(3);
  SaveAs("without.lsp");
  EXPECT_FALSE(fs::exists(shows / "without.lsp.track"));
  ChooseTrack(audio, 1500);
  const MusicTrack track{audio.string(), 1500};
  ASSERT_EQ(state.Show.Track, track);
  EXPECT_TRUE(state.Show.Changed);
  form->history().stack().undo();
  EXPECT_EQ(state.Show.Track, std::nullopt);
  EXPECT_FALSE(state.Show.Changed);
  form->history().stack().redo();
  EXPECT_EQ(state.Show.Track, track);

  SaveAs("with.lsp");
  EXPECT_FALSE(state.Show.Changed);
  // The project file is the same with its track as without; the track lies beside it, its
  // audio named relative to the project's folder.
  EXPECT_EQ(ReadAllBytes(shows / "with.lsp"), ReadAllBytes(shows / "without.lsp"));
  EXPECT_EQ(TextOf(shows / "with.lsp.track"),
            "Vortimundelbrasque music track\naudio=click.wav\noffset-ms=1500\n");

  // Removed and saved under another name: that project has no track.
  ChooseTrack({}, 0);
  EXPECT_EQ(state.Show.Track, std::nullopt);
  EXPECT_TRUE(state.Show.Changed);
  SaveAs("removed.lsp");
  EXPECT_FALSE(fs::exists(shows / "removed.lsp.track"));

  form->fileCommands().OpenProjectAt((shows / "with.lsp").string());
  EXPECT_EQ(state.Show.Track, track);
  EXPECT_FALSE(state.Show.Changed);
  form->fileCommands().OpenProjectAt((shows / "removed.lsp").string());
  EXPECT_EQ(state.Show.Track, std::nullopt);
  // Undoing the Open brings the track back with the show it came with.
  form->history().stack().undo();
  EXPECT_EQ(state.Show.Track, track);
}

TEST_F(MusicTrackTest, TheLaneDrawsTheTracksPeaksAndBeatsUnderTheSlotsAndOnTheShowBar) {
  TimelinePanel& timeline = *form->frame3;
  EXPECT_TRUE(timeline.trackLane->isHidden());
  AddEntry(10);
  AddEntry(10);
  ChooseTrack(audio, 0);
  EXPECT_FALSE(timeline.trackLane->isHidden());
  const std::shared_ptr<const TrackPicture> picture = WaitForPicture();
  ASSERT_NE(picture, nullptr);
  // 200 buckets a second of the 8-second track; the clicks swing to near full scale.
  EXPECT_EQ(picture->waveform.peaks.size(), 1600u);
  const auto loudest =
      std::max_element(picture->waveform.peaks.begin(), picture->waveform.peaks.end(),
                       [](const Peak& a, const Peak& b) { return a.high < b.high; });
  EXPECT_GT(loudest->high, 0.5f);
  EXPECT_NEAR(picture->beats.tempo, 120, 1);

  EXPECT_EQ(timeline.trackLane->picture(), picture);
  // Each entry plays 2 s: slot 0 spans 0 to 2 s with the beats at 0.3, 0.8, 1.3 and 1.8,
  // slot 1 the four after them.
  const LaneDrawing lane = timeline.trackLane->Drawing();
  EXPECT_FALSE(lane.wave.empty());
  EXPECT_EQ(lane.beats.size(), 8u);
  EXPECT_EQ(lane.entryStarts.size(), 2u);
  EXPECT_EQ(lane.entryEnds.size(), 2u);
  const QWidget* slot1 = timeline.LblPlayProperty[1];
  EXPECT_EQ(lane.entryStarts[1], slot1->mapTo(&timeline, QPoint(0, 0)).x() -
                                     timeline.trackLane->mapTo(&timeline, QPoint(0, 0)).x());
  EXPECT_FALSE(timeline.showBar->MusicDrawing().wave.empty());
  EXPECT_EQ(timeline.LblTrack->toolTip().toStdString(),
            "Music: click.wav, tempo " + form->decimalFormat().TwoDecimals(picture->beats.tempo) +
                " BPM");
}

TEST_F(MusicTrackTest, FitToBeatSetsTheRepeatThatEndsTheEntryOnTheNearestBeat) {
  AddEntry(13);
  const auto fit = [this](bool enabled) {
    int repeat = 0;
    QString duration;
    // The edit lets pending events run before the dialog opens: the answer waits for it.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<PlayProperties*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      answer.stop();
      EXPECT_EQ(dialog->CmdFitToBeat->isEnabled(), enabled);
      dialog->CmdFitToBeat->click();
      repeat = dialog->Slider2->value();
      duration = dialog->LblFileDuration->text();
      dialog->CmdOK->click();
    });
    answer.start(5);
    emit form->frame3->slotDoubleClicked(0);
    return std::pair(repeat, duration);
  };
  // Without a track there are no beats to fit to.
  EXPECT_EQ(fit(false).first, 13);

  ChooseTrack(audio, 0);
  ASSERT_NE(WaitForPicture(), nullptr);
  // 13 passes end at 2.6 s, nearer the beat at 2.8 than at 2.3: 14 passes.
  const auto [repeat, duration] = fit(true);
  EXPECT_EQ(repeat, 14);
  EXPECT_EQ(duration.toStdString(), form->decimalFormat().TwoDecimals(2.8) + " Sec");
  EXPECT_EQ(state.Show.ShowItems[1].FrameRepeat, 14);
}

}  // namespace
}  // namespace vmb::test
