#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <vector>

#include "app/AppState.h"
#include "app/Browser.h"
#include "app/ui/NewPath.h"
#include "base/ui/CellRoom.h"
#include "base/ui/ElidedLabel.h"
#include "base/ui/PathWatch.h"
#include "ilda/ui/DrawingBox.h"

namespace vmb {

// The "Directory browser" panel: the directory, "Change Dir", the thumbnails with their labels
// (two rows of six, or as many as the panel has room for), and the row scroll bar.
class BrowserPanel : public QGroupBox, public BrowserView {
  Q_OBJECT
 public:
  explicit BrowserPanel(QWidget* parent = nullptr);

  // Start-up: shows the listing of the current directory, or of the folder the program was
  // started with.
  void RunStartupPass(AppState& state, const FileList& files);
  // "Change Dir": opens the directory dialog, created on first use and kept hidden afterwards.
  void OpenNewPath(AppState& state);
  // The dialog's OK: shows the chosen directory's files from the first page on.
  void ShowListedDirectory(AppState& state, const FileList& files);
  // A change of VScroll1: draws the page whose top row is `row`.
  void ShowPage(AppState& state, int row);
  // The listed directory changed (a file was added, removed or renamed): reads it again and
  // keeps the page where the new list still reaches it.
  void RereadDirectory(AppState& state);
  // The panel's room changed (roomChanged): shows as many thumbnails as fit now, the file at
  // the page's top left kept on view.
  void FitGrid(AppState& state);

  NewPath* newPath() const { return newPath_; }

  Canvas& Thumbnail(int slot) override { return *PicIcon[std::size_t(slot)]; }
  void SetNumberText(int slot, const std::string& text) override;
  void SetPropertiesText(int slot, const std::string& text) override;
  Rgb WindowTextColour() const override;
  Rgb ButtonFaceColour() const override;

  ElidedLabel* LblDirectory;
  QPushButton* Command1;
  std::vector<DrawingBox*> PicIcon;
  std::vector<ElidedLabel*> LblNumber;
  std::vector<QLabel*> LblProperties;
  QScrollBar* VScroll1;

 signals:
  void thumbnailClicked(int slot);
  void thumbnailDoubleClicked(int slot);
  // A right-click, the context-menu key or Shift+F10 on a thumbnail; `at` is on the screen.
  void thumbnailMenuRequested(int slot, const QPoint& at);
  void roomChanged();

 protected:
  // The arrow keys move the focus among the thumbnails, scrolling a row at the page's edge.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Watches the listed directory; a burst of changes is read once, when it has settled.
  void WatchListedDirectory(AppState& state);
  // Makes or drops thumbnails until there are those of `grid`, and lays them out in its rows.
  void MakeSlots(const BrowserGrid& grid);
  void MakeSlot(int k);
  // One cell's size and the gaps, as the least grid lays them out.
  CellPitch Pitch() const;

  CellRoom* room_;
  BrowserGrid grid_{0, 0};  // the thumbnails made

  QPointer<NewPath> newPath_;
  PathWatch* watch_;
  AppState* listed_ = nullptr;  // the state whose directory is watched
};

}  // namespace vmb
