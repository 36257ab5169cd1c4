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

WrappedLabel::WrappedLabel(int width, int lines, QWidget* parent) : QLabel(parent), lines_(lines) {
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFixedSize(width, lines * fontMetrics().height() + 2);
}

void WrappedLabel::SetFullText(const QString& text) {
  fullText_ = text;
  setToolTip(text);
  const int room = std::max(contentsRect().width() - 2 * margin(), 0);
  const WrappedText wrapped = WrapText(text, font(), room, lines_);
  // Text that fits as the label wraps it stands as it is; otherwise the lines say where it is
  // broken and cut.
  const bool whole = !wrapped.cut && !wrapped.broken;
  setWordWrap(whole);
  setText(whole ? text : wrapped.lines.join('\n'));
}

}  // namespace vmb
