#pragma once

#include <QLabel>

namespace vmb {

// A label of a fixed size and a fixed number of lines that keeps its place whatever it shows:
// the text is wrapped at word boundaries into lines as even as they can be (so that a last word
// does not stand alone), a word wider than a line is broken, and text that still does not fit
// in the lines is cut at the end of the last one with an ellipsis. The whole text is its tool
// tip.
class WrappedLabel : public QLabel {
  Q_OBJECT
 public:
  WrappedLabel(int width, int lines, QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& fullText() const { return fullText_; }

 private:
  QString fullText_;
  int lines_;
};

// `text` in at most `lines` lines of `width` pixels in `font`: wrapped at word boundaries, a
// word wider than a line broken, the last line cut with an ellipsis when the text needs more.
struct WrappedText {
  QStringList lines;
  bool broken = false;  // a word was broken inside
  bool cut = false;     // the text needs more lines
};
WrappedText WrapText(const QString& text, const QFont& font, int width, int lines);

// The narrowest width, up to `width`, in which `text` still takes no more lines than it does
// in `width` without a word broken or the text cut: the width at which its lines are most even.
int BalancedWrapWidth(const QString& text, const QFont& font, int width, int lines);

}  // namespace vmb
