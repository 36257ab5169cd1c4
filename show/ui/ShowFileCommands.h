#pragma once

#include <QFileDialog>
#include <QObject>
#include <QWidget>
#include <functional>

#include "app/AppState.h"
#include "app/EventPump.h"
#include "app/Messages.h"
#include "show/EditList.h"

namespace vmb {

// The File menu's New, Open, Save and Edit list and the Show menu's Export ILDA. The project
// commands and the edit list share one file dialog, so each offers the name last chosen in
// any of them; the export has a dialog of its own.
class ShowFileCommands : public QObject {
  Q_OBJECT
 public:
  ShowFileCommands(QWidget* window, AppState& state, Messages& messages, EventPump& pump,
                   std::function<void()> redrawTimeline, LocalClock clock = CurrentLocalDateTime);

  void NewProject();
  void OpenProject();
  void SaveProject();
  void WriteEditList();
  void ExportIlda();

  QFileDialog* CommonDialog1;  // projects and edit lists
  QFileDialog* CommonDialog2;  // the export

 private:
  // Runs the shared dialog; the empty string on Cancel.
  std::string ChooseFile(QFileDialog::AcceptMode mode, const QString& filter);

  QWidget* window_;
  AppState& state_;
  Messages& messages_;
  EventPump& pump_;
  std::function<void()> redrawTimeline_;
  LocalClock clock_;
  QString lastName_;
  bool exporting_ = false;
};

}  // namespace vmb
