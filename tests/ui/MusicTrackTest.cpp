#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <cmath>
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
  // On the bar the beats stand out from the blocks on view, which fill in the highlight.
  ShowBar& bar = *timeline.showBar;
  const QImage barImage = bar.grab().toImage();  // first: the grab lays the bar out
  const LaneDrawing onBar = bar.MusicDrawing();
  EXPECT_FALSE(onBar.wave.empty());
  ASSERT_FALSE(onBar.beats.empty());
  const QColor highlight = bar.palette().color(QPalette::Highlight);
  EXPECT_EQ(barImage.pixelColor(onBar.beats[0], 1), bar.palette().color(QPalette::HighlightedText));
  EXPECT_NE(barImage.pixelColor(onBar.beats[0], 1), highlight);
  EXPECT_EQ(timeline.LblTrack->toolTip().toStdString(),
            "Music: click.wav, tempo " + form->decimalFormat().TwoDecimals(picture->beats.tempo) +
                " BPM");
}

// Polls until `done` holds, the main window's timers running meanwhile.
template <typename Done>
bool Within60s(Done done) {
  const QDeadlineTimer deadline(60000);
  while (!done() && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

// Whether the widget shows the play head's red at column `x`, halfway down.
bool RedAt(QWidget& widget, int x) {
  return widget.grab().toImage().pixelColor(x, widget.height() / 2) == QColor(230, 0, 0);
}

TEST_F(MusicTrackTest, ThePlayHeadStandsAtTheShowsTimeOnTheLaneAndTheShowBarUntilTheClockGoes) {
  TimelinePanel& timeline = *form->frame3;
  for (int n = 0; n < 11; ++n) AddEntry(10);  // 2 s each; ten slots at the least size
  ChooseTrack(audio, 500);
  ASSERT_NE(WaitForPicture(), nullptr);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_EQ(state.Show.TimelineSlots, 10);
  TrackLaneView& lane = *timeline.trackLane;
  ShowBar& bar = *timeline.showBar;
  const auto slotLeft = [&](int k) {
    return timeline.LblPlayProperty[std::size_t(k)]->mapTo(&timeline, QPoint(0, 0)).x() -
           lane.mapTo(&timeline, QPoint(0, 0)).x();
  };
  const int slotWidth = timeline.LblPlayProperty[0]->width();
  // Eleven blocks of 2 s on the bar; entry n's from round(W (n - 1) / 11).
  const auto barAt = [&](double showSeconds) {
    const int entry = int(showSeconds / 2);
    const int left = int(std::lround(double(bar.width()) * entry / 11));
    const int right = int(std::lround(double(bar.width()) * (entry + 1) / 11));
    return left + int(std::floor((showSeconds - 2 * entry) / 2 * (right - left)));
  };

  double now = 0;
  SteadyShowClock clock([&] { return now; });
  now = 2.5;  // a quarter into entry 2, in slot 1
  state.PlayingClock = &clock;
  form->FollowPlayHead();
  EXPECT_EQ(lane.HeadX(), slotLeft(1) + slotWidth / 4);
  EXPECT_EQ(bar.HeadX(), barAt(2.5));
  EXPECT_TRUE(RedAt(lane, *lane.HeadX()));
  EXPECT_FALSE(RedAt(lane, *lane.HeadX() - 3));
  EXPECT_TRUE(RedAt(bar, *bar.HeadX()));

  // The clock runs on: the head follows it at the timer's next poll.
  now = 19.5;  // entry 10 in the last slot, three quarters in
  const int lastSlot = slotLeft(9) + 3 * slotWidth / 4;
  EXPECT_TRUE(Within60s([&] { return lane.HeadX() == lastSlot; }));
  EXPECT_EQ(bar.HeadX(), barAt(19.5));
  EXPECT_TRUE(RedAt(lane, lastSlot));
  EXPECT_FALSE(RedAt(lane, slotLeft(1) + slotWidth / 4));

  // Entry 11 is not in the slots on view: the lane shows no head, the bar does.
  now = 21;
  EXPECT_TRUE(Within60s([&] { return !lane.HeadX(); }));
  EXPECT_EQ(bar.HeadX(), barAt(21));
  EXPECT_FALSE(RedAt(lane, lastSlot));
  // On the next page, which starts at entry 6, it stands in entry 11's slot.
  timeline.HScroll1->setValue(1);
  EXPECT_TRUE(Within60s([&] { return lane.HeadX() == slotLeft(5) + slotWidth / 2; }));

  // No clock plays: the head goes, and the polling ends.
  state.PlayingClock = nullptr;
  EXPECT_TRUE(Within60s([&] { return !lane.HeadX() && !bar.HeadX(); }));
  EXPECT_FALSE(RedAt(bar, barAt(21)));
  auto* poll = form->findChild<QTimer*>("PlayHeadTimer");
  ASSERT_NE(poll, nullptr);
  EXPECT_FALSE(poll->isActive());
}

TEST_F(MusicTrackTest, ShowPreviewOfAShowSetToMusicPlaysByItsClockWithThePlayHeadOnTheLane) {
  AddEntry(3);  // 0.6 s
  ChooseTrack(audio, 0);
  ASSERT_NE(WaitForPicture(), nullptr);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TrackLaneView& lane = *form->frame3->trackLane;
  bool clockSeen = false, headSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    clockSeen = clockSeen || state.PlayingClock != nullptr;
    headSeen = headSeen || lane.HeadX().has_value();
  });
  watch.start(5);
  form->mnuPreview->trigger();  // returns once the show has played
  watch.stop();
  EXPECT_TRUE(clockSeen);
  EXPECT_TRUE(headSeen);
  EXPECT_EQ(state.PlayingClock, nullptr);
  EXPECT_TRUE(Within60s([&] { return !lane.HeadX(); }));
}

TEST_F(MusicTrackTest, AWindowTheLaneGrewWhileHiddenHoldsItsLayoutAndIsOnItsScreenOnceShown) {
  AddEntry(3);
  const int least = form->minimumHeight();
  const QRect free = form->screen()->availableGeometry();
  form->move(free.left(), free.top() + 40);
  ChooseTrack(audio, 0);
  // The least height takes in the lane and its line, as the window's layout needs them.
  EXPECT_GT(form->minimumHeight(), least);
  EXPECT_GE(form->minimumHeight(), form->layout()->totalMinimumSize().height());
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(form->height(), form->minimumHeight());
  // Up by as much as it ran below, as far as the top of a screen smaller than the window.
  const QRect frame = form->frameGeometry();
  EXPECT_TRUE(frame.bottom() <= free.bottom() || frame.top() == free.top())
      << frame.top() << " to " << frame.bottom() << " on " << free.top() << " to " << free.bottom();
  EXPECT_GE(frame.top(), free.top());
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
