#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <optional>
#include <vector>

#include "base/ui/CellRoom.h"
#include "base/ui/ElidedLabel.h"
#include "base/ui/WrappedLabel.h"
#include "ilda/ui/DrawingBox.h"
#include "show/ShowList.h"
#include "show/Timeline.h"
#include "show/track/TrackLane.h"
#include "show/ui/ShowBar.h"
#include "show/ui/TrackLaneView.h"

namespace vmb {

// The show's music track as the timeline shows it.
struct MusicOnView {
  bool track = false;  // the show has one; without, the lane and its line are hidden
  std::shared_ptr<const TrackPicture> picture;  // none while it is computed or when it failed
  std::vector<SlotTime> times;                  // the entries on view in the track
  double offset = 0;                            // where in the track the show starts, seconds
  QString text;                                 // LblTrack: the track, its tempo or its trouble
};

// The "Show TimeLine" panel: the bar of the whole show, the entry slots (ten, or as many as the
// panel has room for), the scroll bar, the page time and the remove button.
class TimelinePanel : public QGroupBox, public TimelineView {
  Q_OBJECT
 public:
  explicit TimelinePanel(QWidget* parent = nullptr);

  void SetFileNumberText(int slot, const std::string& text) override;
  Canvas& PicFileBox(int slot) override { return *PicFile[std::size_t(slot)]; }
  void SetNameText(int slot, const std::string& text) override;
  void SetPlayPropertyText(int slot, const std::string& text) override;
  void SetSlotSelected(int slot, bool selected) override;
  void SetTotalTimeText(const std::string& text) override;
  void SetShowTimeText(const std::string& text) override;
  void SetShowOverview(const ShowOverview& overview) override;
  Rgb ButtonFace() const override;

  // Sets HScroll1's range and position without running its change handling.
  void SetScroll(int max, int value);
  // The panel's room changed (roomChanged): makes as many slots as fit now and gives the show
  // their number, the first entry on view kept on view; true when the number changed, and the
  // caller redraws the timeline.
  bool FitSlots(ShowState& show);
  // Shows the music track under the slots and on the bar of the whole show.
  void SetMusic(MusicOnView music);
  // The track's decoding and beat detection have come to `percent`; 100 hides the bar.
  void SetMusicProgress(int percent);
  // The play head at `seconds` of the show, on the lane and on the bar of the whole show; none
  // hides it.
  void SetPlayHead(std::optional<double> seconds);

  std::vector<ElidedLabel*> LblFileNumber;
  std::vector<DrawingBox*> PicFile;
  std::vector<ElidedLabel*> LblName2;
  std::vector<WrappedLabel*> LblPlayProperty;
  ShowBar* showBar;
  TrackLaneView* trackLane;
  ElidedLabel* LblTrack;
  QProgressBar* TrackProgress;
  QScrollBar* HScroll1;
  ElidedLabel* LblTotalTime;
  ElidedLabel* LblShowTime;  // the whole show's playing time
  QPushButton* CmdRemove;

 signals:
  void slotDoubleClicked(int slot);
  void roomChanged();
  // The left button or Space pressed on a slot, with the keys held.
  void slotPressed(int slot, Qt::KeyboardModifiers modifiers);
  // The left button released on the slot it was pressed on without a drag, or Space.
  void slotReleased(int slot, Qt::KeyboardModifiers modifiers);
  // A slot dragged with the left button and dropped in front of slot `before`; one past the
  // last slot drops after it.
  void slotDropped(int before);
  void slotMenuRequested(int slot, const QPoint& globalPosition);

 protected:
  // The arrow keys move the focus among the slots, scrolling at the strip's ends; with Shift
  // the slot reached is pressed as with Shift+click.
  void keyPressEvent(QKeyEvent* event) override;
  // The slots' presses, drags, Space and context menu requests.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes or drops slots until there are `count`, side by side.
  void MakeSlots(int count);
  void MakeSlot(int k);
  int SlotOf(const QObject* box) const;
  // Each slot's columns in the lane's pixels.
  std::vector<BarSpan> SlotPixels(const QWidget& lane) const;
  // The slot a drop at `position` (in this panel) lands in front of: the first whose middle
  // lies right of it.
  int DropSlotAt(const QPoint& position) const;
  bool SlotMouseEvent(int slot, QMouseEvent& event);

  int pressedSlot_ = -1;  // where the left button went down, while it is held
  QPoint pressedAt_;
  bool dragging_ = false;
  CellRoom* room_;
  double musicOffset_ = 0;  // where in the track the show starts, seconds
};

}  // namespace vmb
