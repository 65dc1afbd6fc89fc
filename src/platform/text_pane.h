// TextPane: a read-only plain-text pane for texts of any size.
//
// It keeps the text and every position in it as character offsets (UTF-16 code units, as
// QString counts them) and lays out only what comes into view: each block of the text (see
// TextBlocks) gets a QTextLayout when it is first shown, wrapped at the pane's width with Qt's
// line breaking rules; blocks not laid out yet count with an estimated height, replaced by the
// exact one once they are. Opening a text therefore costs what its first screen costs, and
// memory stays near the text's own size.
//
// Line ends "\r\n" and "\r" are taken as "\n", as a text editor takes them, so offsets match
// what a plain text edit of the same text would give.
//
// A text is shown before all of it is cut into blocks, or before all of it has arrived: a text
// handed over whole is cut a slice at a time on the event loop, and a text loaded in pieces
// (loadText) takes a piece from its feeder a slice at a time too. Whatever needs a place beyond
// what is cut or loaded (the caret put far on, Ctrl+End, select all, the scroll bar dragged to
// the end, the whole text asked for) first cuts or loads as far as it needs, at once.
//
// The user selects with mouse and keyboard (Shift with arrows, Home/End, Page Up/Down, Ctrl
// with them for words and the whole text), copies (Ctrl+C) and selects all (Ctrl+A). The
// vertical scroll bar counts pixels of the estimated height; scrolling by wheel, keys or small
// moves of the bar steps through the laid-out lines exactly, a long drag jumps by estimate.
// Font and palette are the widget's (Base behind the text, Text for it, Highlight for the
// selection); a viewport left without auto-filled background shows what lies behind it.
// Accessibility tools see the pane as an editable text field in read-only state.
#pragma once

#include "platform/text_blocks.h"

#include <QAbstractScrollArea>

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QTextLayout;

namespace platform {

class TextPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextPane(QWidget* parent = nullptr);
    ~TextPane() override;

    // Shows the text from its start, the caret at 0 and nothing selected. A text moved in is
    // kept without a copy. Ends a load in progress.
    void setPlainText(QString text);

    // A text that arrives in pieces: the feeder sets the next piece and answers whether more
    // follow, the text is whole, or its source failed.
    enum class Feed { More, Whole, Failed };
    using Feeder = std::function<Feed(QString& piece)>;
    // Shows the text the feeder gives, from its first piece on; room: the length the text will
    // not exceed, expectedLength: the length it is expected to have (for the scroll bar).
    // A failing feeder leaves the pane empty. Ends a load in progress (its feeder is dropped).
    void loadText(Feeder feeder, qsizetype room, qsizetype expectedLength);
    bool loading() const { return bool(feeder_); }
    // Takes every piece now: the text is whole (or empty, if its feeder failed).
    void completeText();

    // The whole text, and its length: a load in progress is completed first.
    QString toPlainText();
    qsizetype length();

    // The caret, and with the anchor the selection between them.
    qsizetype caretOffset() const { return caret_; }
    void setCaretOffset(qsizetype offset);
    qsizetype anchorOffset() const { return anchor_; }
    // The anchor at start and the caret `length` characters on, both kept inside the text;
    // the caret is scrolled into view.
    void setSelection(qsizetype start, qsizetype length);
    qsizetype selectionStart() const { return std::min(anchor_, caret_); }
    qsizetype selectionEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    QString selectedText() const;
    void selectAll();
    void copy() const;
    // The text of the block holding the offset, and the block's start.
    QString blockText(qsizetype offset, qsizetype* blockStart) const;

    // Puts the line holding the offset at the top of the view (as far as the text reaches).
    void showOffsetAtTop(qsizetype offset);
    // The first character of the top visible line.
    qsizetype topOffset() const;
    // Scrolls the least that brings the caret's line into view.
    void ensureCaretVisible();

    // The number of display lines, counting blocks not laid out yet by their estimate.
    int lineCount() const;
    // The height of the text in pixels (partly estimated), with the room kept below it.
    qint64 contentHeight() const;
    // Room below the text, so that its last lines can be scrolled up to the top.
    void setBottomRoom(int pixels);

    // The character offset at a point of the viewport (the nearest one on screen), and the
    // rectangle of the character at the offset in viewport coordinates (empty when it is not
    // in view).
    qsizetype offsetAt(QPoint point);
    QRect characterRect(qsizetype offset);

signals:
    // The text is whole and cut into blocks throughout (its line ends all "\n"), once for every
    // text, after the slices of work on the event loop; or a feeder failed (the pane is then
    // empty). Both come from the event loop, never for a text replaced meanwhile.
    void textLoaded();
    void textLoadFailed();
    void caretOffsetChanged(qsizetype offset);
    void topOffsetChanged(qsizetype offset);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class Move { NextChar, PreviousChar, NextWord, PreviousWord, NextLine, PreviousLine, LineStart, LineEnd,
                      TextStart, TextEnd, NextPage, PreviousPage };

    // Shows the new text in the blocks (whole or its first piece) from its start.
    void begin(qsizetype expectedLength);
    // Takes the feeder's next piece; false when there is none (no feeder, or it failed).
    bool feedPiece();
    // Cuts (and loads) until the block holding the offset is cut, or the text's end.
    void loadThrough(qsizetype offset);
    // Cuts the text that has arrived until the block exists; false past the text's end.
    bool reach(int block);
    // Cuts a slice more of the text that has arrived, or else takes a piece; false when
    // neither is left (or the feeder failed).
    bool cutOrFeed();
    // One slice of the work left on the event loop.
    void loadSlice();
    // The estimated height of the text not cut into blocks yet.
    qint64 uncutHeight() const;
    qsizetype loadedLength() const { return blocks_.text().size(); }
    void announce(void (TextPane::*signal)());

    // The block's layout, made and measured on first use.
    QTextLayout* layout(int block);
    // Laid-out heights: the block is laid out first.
    int exactHeight(int block);
    // Drops layouts far from the view.
    void trimLayouts();
    int layoutWidth() const;
    // Drops every layout and estimates the blocks anew (a new text, width or font), keeping the
    // offset's line at the top.
    void relayout(qsizetype keepAtTop);

    // The view's top is a block and a pixel offset into it; placeTop moves it there, setTop
    // also repaints the whole view.
    void placeTop(int block, qint64 inBlock);
    void setTop(int block, qint64 inBlock);
    // Moves the view by dy pixels as scrolling does: what stays on screen is moved, only what
    // comes into view is painted.
    void scrollView(qint64 dy);
    // Moves the view by dy pixels, walking the blocks on the way (they are laid out).
    void scrollByPixels(qint64 dy);
    // Jumps to pixel position y of the estimated text.
    void jumpTo(qint64 y);
    qint64 topY() const { return blocks_.top(topBlock_) + topInBlock_; }
    void syncScrollBar();
    void viewMoved();

    void moveCaret(Move move, bool keepAnchor);
    qsizetype movedOffset(Move move);
    void placeCaret(qsizetype caret, qsizetype anchor);
    // The viewport's y of the block's top, walking from the view's top; nullopt when the block
    // is not on screen.
    std::optional<qreal> screenY(int block);

    TextBlocks blocks_;
    Feeder feeder_;
    QString carry_;  // a '\r' that ended a piece, waiting to see whether '\n' follows
    qsizetype expectedLength_ = 0;
    QTimer loadTimer_;
    quint64 textNumber_ = 0;  // counts the texts shown, so that stale news is dropped
    double charsPerLine_ = 1;
    std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
    int topBlock_ = 0;
    qint64 topInBlock_ = 0;
    qint64 scale_ = 1;  // pixels per scroll bar unit, above 1 only for texts of billions of pixels
    bool syncing_ = false;
    int bottomRoom_ = 0;
    int laidOutWidth_ = -1;
    double lineHeight_ = 1;  // of the text's first lines, for estimates
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    qsizetype shownTop_ = -1;
};

}  // namespace platform
