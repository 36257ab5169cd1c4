#pragma once

#include <QHBoxLayout>
#include <QPushButton>

namespace vmb {

// The bottom row of the program's small dialogs: "Cancel" at the left, "OK" at the right,
// named CmdCancel and CmdOK. OK is the default button: Enter presses it while it is enabled.
struct CancelOkRow {
  QPushButton* cancel;
  QPushButton* ok;
  QHBoxLayout* layout;
};

CancelOkRow MakeCancelOkRow(QWidget* dialog);

}  // namespace vmb
