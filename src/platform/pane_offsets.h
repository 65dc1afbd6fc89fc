// PaneOffsets: the character positions of a text pane, as chapter navigation uses them.
//
// Offsets are UTF-16 code units into the pane's text with each line end counted as one, the
// unit the text pane keeps its positions in. This adapter gives today's text boxes (a
// QPlainTextEdit or a QTextEdit) that interface, so that the pane that lays out only what is
// seen can take their place behind it.
#pragma once

#include <QObject>
#include <QTextCursor>

#include <functional>

class QAbstractScrollArea;
class QPlainTextEdit;
class QTextEdit;

namespace platform {

class PaneOffsets : public QObject {
    Q_OBJECT
public:
    explicit PaneOffsets(QPlainTextEdit* pane);
    explicit PaneOffsets(QTextEdit* pane);

    qsizetype caretOffset() const;
    // Moves the caret, nothing selected, and scrolls it into view.
    void setCaretOffset(qsizetype offset);
    // Puts the line holding the offset at the top of the view (as far as the text reaches).
    void showOffsetAtTop(qsizetype offset);
    // The first character of the top visible line.
    qsizetype topOffset() const;

signals:
    void caretOffsetChanged(qsizetype offset);
    void topOffsetChanged(qsizetype offset);

private:
    // The pane's cursor calls, whichever kind of text box it is.
    struct Calls {
        std::function<QTextCursor()> cursor;
        std::function<void(const QTextCursor&)> setCursor;
        std::function<QTextCursor(QPoint)> cursorAt;
    };
    PaneOffsets(QAbstractScrollArea* pane, Calls calls);
    // A cursor at the offset, kept inside the text.
    QTextCursor cursorAt(qsizetype offset) const;

    QAbstractScrollArea* pane_;
    Calls calls_;
};

}  // namespace platform
