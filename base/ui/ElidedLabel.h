#pragma once

#include <QLabel>

namespace vmb {

// A one-line label that keeps its place and size whatever it shows: text wider than the label
// is cut with an ellipsis, and the whole text is its tool tip. Give it a fixed or a minimum
// width; its own text never widens it.
class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

  void SetFullText(const QString& text);
  const QString& fullText() const { return fullText_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();

  QString fullText_;
  Qt::TextElideMode mode_;
};

}  // namespace vmb
