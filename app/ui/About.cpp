/*
 * Builds the whole box in its constructor: the icon beside the product name, the centred text
 * lines, the settings folder line and the OK button, from top to bottom. The widgets belong to the
 * dialog, which deletes them with itself.
 */
#include "app/ui/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Version.h"
#include "base/ui/DialogFrame.h"
#include "base/ui/Icons.h"
#include "base/ui/Translations.h"

namespace vmb {

About::About(const std::string& settingsLine, QWidget* parent) : QDialog(parent) {
  setObjectName("About");
  setWindowTitle(tr("About"));
  setWindowFlags(kDialogFrame | Qt::MSWindowsFixedSizeDialogHint);

  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(48, 48));
  auto* product = new QLabel("Vortimundelbrasque", this);
  product->setObjectName("LblProduct");
  QFont bold = product->font();
  bold.setBold(true);
  bold.setPointSize(12);
  product->setFont(bold);
  auto* head = new QHBoxLayout;
  head->addWidget(icon);
  head->addWidget(product);
  head->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  // The version, then the author, contact, and place-and-year lines.
  for (const QString& line :
       {tr("Ver: ") + kVersion, tr("Written by the Vortimundelbrasque developers"),
        tr("Questions and bug reports: the project's issue tracker"), tr("Made on Linux, 2026")}) {
    auto* label = new QLabel(line, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  // The line holds a file path in the system's local encoding, so it is decoded as such before it
  // is shown.
  auto* settings = new QLabel(CoreText(QString::fromLocal8Bit(settingsLine)), this);
  settings->setObjectName("LblSettingsFolder");
  settings->setAlignment(Qt::AlignCenter);
  // Lets the user select the path with the mouse and copy it.
  settings->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(settings);
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("CmdOK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Ties the dialog to its layout's size hint, so a long settings path widens the box and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vmb
