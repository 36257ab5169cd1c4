#include "cli/ProjectLoading.h"

#include <QTextStream>

#include "app/Text.h"
#include "show/ProjectFile.h"

namespace vmb::cli {

std::string PathBytes(const QString& argument) {
  return argument.toLocal8Bit().toStdString();
}

void PrintError(const QString& command, const std::string& message) {
  QTextStream(stderr) << "vmb " << command << ": " << QString::fromLocal8Bit(message) << "\n";
}

bool LoadProject(const QString& command, const std::string& path, ShowState& show) {
  const ProjectContents contents = OpenProjectFile(show, path);
  if (contents.ok()) return true;
  // A file that cannot be read at all is told as such; the window shows the damage message.
  PrintError(command,
             contents.status == ProjectStatus::CannotOpen ? contents.openError : contents.message);
  return false;
}

QString EntryLine(int number, const ShowItem& item) {
  const PlainDecimalFormat decimals;
  return QString(
             "%1: %2\n    Speed:%3K  Frame Delay:%4X  Frames %5 to %6 (headers at bytes %7 "
             "and %8)  Duration: %9 Sec")
      .arg(number)
      .arg(QString::fromLocal8Bit(item.Path()))
      .arg(QString::fromStdString(SignedText(item.Speed)))
      .arg(QString::fromStdString(SignedText(item.FrameRepeat)))
      .arg(item.FirstFrame)
      .arg(item.LastFrame)
      .arg(item.FirstFrameOffset)
      .arg(item.LastFrameOffset)
      .arg(QString::fromStdString(decimals.TwoDecimals(item.Duration)));
}

}  // namespace vmb::cli
