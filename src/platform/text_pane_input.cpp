// TextPane's keys, mouse and context menu: moving the caret and selecting.
#include "platform/text_pane.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace platform {

namespace {

// The move is kept as an int because Move is private to TextPane and cannot be named here;
// keyPressEvent casts it back.
struct KeyMove {
    QKeySequence::StandardKey key;
    int move;  // a TextPane::Move
    bool keepAnchor;
};

}  // namespace

// Copy and Select All are checked first; then the first table entry whose standard key matches
// decides the move, the Select entries keeping the anchor, and keys matching no entry go to the
// scroll area.
void TextPane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) return copy();
    if (event->matches(QKeySequence::SelectAll)) return selectAll();
    using K = QKeySequence;
    static const KeyMove moves[] = {
        {K::MoveToNextChar, int(Move::NextChar), false},         {K::SelectNextChar, int(Move::NextChar), true},
        {K::MoveToPreviousChar, int(Move::PreviousChar), false}, {K::SelectPreviousChar, int(Move::PreviousChar), true},
        {K::MoveToNextWord, int(Move::NextWord), false},         {K::SelectNextWord, int(Move::NextWord), true},
        {K::MoveToPreviousWord, int(Move::PreviousWord), false}, {K::SelectPreviousWord, int(Move::PreviousWord), true},
        {K::MoveToNextLine, int(Move::NextLine), false},         {K::SelectNextLine, int(Move::NextLine), true},
        {K::MoveToPreviousLine, int(Move::PreviousLine), false}, {K::SelectPreviousLine, int(Move::PreviousLine), true},
        {K::MoveToStartOfLine, int(Move::LineStart), false},     {K::SelectStartOfLine, int(Move::LineStart), true},
        {K::MoveToEndOfLine, int(Move::LineEnd), false},         {K::SelectEndOfLine, int(Move::LineEnd), true},
        {K::MoveToStartOfDocument, int(Move::TextStart), false}, {K::SelectStartOfDocument, int(Move::TextStart), true},
        {K::MoveToEndOfDocument, int(Move::TextEnd), false},     {K::SelectEndOfDocument, int(Move::TextEnd), true},
        {K::MoveToNextPage, int(Move::NextPage), false},         {K::SelectNextPage, int(Move::NextPage), true},
        {K::MoveToPreviousPage, int(Move::PreviousPage), false}, {K::SelectPreviousPage, int(Move::PreviousPage), true},
    };
    for (const KeyMove& entry : moves) {
        if (event->matches(entry.key)) return moveCaret(Move(entry.move), entry.keepAnchor);
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TextPane::moveCaret(Move move, bool keepAnchor) {
    if (move == Move::NextPage || move == Move::PreviousPage) {
        // The caret keeps its place on screen while the text moves a screen; at either end of
        // the text it goes to that end.
        const QRect caretBox = characterRect(caret_);
        // A caret that is off screen counts as if it sat at the viewport's top left corner.
        const QPoint onScreen = caretBox.isValid() ? caretBox.center() : QPoint(0, 0);
        const qint64 before = topY();
        scrollView(move == Move::NextPage ? viewport()->height() : -viewport()->height());
        // When the view could not move, it was already at that end of the text, so the caret goes
        // to the text's end for Page Down or to 0 for Page Up.
        const qsizetype to = topY() != before ? offsetAt(onScreen) : move == Move::NextPage ? length() : 0;
        placeCaret(to, keepAnchor ? anchor_ : to);
        ensureCaretVisible();
        return;
    }
    const qsizetype to = movedOffset(move);
    placeCaret(to, keepAnchor ? anchor_ : to);
    ensureCaretVisible();
}

// Works in positions inside the caret's block, using that block's layout for character, word and
// line steps, and turns to a neighbouring block's layout only when the step leaves the block.
qsizetype TextPane::movedOffset(Move move) {
    const int block = blocks_.blockAt(caret_);
    QTextLayout* laid = layout(block);
    const qsizetype start = blocks_.start(block);
    const int at = int(caret_ - start);
    const int blockLength = int(blocks_.end(block) - start);
    const QTextLine line = laid->lineForTextPosition(at);
    const auto mode = move == Move::NextWord || move == Move::PreviousWord ? QTextLayout::SkipWords
                                                                           : QTextLayout::SkipCharacters;
    switch (move) {
    case Move::NextChar:
    case Move::NextWord:
        if (at < blockLength) return start + laid->nextCursorPosition(at, mode);
        // At a block's end the step goes to the next block's start, past any line end between
        // them; at the end of the last block the caret stays.
        return block + 1 < blocks_.count() ? blocks_.start(block + 1) : caret_;
    case Move::PreviousChar:
    case Move::PreviousWord: {
        if (at > 0) return start + laid->previousCursorPosition(at, mode);
        if (block == 0) return caret_;
        const int previous = block - 1;
        // A gap between the previous block's end and this block's start holds a line end, so the
        // caret lands just before it.
        if (blocks_.end(previous) < start) return blocks_.end(previous);  // the line end before
        // A long line's cut: the step goes inside the block before it.
        const qsizetype previousStart = blocks_.start(previous);
        return previousStart + layout(previous)->previousCursorPosition(int(start - previousStart), mode);
    }
    case Move::NextLine:
    case Move::PreviousLine: {
        // The caret's x is kept, so a move up or down lands at the place nearest the same
        // horizontal position on the target line.
        const qreal x = line.cursorToX(at);
        const int target = line.lineNumber() + (move == Move::NextLine ? 1 : -1);
        if (target >= 0 && target < laid->lineCount()) return start + laid->lineAt(target).xToCursor(x);
        if (move == Move::NextLine) {
            // Below the last block's last line the caret goes to the text's end; above the first
            // block's first line it goes to 0.
            if (block + 1 >= blocks_.count()) return length();
            return blocks_.start(block + 1) + layout(block + 1)->lineAt(0).xToCursor(x);
        }
        if (block == 0) return 0;
        QTextLayout* above = layout(block - 1);
        return blocks_.start(block - 1) + above->lineAt(above->lineCount() - 1).xToCursor(x);
    }
    case Move::LineStart:
        return start + line.textStart();
    case Move::LineEnd: {
        // The block's last line keeps its full end, and the end > textStart test keeps an empty
        // line from stepping back.
        int end = line.textStart() + line.textLength();
        // A wrapped line ending in a space ends before it, as the line's last visible place.
        if (line.lineNumber() + 1 < laid->lineCount() && end > line.textStart() &&
            blocks_.text()[start + end - 1].isSpace())
            --end;
        return start + end;
    }
    case Move::TextStart:
        return 0;
    case Move::TextEnd:
        return length();
    case Move::NextPage:
    case Move::PreviousPage:
        break;
    }
    // Page moves are handled in moveCaret; reaching here leaves the caret where it was.
    return caret_;
}

void TextPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const qsizetype at = offsetAt(event->position().toPoint());
    // Shift keeps the anchor and extends the selection to the click; without Shift the selection
    // collapses at the click.
    placeCaret(at, event->modifiers() & Qt::ShiftModifier ? anchor_ : at);
}

void TextPane::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
    QPoint at = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls a line at a time.
    const int step = std::max(fontMetrics().lineSpacing(), 1);
    // A point above or below the viewport scrolls one line spacing, at least 1 pixel, on each move
    // event, and then maps to the nearest offset on screen.
    if (at.y() < 0 || at.y() >= viewport()->height()) {
        scrollView(at.y() < 0 ? -step : step);
    }
    // The anchor stays where the press put it, so dragging extends the selection.
    placeCaret(offsetAt(at), anchor_);
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const qsizetype at = offsetAt(event->position().toPoint());
    qsizetype blockStart = 0;
    const QString text = blockText(at, &blockStart);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(int(at - blockStart));
    // The word's end is the next boundary after the click, or the click itself when it sits at the
    // block's end; toNextBoundary gives -1 when there is none, read as the block's end. The start
    // is the boundary before that end: in "hello world" a click at 2 finds end 5 and start 0,
    // selecting "hello".
    const qsizetype end = words.isAtBoundary() && words.position() == text.size() ? words.position() : words.toNextBoundary();
    words.setPosition(int(end < 0 ? text.size() : end));
    const qsizetype begin = words.toPreviousBoundary();
    // The anchor goes at the word's start and the caret at its end.
    placeCaret(blockStart + (end < 0 ? text.size() : end), blockStart + std::max<qsizetype>(begin, 0));
}

void TextPane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &TextPane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    // Copy is enabled only while something is selected; the shortcuts are shown beside the menu
    // items.
    copyAction->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, &TextPane::selectAll)->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

}  // namespace platform
