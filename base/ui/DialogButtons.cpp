/*
 * Makes both buttons children of the dialog and puts them in a row whose layout has no parent
 * until the caller adds it to one.
 */
#include "base/ui/DialogButtons.h"

#include <QCoreApplication>

namespace vmb {
namespace {

QPushButton* DialogButton(const QString& caption, const QString& name, QWidget* dialog) {
  auto* button = new QPushButton(caption, dialog);
  button->setObjectName(name);
  // Otherwise Cancel would become the default while it has the focus, and Enter would press it
  // instead of OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

CancelOkRow MakeCancelOkRow(QWidget* dialog) {
  CancelOkRow row{
      DialogButton(QCoreApplication::translate("vmb::Dialog", "Cancel"), "CmdCancel", dialog),
      DialogButton(QCoreApplication::translate("vmb::Dialog", "OK"), "CmdOK", dialog),
      new QHBoxLayout};
  row.ok->setDefault(true);
  row.layout->addWidget(row.cancel);
  row.layout->addStretch();
  row.layout->addWidget(row.ok);
  return row;
}

}  // namespace vmb
