#pragma once

#include <QSlider>

namespace vmb {

// A horizontal slider that also shows a selected range of its values as a band in its groove,
// from `start` over `length` steps.
class SelectionSlider : public QSlider {
  Q_OBJECT
 public:
  explicit SelectionSlider(QWidget* parent = nullptr);

  void setSelection(int start, int length);
  int selectionStart() const { return selectionStart_; }
  int selectionLength() const { return selectionLength_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int selectionStart_ = 0;
  int selectionLength_ = 0;
  bool hasSelection_ = false;
};

}  // namespace vmb
