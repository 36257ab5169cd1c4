/*
 * Keeps the full text apart from the shown one and cuts it anew whenever the text or the label's
 * size changes, so that a label made wider again shows more.
 */
#include "base/ui/ElidedLabel.h"

namespace vmb {

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setFixedHeight(fontMetrics().height());
}

void ElidedLabel::SetFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text);
  Elide();
}

// Independent of the shown text, so that setText in Elide, run from a resize, does not ask for
// another size.
QSize ElidedLabel::sizeHint() const {
  return {minimumWidth(), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return sizeHint();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::Elide() {
  const int room = contentsRect().width() - 2 * margin();
  setText(fontMetrics().elidedText(fullText_, mode_, std::max(room, 0)));
}

}  // namespace vmb
