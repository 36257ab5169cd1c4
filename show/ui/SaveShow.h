#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "show/ShowExport.h"

namespace vmb {

// The progress window of an export: borderless, without title bar or task-bar entry, centred
// on the window that started the export. It exists only while the export runs.
class SaveShow : public QWidget, public ExportProgressView {
  Q_OBJECT
 public:
  explicit SaveShow(QWidget* owner);

  void Open() override;
  void SetProgress(int percent) override;
  void Close() override;

  QProgressBar* ProgressBar1;
  QLabel* Label1;

 private:
  QWidget* owner_;
};

}  // namespace vmb
