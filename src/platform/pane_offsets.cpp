#include "platform/pane_offsets.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace platform {

namespace {

template <class Edit>
auto callsOf(Edit* edit) {
    return std::make_tuple([edit] { return edit->textCursor(); },
                           [edit](const QTextCursor& c) { edit->setTextCursor(c); },
                           [edit](QPoint at) { return edit->cursorForPosition(at); });
}

}  // namespace

PaneOffsets::PaneOffsets(QPlainTextEdit* pane)
    : PaneOffsets(pane, std::make_from_tuple<Calls>(callsOf(pane))) {
    connect(pane, &QPlainTextEdit::cursorPositionChanged, this, [this] { emit caretOffsetChanged(caretOffset()); });
}

PaneOffsets::PaneOffsets(QTextEdit* pane) : PaneOffsets(pane, std::make_from_tuple<Calls>(callsOf(pane))) {
    connect(pane, &QTextEdit::cursorPositionChanged, this, [this] { emit caretOffsetChanged(caretOffset()); });
}

PaneOffsets::PaneOffsets(QAbstractScrollArea* pane, Calls calls) : QObject(pane), pane_(pane), calls_(std::move(calls)) {
    connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit topOffsetChanged(topOffset()); });
}

QTextCursor PaneOffsets::cursorAt(qsizetype offset) const {
    QTextCursor c = calls_.cursor();
    c.movePosition(QTextCursor::End);
    c.setPosition(int(std::clamp<qsizetype>(offset, 0, c.position())));
    return c;
}

qsizetype PaneOffsets::caretOffset() const { return calls_.cursor().position(); }

void PaneOffsets::setCaretOffset(qsizetype offset) { calls_.setCursor(cursorAt(offset)); }

// The caret goes to the text's end and back, so that bringing it into view puts its line at
// the top; then the caret is put back where it was without scrolling again.
void PaneOffsets::showOffsetAtTop(qsizetype offset) {
    QScrollBar* bar = pane_->verticalScrollBar();
    const QTextCursor caret = calls_.cursor();
    QTextCursor end = caret;
    end.movePosition(QTextCursor::End);
    calls_.setCursor(end);
    calls_.setCursor(cursorAt(offset));
    const int top = bar->value();
    calls_.setCursor(caret);
    bar->setValue(top);
}

// The line at half a line's height below the top: the first line shown whole or nearly.
qsizetype PaneOffsets::topOffset() const {
    const QTextCursor c = calls_.cursorAt(QPoint(0, pane_->fontMetrics().height() / 2));
    QTextCursor lineStart = c;
    lineStart.movePosition(QTextCursor::StartOfLine);
    return lineStart.position();
}

}  // namespace platform
