#include "base/ui/WrappedLabel.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace vmb {

WrappedText WrapText(const QString& text, const QFont& font, int width, int lines) {
  WrappedText wrapped;
  qsizetype lastLineStart = 0;  // where the last line shown begins in `text`
  qsizetype paragraphStart = 0;
  for (const QString& paragraph : text.split('\n')) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      if (wrapped.lines.size() == lines) {
        wrapped.cut = true;
        break;
      }
      const QString piece = paragraph.mid(line.textStart(), line.textLength());
      // A word broken inside, for want of room, is no wrap that the label would make.
      const qsizetype after = line.textStart() + line.textLength();
      if (!piece.isEmpty() && !piece.back().isSpace() && after < paragraph.size() &&
          !paragraph.at(after).isSpace())
        wrapped.broken = true;
      lastLineStart = paragraphStart + line.textStart();
      wrapped.lines << piece.trimmed();
    }
    layout.endLayout();
    if (wrapped.cut) break;
    paragraphStart += paragraph.size() + 1;
  }
  if (wrapped.cut) {
    // The last line takes as much of the rest as fits, cut with an ellipsis.
    const QString rest = text.mid(lastLineStart).replace('\n', ' ').trimmed();
    wrapped.lines.back() = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
  }
  return wrapped;
}

int BalancedWrapWidth(const QString& text, const QFont& font, int width, int lines) {
  const WrappedText wide = WrapText(text, font, width, lines);
  if (wide.cut || wide.broken) return width;
  const auto fits = [&](int w) {
    const WrappedText narrow = WrapText(text, font, w, lines);
    return !narrow.cut && !narrow.broken && narrow.lines.size() <= wide.lines.size();
  };
  int least = 1, most = width;
  while (least < most) {
    const int middle = least + (most - least) / 2;
    if (fits(middle))
      most = middle;
    else
      least = middle + 1;
  }
  return most;
}

WrappedLabel::WrappedLabel(int width, int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedSize(width, lines * fontMetrics().height() + 2);
}

void WrappedLabel::SetFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text);
  setContentsMargins(0, 0, 0, 0);
  const int room = std::max(contentsRect().width() - 2 * margin(), 0);
  const WrappedText wrapped = WrapText(text, font(), room, lines_);
  // Text that fits as the label wraps it stands as it is, wrapped in the narrowest room that
  // keeps its lines; otherwise the lines say where it is broken and cut.
  const bool whole = !wrapped.cut && !wrapped.broken;
  if (whole && wrapped.lines.size() > 1)
    setContentsMargins(0, 0, room - BalancedWrapWidth(text, font(), room, lines_), 0);
  setWordWrap(whole);
  setText(whole ? text : wrapped.lines.join('\n'));
}

}  // namespace vmb
