#pragma once

#include <QDialog>
#include <string>

namespace vmb {

// The About box; `settingsLine` says which settings folder is in use.
class About : public QDialog {
  Q_OBJECT
 public:
  explicit About(const std::string& settingsLine, QWidget* parent = nullptr);
};

}  // namespace vmb
