#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <string>
#include <vector>

#include "base/Messages.h"
#include "base/Text.h"
#include "ilda/Palette.h"
#include "ilda/PreviewView.h"
#include "show/FrameIndex.h"
#include "show/ShowList.h"
#include "show/ui/SelectionSlider.h"

namespace vmb {

// The modal dialog in which one show entry is made ("Add file") or changed ("Редактировать
// файл"): speed, repeat and the marked frames, with the marked range's playing time. It shows
// frames in the main window's preview box while the user looks for the marks.
class PlayProperties : public QDialog, public FrameIndexView {
  Q_OBJECT
 public:
  // What the dialog works on, all of it owned by the program's state.
  struct Session {
    ShowState& show;           // the show list and the working values ItemFile, ItemSpeed, ...
    FrameIndex& index;         // the frame index and marks, kept between openings
    std::int32_t& frameCount;  // FrameCount, the frame total of the last file checked
    const Palette& colors;
  };

  // `preview` is the main window's preview box with its frame and point labels.
  PlayProperties(const Session& session, PreviewView& preview, Messages& messages,
                 const DecimalFormat& format, QWidget* parent = nullptr);

  // Loads the controls for ItemFile, as an edit of entry EditIndex when EditMode is set.
  // False when the file was refused: its message has been shown and the dialog must not open.
  bool Load();
  // Loads, and runs the dialog modally unless the file was refused.
  int Open();
  // The beats of the show's music track (in seconds, rising) and where in it the entry starts,
  // for "Fit to beat", which is enabled only with beats.
  void SetBeats(double entryStart, std::vector<double> beats);

  bool SeekFramesProperty();
  float GetFileDuration();
  void ShowFrameProperty(std::int32_t FrmNumber, const std::string& FilePath);
  void DesableMarkers() override;
  // Every way of closing comes here; without OK the speed and repeat kept aside come back.
  void done(int result) override;

  QSlider* Slider1;          // speed
  QSlider* Slider2;          // frame repeat
  SelectionSlider* Slider3;  // the frame shown; its selection spans the marks
  QLabel* LblPPS;
  QLabel* LblDelay;
  QLabel* LblMarkIn;
  QLabel* LblMarkOut;
  QLabel* LblFileDuration;
  QPushButton* Command1;  // ">"
  QPushButton* Command2;  // "<"
  QPushButton* CmdMarkIn;
  QPushButton* CmdMarkOut;
  QPushButton* CmdCancel;
  QPushButton* CmdOK;
  QPushButton* CmdFitToBeat;

 private:
  void SetFrameMax(std::int32_t max) override;
  void SetFramePosition(std::int32_t frame) override;
  void SetSelection(std::int32_t start, std::int32_t length) override;
  void SetMarkInText(const std::string& text) override;
  void SetMarkOutText(const std::string& text) override;

  void SpeedChanged(int value);
  void RepeatChanged(int value);
  void FrameChanged(int value);
  void NextFrame();
  void PreviousFrame();
  void MarkIn();
  void MarkOut();
  void Ok();
  void Cancel();
  void ShowDuration(float seconds);
  void FitToBeat();

  ShowState& show_;
  FrameIndex& index_;
  std::int32_t& frameCount_;
  const Palette& colors_;
  PreviewView& preview_;
  Messages& messages_;
  const DecimalFormat& format_;
  double entryStart_ = 0;
  std::vector<double> beats_;
};

}  // namespace vmb
