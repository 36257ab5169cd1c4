/*
 * Builds the timeline's strip of slots and shows in it the texts, pictures and times it is handed.
 * Slot k consists of the elements k of four parallel vectors, which grow and shrink together at
 * the end. An event filter on the slots' boxes turns clicks, drags, Space and menu requests into
 * signals that carry positions on view, not entry numbers; what they do to the show is left to the
 * receivers. SetMusic stores the offset that SetPlayHead adds, so a new offset has to be set
 * before the head.
 */
#include "show/ui/TimelinePanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "base/ui/GridFocus.h"
#include "base/ui/Icons.h"
#include "base/ui/QtServices.h"
#include "ilda/FrameDrawing.h"

namespace vmb {

TimelinePanel::TimelinePanel(QWidget* parent) : QGroupBox(tr("Show TimeLine"), parent) {
  setObjectName("Frame3");
  showBar = new ShowBar(this);
  room_ = new CellRoom(this);
  MakeSlots(kTimelineSlots);
  // Called while the room holds exactly kTimelineSlots slots, the number by which FitSlots divides
  // the least width.
  room_->KeepLeastSize();
  room_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(room_, &CellRoom::resized, this, &TimelinePanel::roomChanged);
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName("HScroll1");
  HScroll1->setRange(0, 1);
  HScroll1->setSingleStep(1);
  HScroll1->setPageStep(1);
  // A page chosen on the bar goes through the scroll bar's value, so it is handled like a scroll
  // by hand.
  connect(showBar, &ShowBar::pageChosen, HScroll1, &QScrollBar::setValue);

  CmdRemove = new QPushButton(this);
  CmdRemove->setObjectName("CmdRemove");
  CmdRemove->setIcon(RemoveIcon());
  CmdRemove->setIconSize(QSize(32, 32));
  CmdRemove->setToolTip(tr("Remove last file"));
  // The side column keeps its width: the button's, or room for a page time of 9,999.99
  // seconds; a longer one is cut.
  const int sideWidth =
      std::max(CmdRemove->sizeHint().width(), fontMetrics().horizontalAdvance("0,000.00"));
  auto* timeCaption = new QLabel(tr("Time:"), this);
  timeCaption->setAlignment(Qt::AlignCenter);
  timeCaption->setFixedWidth(sideWidth);
  LblTotalTime = new ElidedLabel(this, Qt::ElideRight);
  LblTotalTime->setObjectName("LblTotalTime");
  LblTotalTime->setAlignment(Qt::AlignCenter);
  LblTotalTime->setFixedWidth(sideWidth);
  LblTotalTime->setToolTip(tr("The playing time of the entries on view"));
  auto* showCaption = new QLabel(tr("Show:"), this);
  showCaption->setAlignment(Qt::AlignCenter);
  showCaption->setFixedWidth(sideWidth);
  LblShowTime = new ElidedLabel(this, Qt::ElideRight);
  LblShowTime->setObjectName("LblShowTime");
  LblShowTime->setAlignment(Qt::AlignCenter);
  LblShowTime->setFixedWidth(sideWidth);
  LblShowTime->setToolTip(tr("The playing time of the whole show"));

  trackLane = new TrackLaneView(this);
  LblTrack = new ElidedLabel(this, Qt::ElideRight);
  LblTrack->setObjectName("LblTrack");
  TrackProgress = new QProgressBar(this);
  TrackProgress->setObjectName("TrackProgress");
  TrackProgress->setRange(0, 100);
  TrackProgress->setMaximumWidth(160);
  TrackProgress->setToolTip(tr("Reading the music track and finding its beats"));
  // The lane and its label stay hidden until SetMusic reports a track, the progress bar until
  // SetMusicProgress shows it.
  for (QWidget* music : std::initializer_list<QWidget*>{trackLane, LblTrack, TrackProgress})
    music->hide();
  auto* trackLine = new QHBoxLayout;
  trackLine->addWidget(LblTrack, 1);
  trackLine->addWidget(TrackProgress);

  auto* strip = new QVBoxLayout;
  strip->addWidget(showBar);
  strip->addWidget(room_);
  strip->addWidget(trackLane);
  strip->addLayout(trackLine);
  strip->addWidget(HScroll1);
  auto* side = new QVBoxLayout;
  side->addWidget(timeCaption);
  side->addWidget(LblTotalTime);
  side->addWidget(showCaption);
  side->addWidget(LblShowTime);
  side->addWidget(CmdRemove, 0, Qt::AlignHCenter);
  side->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(strip, 1);
  layout->addLayout(side);
  // The panel grows sideways only: a taller window gives the room to the panels above.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// `k` has to be the number of slots present: the parts are appended, and the double-click handler
// keeps `k` for good. It stays right because MakeSlots drops slots only from the end.
void TimelinePanel::MakeSlot(int k) {
  const QString index = QString::number(k);
  auto* number = new ElidedLabel(room_, Qt::ElideRight);
  number->setObjectName("LblFileNumber_" + index);
  number->setAlignment(Qt::AlignCenter);
  number->setFixedWidth(kTimelinePixels + 12);
  auto* box = new DrawingBox(kThumbnailRange, kTimelinePixels, room_);
  box->setObjectName("PicFile_" + index);
  box->Clear(ButtonFace());
  box->TakeKeyboardFocus();
  // The panel sees the box's events before the box does and decides in eventFilter which of them
  // go on to it.
  box->installEventFilter(this);
  connect(box, &DrawingBox::doubleClicked, this, [this, k] { emit slotDoubleClicked(k); });
  auto* name = new ElidedLabel(room_);
  name->setObjectName("LblName2_" + index);
  name->setFixedWidth(kTimelinePixels + 12);
  auto* property = new WrappedLabel(kTimelinePixels + 12, 2, room_);
  property->setObjectName("LblPlayProperty_" + index);
  QGridLayout* cells = room_->grid();
  cells->addWidget(number, 0, k);
  cells->addWidget(box, 1, k, Qt::AlignHCenter);
  cells->addWidget(name, 2, k);
  cells->addWidget(property, 3, k);
  LblFileNumber.push_back(number);
  PicFile.push_back(box);
  LblName2.push_back(name);
  LblPlayProperty.push_back(property);
}

// Deleting a widget also takes it out of its parent and its layout, so only the pointers are left
// to drop.
void TimelinePanel::MakeSlots(int count) {
  while (int(PicFile.size()) > count) {
    delete LblFileNumber.back();
    delete PicFile.back();
    delete LblName2.back();
    delete LblPlayProperty.back();
    LblFileNumber.pop_back();
    PicFile.pop_back();
    LblName2.pop_back();
    LblPlayProperty.pop_back();
  }
  while (int(PicFile.size()) < count) MakeSlot(int(PicFile.size()));
}

bool TimelinePanel::FitSlots(ShowState& show) {
  const QSize least = room_->minimumSizeHint();
  const int gap = room_->grid()->horizontalSpacing();
  // The least width is n cells and n - 1 gaps, so one more gap is added before dividing: ten cells
  // of 76 with gaps of 6 take 814, and (814 + 6) / 10 - 6 gives 76 again.
  const int cell = (least.width() + gap) / kTimelineSlots - gap;
  const int count = TimelineSlotsThatFit(room_->width(), cell, gap);
  // The show's own number is compared as well, since it can differ from the panel's even when no
  // slot has to be made or dropped.
  if (count == int(PicFile.size()) && count == show.TimelineSlots) return false;
  MakeSlots(count);
  SetTimelineSlots(show, count);
  return true;
}

void TimelinePanel::SetMusic(MusicOnView music) {
  trackLane->setVisible(music.track);
  LblTrack->setVisible(music.track);
  if (!music.track) TrackProgress->hide();
  LblTrack->SetFullText(music.text);
  musicOffset_ = music.offset;
  showBar->SetMusic(music.track, music.picture, music.offset);
  // The spans are worked out when the lane calls this, from the slots' places at that moment, so
  // the times can be kept while the layout changes.
  trackLane->SetPicture(music.picture, [this, times = std::move(music.times)](const QWidget& lane) {
    return SlotSegments(times, SlotPixels(lane));
  });
}

void TimelinePanel::SetPlayHead(std::optional<double> seconds) {
  // The lane and the bar count in the track's seconds: with an offset of 12.5, second 3 of the
  // show is 15.5 in the track. No value stays no value, which hides the head.
  const std::optional<double> inTrack =
      seconds ? std::optional(*seconds + musicOffset_) : std::nullopt;
  trackLane->SetHead(inTrack);
  showBar->SetHead(inTrack);
}

void TimelinePanel::SetMusicProgress(int percent) {
  TrackProgress->setValue(percent);
  // The label stands for the presence of a track here, so progress that still arrives after the
  // track was removed does not bring the bar back.
  TrackProgress->setVisible(percent < 100 && LblTrack->isVisible());
}

std::vector<BarSpan> TimelinePanel::SlotPixels(const QWidget& lane) const {
  std::vector<BarSpan> pixels;
  for (const WrappedLabel* cell : LblPlayProperty) {
    // The cell and the lane have different parents, so both are mapped to the panel first. A cell
    // at 100 and 76 wide, over a lane at 10, gives the span 90 to 166.
    const int left = cell->mapTo(this, QPoint(0, 0)).x() - lane.mapTo(this, QPoint(0, 0)).x();
    pixels.push_back({left, left + cell->width()});
  }
  return pixels;
}

void TimelinePanel::SetFileNumberText(int slot, const std::string& text) {
  LblFileNumber[std::size_t(slot)]->SetFullText(QString::fromStdString(text));
}

// Names are converted by FromBytes, whereas the other texts are read as UTF-8.
void TimelinePanel::SetNameText(int slot, const std::string& text) {
  LblName2[std::size_t(slot)]->SetFullText(FromBytes(text));
}

void TimelinePanel::SetPlayPropertyText(int slot, const std::string& text) {
  LblPlayProperty[std::size_t(slot)]->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetTotalTimeText(const std::string& text) {
  LblTotalTime->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetShowTimeText(const std::string& text) {
  LblShowTime->SetFullText(QString::fromStdString(text));
}

void TimelinePanel::SetShowOverview(const ShowOverview& overview) {
  showBar->SetOverview(overview);
}

Rgb TimelinePanel::ButtonFace() const {
  return ToRgb(palette().color(QPalette::Button));
}

void TimelinePanel::keyPressEvent(QKeyEvent* event) {
  const std::vector<QWidget*> cells(PicFile.begin(), PicFile.end());
  const int count = int(cells.size());
  // A key that does not move the focus goes on to the base class.
  if (!MoveFocusByArrow({count, Qt::Horizontal, TimelineStepFor(count)}, cells, *HScroll1,
                        event->key())) {
    QGroupBox::keyPressEvent(event);
    return;
  }
  // The focus has already moved, so the slot found is the one reached. Only slotPressed is
  // emitted; unlike with Space, no slotReleased follows.
  if (event->modifiers() & Qt::ShiftModifier) {
    const int slot = SlotOf(focusWidget());
    if (slot >= 0) emit slotPressed(slot, Qt::ShiftModifier);
  }
}

void TimelinePanel::SetSlotSelected(int slot, bool selected) {
  // The slot's number shows the selection in the system's colours for it.
  ElidedLabel* number = LblFileNumber[std::size_t(slot)];
  number->setAutoFillBackground(selected);
  number->setBackgroundRole(selected ? QPalette::Highlight : QPalette::Window);
  number->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
}

// Gives -1 for an object that is no slot's box, null included; eventFilter and keyPressEvent rely
// on this.
int TimelinePanel::SlotOf(const QObject* box) const {
  for (std::size_t k = 0; k < PicFile.size(); ++k)
    if (PicFile[k] == box) return int(k);
  return -1;
}

// Only the horizontal position counts, and the boxes must run from left to right. With middles at
// 50, 130 and 210, x = 100 gives 1, x = 130 gives 2 and x = 220 gives 3, the place after the last
// slot.
int TimelinePanel::DropSlotAt(const QPoint& position) const {
  for (std::size_t k = 0; k < PicFile.size(); ++k) {
    const QWidget* box = PicFile[k];
    if (position.x() < box->mapTo(this, box->rect().center()).x()) return int(k);
  }
  return int(PicFile.size());
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
  const int slot = SlotOf(watched);
  if (slot < 0) return QGroupBox::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return SlotMouseEvent(slot, *static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Space) return false;
      // Space stands for a whole click, so both signals are sent at once, and the key is used up.
      emit slotPressed(slot, key->modifiers());
      emit slotReleased(slot, key->modifiers());
      return true;
    }
    case QEvent::ContextMenu:
      emit slotMenuRequested(slot, static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    default:
      return false;
  }
}

// The box itself still gets the press (its click) and the double-click; the moves and the
// release of a held left button are the drag's.
bool TimelinePanel::SlotMouseEvent(int slot, QMouseEvent& event) {
  QWidget* box = PicFile[std::size_t(slot)];
  switch (event.type()) {
    case QEvent::MouseButtonPress:
      if (event.button() != Qt::LeftButton) return false;
      // The press starts a possible drag. Qt sends the following moves and the release to the box
      // that was pressed, even outside it, so `slot` remains the slot where the drag began.
      pressedSlot_ = slot;
      pressedAt_ = event.position().toPoint();
      dragging_ = false;
      emit slotPressed(slot, event.modifiers());
      return false;
    case QEvent::MouseMove:
      if (pressedSlot_ != slot || !(event.buttons() & Qt::LeftButton)) return false;
      // With a drag distance of 10, a move of 6 across and 5 down counts as 11 and starts the
      // drag. Once started it stays a drag, even if the mouse returns to where it was pressed.
      if (!dragging_ && (event.position().toPoint() - pressedAt_).manhattanLength() >=
                            QApplication::startDragDistance()) {
        dragging_ = true;
        box->setCursor(Qt::ClosedHandCursor);
      }
      return true;
    case QEvent::MouseButtonRelease: {
      // Another button's release leaves a drag running. The second press of a double-click arrives
      // as a different event type, so no slot is held then and its release emits nothing here.
      if (pressedSlot_ != slot || event.button() != Qt::LeftButton) return false;
      // The press and drag state is reset before the signals go out, so their handlers find no
      // slot held.
      pressedSlot_ = -1;
      if (!dragging_) {
        emit slotReleased(slot, event.modifiers());
        return true;
      }
      dragging_ = false;
      box->unsetCursor();
      // The event's position is relative to the pressed box, while DropSlotAt expects the panel's
      // coordinates.
      emit slotDropped(DropSlotAt(box->mapTo(this, event.position().toPoint())));
      return true;
    }
    default:
      return false;
  }
}

// The blocker silences the scroll bar's signals until the end of the method. The range comes first
// because setValue clamps to it: with an old range of 0 to 1, a value of 7 would end up as 1.
void TimelinePanel::SetScroll(int max, int value) {
  const QSignalBlocker blocker(HScroll1);
  HScroll1->setRange(0, std::max(0, max));
  HScroll1->setValue(value);
}

}  // namespace vmb
