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
    // kept without a copy.
    void setPlainText(QString text);
    QString toPlainText() const { return blocks_.text(); }
    qsizetype length() const { return blocks_.text().size(); }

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
