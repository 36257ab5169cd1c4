#pragma once

#include <QDialog>

namespace vmb {

// The About box.
class About : public QDialog {
  Q_OBJECT
 public:
  explicit About(QWidget* parent = nullptr);
};

}  // namespace vmb
