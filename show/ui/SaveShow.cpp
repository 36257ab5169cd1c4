/*
 * Shows an export's progress in a small tool window that does not take the focus. The export
 * drives it through Open, SetProgress and Close.
 */
#include "show/ui/SaveShow.h"

#include <QVBoxLayout>

namespace vmb {

SaveShow::SaveShow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner) {
  setObjectName("SaveShow");
  // The caption is never displayed, the window having no title bar.
  setWindowTitle(tr("Saving Show"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  Label1 = new QLabel(tr("Saving, please wait..."), this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->addWidget(ProgressBar1);
  layout->addWidget(Label1);
  setFixedSize(320, 90);
}

void SaveShow::Open() {
  if (owner_ != nullptr) {
    // The frame's centre is in screen coordinates; taking off this window's own centre, (159, 44)
    // at 320 by 90, gives its top left corner.
    move(owner_->window()->frameGeometry().center() - rect().center());
  }
  show();
}

void SaveShow::SetProgress(int percent) {
  ProgressBar1->setValue(percent);
}

// Hiding leaves the object alive; whoever made it destroys it.
void SaveShow::Close() {
  hide();
}

}  // namespace vmb
