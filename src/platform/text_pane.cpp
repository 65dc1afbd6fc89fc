// TextPane's text, layout, view and painting; its keys and mouse are in text_pane_input.cpp.
#include "platform/text_pane.h"

#include "platform/text_pane_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform {

namespace {

// Space left and right of the text, as a plain text edit leaves it.
constexpr int kMargin = 4;
// Layouts kept beyond this many are dropped when far from the view.
constexpr size_t kKeptLayouts = 512;
// Scroll bar moves up to this many screens step through the blocks; longer ones jump.
constexpr qint64 kStepScreens = 3;
// The scroll bar's range stays below this many units.
constexpr qint64 kMaxBarRange = qint64(1) << 30;

// One pass in place: QString::replace moves the whole rest of the text for every thousand
// matches, which takes seconds on a long text with Windows line ends.
QString withNewlines(QString text) {
    // Text without '\r' or U+2029 comes back untouched, without the copy that writing through
    // data() into a shared string would cost.
    if (!text.contains(u'\r') && !text.contains(QChar::ParagraphSeparator)) return text;
    QChar* chars = text.data();
    const qsizetype size = text.size();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < size; ++i) {
        QChar c = chars[i];
        // A '\r' before '\n' is dropped and the '\n' kept next step, so "a\r\nb" becomes "a\nb";
        // kept never passes i, so no unread character is overwritten.
        if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n') continue;
        if (c == u'\r' || c == QChar::ParagraphSeparator) c = u'\n';
        chars[kept++] = c;
    }
    text.truncate(kept);
    return text;
}

QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays the text out at the width, each line at a whole pixel; answers the height.
int layOut(QTextLayout& layout, int width) {
    layout.setTextOption(wrapping());
    layout.setCacheEnabled(true);
    int y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Each line's height is rounded up before the next is placed, so lines sit on whole pixels
        // and y is the block's exact height: three lines of 15.4 px end at 48.
        y += int(std::ceil(line.height()));
    }
    layout.endLayout();
    return std::max(y, 1);
}

}  // namespace

TextPane::TextPane(QWidget* parent) : QAbstractScrollArea(parent) {
    installTextPaneAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    blocks_.reset(QString());
    relayout(0);
}

TextPane::~TextPane() = default;

void TextPane::setPlainText(QString text) {
    blocks_.reset(withNewlines(std::move(text)));
    caret_ = anchor_ = 0;
    topBlock_ = 0;
    topInBlock_ = 0;
    shownTop_ = -1;
    relayout(0);
    emit caretOffsetChanged(0);
    emit selectionChanged();
    QAccessibleTextCursorEvent moved(this, 0);
    QAccessible::updateAccessibility(&moved);
}

QString TextPane::selectedText() const { return blocks_.text().mid(selectionStart(), selectionEnd() - selectionStart()); }

void TextPane::selectAll() { placeCaret(length(), 0); }

void TextPane::copy() const {
    if (hasSelection()) QApplication::clipboard()->setText(selectedText());
}

QString TextPane::blockText(qsizetype offset, qsizetype* blockStart) const {
    // The text of the block holding the offset, without its line end; blockStart must point to
    // storage and receives the block's start offset.
    const int block = blocks_.blockAt(offset);
    *blockStart = blocks_.start(block);
    return blocks_.text().mid(*blockStart, blocks_.end(block) - *blockStart);
}

void TextPane::setCaretOffset(qsizetype offset) {
    placeCaret(offset, offset);
    ensureCaretVisible();
}

void TextPane::setSelection(qsizetype start, qsizetype length) {
    const qsizetype from = std::clamp<qsizetype>(start, 0, this->length());
    // A negative length counts as zero and the end is clamped, with the caret at the end: start 5,
    // length 10 in a 12-character text selects 5 to 12 with the caret at 12.
    placeCaret(std::min(from + std::max<qsizetype>(length, 0), this->length()), from);
    ensureCaretVisible();
}

void TextPane::placeCaret(qsizetype caret, qsizetype anchor) {
    caret = std::clamp<qsizetype>(caret, 0, length());
    anchor = std::clamp<qsizetype>(anchor, 0, length());
    if (caret == caret_ && anchor == anchor_) return;
    const bool caretMoved = caret != caret_;
    const bool selectionWas = hasSelection();
    caret_ = caret;
    anchor_ = anchor;
    viewport()->update();
    if (caretMoved) {
        emit caretOffsetChanged(caret_);
        QAccessibleTextCursorEvent moved(this, int(caret_));
        QAccessible::updateAccessibility(&moved);
    }
    // Fires when a selection appears, changes or is cleared; moving a bare caret with no selection
    // before or after sends none.
    if (selectionWas || hasSelection()) {
        emit selectionChanged();
        QAccessibleTextSelectionEvent selected(this, int(selectionStart()), int(selectionEnd()));
        QAccessible::updateAccessibility(&selected);
    }
}

// ---- Layout ----

int TextPane::layoutWidth() const { return std::max(viewport()->width() - 2 * kMargin, 1); }

QTextLayout* TextPane::layout(int block) {
    // Layouts are cached by block index; relayout clears them whenever the width or font they were
    // made for changes.
    if (const auto found = layouts_.find(block); found != layouts_.end()) return found->second.get();
    const qsizetype start = blocks_.start(block);
    auto made = std::make_unique<QTextLayout>(blocks_.text().mid(start, blocks_.end(block) - start), font(), viewport());
    // A block's first layout turns its estimated height into the exact one, which moves the pixel
    // top of every later block and the total height.
    blocks_.setExactHeight(block, layOut(*made, layoutWidth()));
    return layouts_.emplace(block, std::move(made)).first->second.get();
}

int TextPane::exactHeight(int block) {
    layout(block);
    return blocks_.height(block);
}

void TextPane::trimLayouts() {
    if (layouts_.size() <= kKeptLayouts) return;
    // With 512 kept, the window spans 64 blocks above the top block to 256 below it; the rest are
    // dropped and laid out again when needed, giving the same height.
    const int keepFrom = topBlock_ - int(kKeptLayouts) / 8;
    const int keepTo = topBlock_ + int(kKeptLayouts) / 2;
    std::erase_if(layouts_, [&](const auto& entry) { return entry.first < keepFrom || entry.first > keepTo; });
}

// Blocks not laid out count as many lines as a sample of the text's start needs for their
// length, so that texts of one script are estimated closely.
void TextPane::relayout(qsizetype keepAtTop) {
    layouts_.clear();
    laidOutWidth_ = layoutWidth();
    // The first 4000 characters are laid out as one paragraph; an empty text uses "M" so that a
    // line height is still measured.
    QString sample = blocks_.text().left(4000);
    sample.replace(u'\n', u' ');
    if (sample.isEmpty()) sample = QStringLiteral("M");
    QTextLayout probe(sample, font(), viewport());
    const int sampleHeight = layOut(probe, laidOutWidth_);
    const int lines = std::max(probe.lineCount(), 1);
    lineHeight_ = double(sampleHeight) / lines;
    // Characters per line: with several lines, the last line's start over the lines before it, so
    // a 5-line sample whose last line starts at 600 gives 150; with one line, its length scaled by
    // how often its width fits the layout width.
    const double perLine =
        lines > 1 ? double(probe.lineAt(lines - 1).textStart()) / (lines - 1)
                  : std::max(1.0, sample.size() * laidOutWidth_ / std::max(probe.lineAt(0).naturalTextWidth(), 1.0));
    const double lineHeight = lineHeight_;
    blocks_.setEstimates([perLine, lineHeight](qsizetype length) {
        // A block gets ceil(length / perLine) lines, at least one so that an empty block has a
        // height, times the line height: 300 characters at 150 per line and 16 px give 32.
        const double lines = std::max(1.0, std::ceil(double(length) / perLine));
        return int(std::min(std::lround(lines * lineHeight), long(INT_MAX)));
    });
    showOffsetAtTop(keepAtTop);
}

int TextPane::lineCount() const { return int(std::lround(double(blocks_.totalHeight()) / lineHeight_)); }

qint64 TextPane::contentHeight() const { return blocks_.totalHeight() + bottomRoom_; }

void TextPane::setBottomRoom(int pixels) {
    if (pixels == bottomRoom_) return;
    bottomRoom_ = std::max(pixels, 0);
    setTop(topBlock_, topInBlock_);
}

// ---- The view ----

void TextPane::placeTop(int block, qint64 inBlock) {
    topBlock_ = std::clamp(block, 0, blocks_.count() - 1);
    topInBlock_ = std::max<qint64>(inBlock, 0);
    // Normalises the top: block 3 at 50 px, where block 3 is 20 px high, becomes block 4 at 30
    // when block 4 is taller than that.
    scrollByPixels(0);
    // What is on screen is laid out; a view reaching past the text's end moves back up.
    const int viewHeight = viewport()->height();
    qint64 shown = exactHeight(topBlock_) - topInBlock_;
    int next = topBlock_ + 1;
    for (; shown < viewHeight && next < blocks_.count(); ++next) shown += exactHeight(next);
    // If the text and the room below end above the view's bottom, the view moves up by the gap:
    // 300 px shown with no room in a 400 px view moves up 100.
    if (next == blocks_.count() && shown + bottomRoom_ < viewHeight) scrollByPixels(shown + bottomRoom_ - viewHeight);
    syncScrollBar();
    viewMoved();
}

void TextPane::setTop(int block, qint64 inBlock) {
    placeTop(block, inBlock);
    viewport()->update();
}

void TextPane::scrollView(qint64 dy) {
    const int fromBlock = topBlock_;
    const qint64 fromIn = topInBlock_;
    scrollByPixels(dy);
    placeTop(topBlock_, topInBlock_);
    // The blocks between the old top and the new one are laid out by now, so their exact heights
    // say how far the text moved on screen. A viewport that is not opaque is painted whole by Qt.
    const qint64 moved = blocks_.top(topBlock_) + topInBlock_ - (blocks_.top(fromBlock) + fromIn);
    if (moved == 0) return;
    // Under one screen, the pixels already shown are shifted and only the uncovered strip is
    // repainted; larger moves repaint the whole viewport.
    if (std::abs(moved) < viewport()->height()) viewport()->scroll(0, int(-moved));
    else viewport()->update();
}

void TextPane::scrollByPixels(qint64 dy) {
    int block = topBlock_;
    // Each block passed is laid out: top at block 2, 5 px in, moving by -20 with block 1 16 px
    // high gives -15, then 1 px into block 1.
    qint64 in = topInBlock_ + dy;
    while (in < 0 && block > 0) in += exactHeight(--block);
    in = std::max<qint64>(in, 0);
    while (block + 1 < blocks_.count() && in >= exactHeight(block)) in -= exactHeight(block++);
    if (block + 1 == blocks_.count()) in = std::min<qint64>(in, exactHeight(block) + bottomRoom_);
    topBlock_ = block;
    topInBlock_ = in;
}

void TextPane::jumpTo(qint64 y) {
    const qint64 maxTop = std::max<qint64>(contentHeight() - viewport()->height(), 0);
    if (y >= maxTop) {
        // The end is shown exactly, whatever the estimates above it.
        const int last = blocks_.count() - 1;
        // Places the top at the very bottom, and placeTop walks it back up a screen through exact
        // heights.
        setTop(last, exactHeight(last) + bottomRoom_);
        return;
    }
    const int block = blocks_.blockAtY(std::max<qint64>(y, 0));
    // blockAtY reads estimated heights; laying the block out may make it shorter, so the position
    // inside it is capped at its exact height less one.
    const qint64 in = y - blocks_.top(block);
    setTop(block, std::min<qint64>(in, exactHeight(block) - 1));
}

void TextPane::syncScrollBar() {
    const int viewHeight = viewport()->height();
    const qint64 maxTop = std::max<qint64>(contentHeight() - viewHeight, 0);
    // scale_ keeps the bar's range under 2^30 units: a highest top of 3,000,000,000 px gives scale
    // 3 and a range of 1,000,000,000.
    scale_ = maxTop / kMaxBarRange + 1;
    QScrollBar* bar = verticalScrollBar();
    // Setting the bar's value calls scrollContentsBy, which this flag makes ignore the changes
    // made here.
    syncing_ = true;
    bar->setRange(0, int(maxTop / scale_));
    bar->setPageStep(std::max(int(viewHeight / scale_), 1));
    bar->setSingleStep(std::max(int(std::lround(lineHeight_) / scale_), 1));
    bar->setValue(int(std::min(topY(), maxTop) / scale_));
    syncing_ = false;
}

void TextPane::scrollContentsBy(int, int) {
    if (syncing_) return;
    const qint64 target = qint64(verticalScrollBar()->value()) * scale_;
    const qint64 delta = target - topY();
    // Moves of up to three screens, away from the bar's ends, scroll through exact heights; moves
    // to either end or farther jump by estimated position, so the ends show the text's start and
    // end exactly.
    if (target > 0 && target < qint64(verticalScrollBar()->maximum()) * scale_ &&
        std::abs(delta) <= kStepScreens * viewport()->height()) {
        scrollView(delta);
    } else {
        jumpTo(target);
    }
}

void TextPane::viewMoved() {
    QTextLayout* top = layout(topBlock_);
    qsizetype offset = blocks_.start(topBlock_);
    // The first line whose bottom lies below the top's position is the first shown at least in
    // part; if none is, as in the room below the last block, the block's start is used.
    for (int i = 0; i < top->lineCount(); ++i) {
        const QTextLine line = top->lineAt(i);
        if (line.y() + line.height() > topInBlock_) {
            offset += line.textStart();
            break;
        }
    }
    if (offset == shownTop_) return;
    shownTop_ = offset;
    emit topOffsetChanged(offset);
}

void TextPane::showOffsetAtTop(qsizetype offset) {
    const int block = blocks_.blockAt(std::clamp<qsizetype>(offset, 0, length()));
    const QTextLine line = layout(block)->lineForTextPosition(int(offset - blocks_.start(block)));
    setTop(block, line.isValid() ? qint64(line.y()) : 0);
}

qsizetype TextPane::topOffset() const { return std::max<qsizetype>(shownTop_, 0); }

void TextPane::ensureCaretVisible() {
    const int block = blocks_.blockAt(caret_);
    const QTextLine line = layout(block)->lineForTextPosition(int(caret_ - blocks_.start(block)));
    if (!line.isValid()) return;
    // Content pixel position of the caret's line: the block's top from the summed heights plus the
    // line's y inside the block.
    const qint64 lineTop = blocks_.top(block) + qint64(line.y());
    const qint64 lineBottom = lineTop + qint64(std::ceil(line.height()));
    const qint64 viewTop = topY();
    const int viewHeight = viewport()->height();
    if (lineTop < viewTop) {
        setTop(block, qint64(line.y()));
    } else if (lineBottom > viewTop + viewHeight) {
        // The line's bottom at the view's bottom: walk up a screen from it.
        topBlock_ = block;
        topInBlock_ = lineBottom - blocks_.top(block);
        scrollByPixels(-viewHeight);
        setTop(topBlock_, topInBlock_);
    }
}

std::optional<qreal> TextPane::screenY(int block) {
    // Null above the top block or once a block starts at or below the view's bottom; each block
    // walked is laid out.
    if (block < topBlock_) return std::nullopt;
    qreal y = qreal(-topInBlock_);
    for (int i = topBlock_; i < block; ++i) {
        y += exactHeight(i);
        if (y >= viewport()->height()) return std::nullopt;
    }
    return y;
}

qsizetype TextPane::offsetAt(QPoint point) {
    // Points above or below the view count as its first or last pixel row, so a drag past an edge
    // picks the first or last shown line.
    const qreal y = std::clamp(qreal(point.y()), 0.0, qreal(std::max(viewport()->height() - 1, 0)));
    int block = topBlock_;
    qreal blockTop = qreal(-topInBlock_);
    while (block + 1 < blocks_.count() && blockTop + exactHeight(block) <= y) blockTop += exactHeight(block++);
    QTextLayout* laid = layout(block);
    QTextLine line = laid->lineAt(laid->lineCount() - 1);
    for (int i = 0; i < laid->lineCount(); ++i) {
        if (y - blockTop < laid->lineAt(i).y() + laid->lineAt(i).height()) {
            line = laid->lineAt(i);
            break;
        }
    }
    return blocks_.start(block) + line.xToCursor(point.x() - kMargin);
}

QRect TextPane::characterRect(qsizetype offset) {
    const int block = blocks_.blockAt(offset);
    const std::optional<qreal> top = screenY(block);
    if (!top) return {};
    QTextLayout* laid = layout(block);
    const int at = int(offset - blocks_.start(block));
    const QTextLine line = laid->lineForTextPosition(at);
    if (!line.isValid()) return {};
    const qreal left = line.cursorToX(at);
    // At a line's end the rectangle is 1 px wide; min and abs keep it right when the next position
    // lies left, as in right-to-left text.
    const qreal right = at < line.textStart() + line.textLength() ? line.cursorToX(at + 1) : left + 1;
    return QRectF(kMargin + std::min(left, right), *top + line.y(), std::max(std::abs(right - left), 1.0), line.height())
        .toAlignedRect();
}

// ---- Drawing and changes of the widget ----

void TextPane::paintEvent(QPaintEvent* event) {
    trimLayouts();
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const int caretBlock = blocks_.blockAt(caret_);
    const qsizetype from = selectionStart();
    const qsizetype to = selectionEnd();
    // Only the blocks that reach into the area to paint: after a scroll, a strip at an edge.
    const QRect area = event->rect();
    qreal y = qreal(-topInBlock_);
    for (int block = topBlock_; block < blocks_.count() && y < area.bottom() + 1; ++block) {
        if (const int height = exactHeight(block); y + height <= area.top()) {
            y += height;
            continue;
        }
        QTextLayout* laid = layout(block);
        const qsizetype start = blocks_.start(block);
        const qsizetype end = blocks_.end(block);
        QList<QTextLayout::FormatRange> selection;
        // The selection is clipped to the block, whose end excludes the '\n': selection 10 to 30
        // over block 20 to 25 gives start 0, length 5.
        if (from < to && from < end && to > start) {
            QTextLayout::FormatRange range;
            range.start = int(std::max(from, start) - start);
            range.length = int(std::min(to, end) - start) - range.start;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selection << range;
        }
        laid->draw(&painter, QPointF(kMargin, y), selection);
        if (block == caretBlock && hasFocus()) laid->drawCursor(&painter, QPointF(kMargin, y), int(caret_ - start), 1);
        y += blocks_.height(block);
    }
}

void TextPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width relayouts and keeps the first shown offset at the top; a new height only places
    // the top again, refilling and re-clamping the view.
    if (layoutWidth() != laidOutWidth_) relayout(topOffset());
    else setTop(topBlock_, topInBlock_);
}

void TextPane::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) relayout(topOffset());
    else if (event->type() == QEvent::PaletteChange) viewport()->update();
}

void TextPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TextPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace platform
