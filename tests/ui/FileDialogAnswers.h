#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>
#include <filesystem>

namespace vmb::test {

// Answers the file dialogs that come up, one after the other, each with the next of `names`
// typed into its name box in `folder`, as a user would; an empty name cancels. `modes` records
// each dialog answered, "save " or "open ".
class FileDialogAnswers {
 public:
  FileDialogAnswers(const std::filesystem::path& folder, QStringList names)
      : folder_(QString::fromStdString(folder.string())), names_(std::move(names)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerShownDialog(); });
    timer_.start(5);
  }
  QString modes;

 private:
  void AnswerShownDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible() || names_.isEmpty()) return;
    modes += dialog->acceptMode() == QFileDialog::AcceptSave ? "save " : "open ";
    const QString name = names_.takeFirst();
    if (name.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->setDirectory(folder_);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (edit == nullptr) {
      dialog->reject();
      return;
    }
    edit->setText(name);
    QMetaObject::invokeMethod(dialog, "accept");
  }

  QString folder_;
  QStringList names_;
  QTimer timer_;
};

}  // namespace vmb::test
