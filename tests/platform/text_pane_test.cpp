// The text pane on generated texts of a few megabytes: offsets, caret and selection, the view,
// scrolling, accessibility, and texts of odd shapes.
#include "platform/text_blocks.h"
#include "platform/text_pane.h"
#include "support/novel_text.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace platform {
namespace {

using testing_support::novelText;

// A shown pane of fixed size with text and focus, so character boxes, scrolling and page sizes
// come from a real layout.
struct Pane {
    TextPane pane;
    explicit Pane(const QString& text) {
        pane.resize(500, 400);
        pane.show();
        pane.setPlainText(text);
        pane.setFocus();
    }
};

// Sends only the press, with no release, straight to the pane.
void key(TextPane& pane, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&pane, &press);
}

// A left-button press on the viewport at the left edge of the character's box.
void pressAt(TextPane& pane, const QRect& character, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // One pixel inside the box's left edge, at its vertical middle, so the press places the caret
    // before that character.
    const QPointF at(character.left() + 1, character.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, pane.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(pane.viewport(), &press);
}

// Counts a signal's emissions.
template <class Signal>
std::shared_ptr<int> countOf(TextPane& pane, Signal signal) {
    // The counter is shared with the lambda so it outlives this call; the pane is the context, so
    // the connection ends with the pane.
    auto count = std::make_shared<int>(0);
    QObject::connect(&pane, signal, &pane, [count] { ++*count; });
    return count;
}

TEST(TextBlocks, CutsLinesAndLongLinesIntoBlocks) {
    struct Case {
        const char* what;
        QString text;
        int blocks;
    };
    // Ten thousand characters with no line end give the three pieces expected below.
    const QString longLine = QString(10000, u'字');
    const Case cases[] = {
        {"empty text: one empty block", QString(), 1},
        {"no line end", "abc", 1},
        {"a final line end gives an empty last block", "a\nb\n", 3},
        {"empty lines are blocks", "\n\n\n", 4},
        {"a long line is cut into pieces", longLine, 3},
    };
    for (const Case& c : cases) {
        TextBlocks blocks;
        blocks.reset(c.text);
        EXPECT_EQ(blocks.count(), c.blocks) << c.what;
        // Blocks tile the text: each starts where the one before ended, or after its line end.
        for (int b = 0; b + 1 < blocks.count(); ++b) {
            // Zero when a long line was cut, one when a line end lies between two blocks.
            const qsizetype gap = blocks.start(b + 1) - blocks.end(b);
            EXPECT_TRUE(gap == 0 || (gap == 1 && c.text[blocks.end(b)] == u'\n')) << c.what << " block " << b;
        }
        // The last block ends at the text's end, at 0 for the empty text.
        EXPECT_EQ(blocks.end(blocks.count() - 1), c.text.size()) << c.what;
    }
}

TEST(TextBlocks, ALongLineIsNotCutInsideASurrogatePair) {
    QString text;
    while (text.size() < 9000) text += QString::fromUcs4(U"𠀀");
    TextBlocks blocks;
    blocks.reset(text);
    ASSERT_GT(blocks.count(), 1);
    for (int b = 1; b < blocks.count(); ++b) EXPECT_FALSE(text[blocks.start(b)].isLowSurrogate());
}

TEST(TextBlocks, HeightsSumAndFindTheirBlocks) {
    TextBlocks blocks;
    blocks.reset(QString(1000, u'\n'));
    // 1000 line ends give 1001 blocks at 10 each, 10010 in all.
    blocks.setEstimates([](qsizetype) { return 10; });
    EXPECT_EQ(blocks.totalHeight(), 10010);
    EXPECT_EQ(blocks.blockAtY(0), 0);
    EXPECT_EQ(blocks.blockAtY(9), 0);
    EXPECT_EQ(blocks.blockAtY(10), 1);
    // A y past the total gives the last block, 1000.
    EXPECT_EQ(blocks.blockAtY(99999), 1000);
    // Block 3 becomes 30 tall: block 4 starts at 3 × 10 + 30 = 60, and the total grows by 20.
    blocks.setExactHeight(3, 30);
    EXPECT_EQ(blocks.top(4), 60);
    EXPECT_EQ(blocks.blockAtY(59), 3);
    EXPECT_EQ(blocks.blockAtY(60), 4);
    EXPECT_EQ(blocks.totalHeight(), 10030);
}

TEST(TextPane, OffsetsCountLineEndsAsOneCharacter) {
    Pane p("ab\r\ncd\ref");
    // Both the CR LF pair and the lone CR become one line end, leaving 8 characters.
    EXPECT_EQ(p.pane.toPlainText(), "ab\ncd\nef");
    // The length runs past the end and is cut there, leaving the 5 characters from offset 3.
    p.pane.setSelection(3, 100);
    EXPECT_EQ(p.pane.selectedText(), "cd\nef");
}

TEST(TextPane, CaretAndSelectionAtTheEndOfALongText) {
    const QString text = novelText(3'000'000);
    Pane p(text);
    const auto caretMoves = countOf(p.pane, &TextPane::caretOffsetChanged);
    key(p.pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(p.pane.caretOffset(), text.size());
    // Ctrl+End emits caretOffsetChanged once, not once per line passed.
    EXPECT_EQ(*caretMoves, 1);
    // characterRect is valid only for characters in view.
    EXPECT_TRUE(p.pane.characterRect(text.size() - 1).isValid()) << "the end is in view";

    // Shift+Up then Shift+Left extend backwards from the end, so the selection stays anchored at
    // the text's end.
    key(p.pane, Qt::Key_Up, Qt::ShiftModifier);
    key(p.pane, Qt::Key_Left, Qt::ShiftModifier);
    const QString selected = p.pane.selectedText();
    EXPECT_FALSE(selected.isEmpty());
    EXPECT_TRUE(text.endsWith(selected));
    EXPECT_EQ(p.pane.selectionEnd(), text.size());

    key(p.pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);

    key(p.pane, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(p.pane.selectionStart(), 0);
    EXPECT_EQ(p.pane.selectionEnd(), text.size());

    key(p.pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(p.pane.caretOffset(), 0);
    // Ctrl+Home also scrolls the view back to the start.
    EXPECT_EQ(p.pane.topOffset(), 0);
}

TEST(TextPane, KeysMoveByCharacterLineAndPage) {
    // The two short lines make the first offsets known: a 0, b 1, line end 2, c 3, d 4, line end
    // 5.
    Pane p("ab\ncd\n" + novelText(200'000));
    key(p.pane, Qt::Key_Right);
    key(p.pane, Qt::Key_Right);
    EXPECT_EQ(p.pane.caretOffset(), 2) << "at the first line's end";
    key(p.pane, Qt::Key_Right);
    EXPECT_EQ(p.pane.caretOffset(), 3) << "over the line end";
    key(p.pane, Qt::Key_Left);
    EXPECT_EQ(p.pane.caretOffset(), 2);
    key(p.pane, Qt::Key_Down);
    // Down from column 2 of the first line lands on column 2 of the second, offset 5.
    EXPECT_EQ(p.pane.caretOffset(), 5) << "the line below, at the same place";
    key(p.pane, Qt::Key_Home);
    EXPECT_EQ(p.pane.caretOffset(), 3);
    key(p.pane, Qt::Key_End);
    EXPECT_EQ(p.pane.caretOffset(), 5);

    const qsizetype top = p.pane.topOffset();
    key(p.pane, Qt::Key_PageDown);
    EXPECT_GT(p.pane.topOffset(), top);
    EXPECT_TRUE(p.pane.characterRect(p.pane.caretOffset()).isValid()) << "the caret stays in view";
    key(p.pane, Qt::Key_PageUp);
    // PageUp must undo PageDown exactly.
    EXPECT_EQ(p.pane.topOffset(), top);
}

TEST(TextPane, MouseSelectsAndTheViewFollowsTheScrollBar) {
    const QString text = novelText(2'000'000);
    Pane p(text);
    QScrollBar* bar = p.pane.verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_TRUE(p.pane.characterRect(text.size() - 1).isValid()) << "dragging to the end shows the end";
    bar->setValue(bar->maximum() / 2);
    const qsizetype middle = p.pane.topOffset();
    // Half of the bar's range must land in the middle half of the text.
    EXPECT_GT(middle, text.size() / 4);
    EXPECT_LT(middle, text.size() * 3 / 4);

    // Small moves step exactly through the lines: down and up again lands on the same line.
    const auto tops = countOf(p.pane, &TextPane::topOffsetChanged);
    for (int i = 0; i < 20; ++i) bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    for (int i = 0; i < 20; ++i) bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(p.pane.topOffset(), middle);
    // At least one topOffsetChanged going down and one going up.
    EXPECT_GE(*tops, 2);

    const QRect first = p.pane.characterRect(middle);
    ASSERT_TRUE(first.isValid());
    pressAt(p.pane, first);
    EXPECT_EQ(p.pane.caretOffset(), middle);
    const QRect later = p.pane.characterRect(middle + 5);
    // A Shift press extends from the caret, selecting the 5 characters between the two presses.
    pressAt(p.pane, later, Qt::ShiftModifier);
    EXPECT_EQ(p.pane.selectedText(), text.mid(middle, 5));
}

// Scrolling moves what stays on screen and paints only what comes into view: the window then
// shows exactly what a whole repaint at the same place draws.
TEST(TextPane, ScrolledPixelsEqualAWholeRepaint) {
    Pane p(novelText(300'000));
    // The viewport fills its own background, so regions scrolled into view are defined in the
    // grab.
    p.pane.viewport()->setAutoFillBackground(true);
    QScrollBar* bar = p.pane.verticalScrollBar();
    bar->setValue(bar->maximum() / 3);
    QCoreApplication::processEvents();
    // Grabs the viewport's area from the screen after pending events are handled, so it holds what
    // was actually drawn.
    const auto shown = [&] {
        QCoreApplication::processEvents();
        const QPoint at = p.pane.viewport()->mapTo(p.pane.window(), QPoint(0, 0));
        return p.pane.screen()->grabWindow(p.pane.window()->winId(), at.x(), at.y(), p.pane.viewport()->width(),
                                           p.pane.viewport()->height()).toImage();
    };
    // Mixed step sizes and directions; after each, the scrolled image must match a full repaint at
    // the same place.
    for (const int steps : {1, 3, -2, 7, -9}) {
        for (int i = 0; i < std::abs(steps); ++i)
            bar->triggerAction(steps > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
        const QImage scrolled = shown();
        p.pane.viewport()->update();
        EXPECT_EQ(scrolled, shown()) << steps << " lines";
    }
}

TEST(TextPane, ShowOffsetAtTopAndSetSelectionScroll) {
    const QString text = novelText(3'000'000);
    Pane p(text);
    // A heading far into the text, well past the first screen.
    const qsizetype deep = text.indexOf(QStringLiteral("第100章"));
    ASSERT_GT(deep, 0);
    p.pane.showOffsetAtTop(deep);
    EXPECT_EQ(p.pane.topOffset(), deep);
    // setSelection takes a start and a length: the caret goes to the selection's end, text size -
    // 10.
    p.pane.setSelection(text.size() - 20, 10);
    EXPECT_EQ(p.pane.selectionStart(), text.size() - 20);
    EXPECT_EQ(p.pane.caretOffset(), text.size() - 10);
    EXPECT_TRUE(p.pane.characterRect(p.pane.caretOffset()).isValid());
    // Start plus length would pass the end, so the caret is held at the text's size.
    p.pane.setSelection(text.size() - 3, 10);
    EXPECT_EQ(p.pane.caretOffset(), text.size()) << "kept inside the text";
}

// Texts of odd shapes show, scroll to their end and give back their offsets.
TEST(TextPane, OddShapedTextsShowAndScroll) {
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"one line of 5 million characters", QString(5'000'000, u'字')},
        {"two million empty lines", QString(2'000'000, u'\n')},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        Pane p(c.text);
        QScrollBar* bar = p.pane.verticalScrollBar();
        bar->setValue(bar->maximum());
        key(p.pane, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.pane.caretOffset(), c.text.size()) << c.what;
        // The position after the last character has a box too, including in the empty text.
        EXPECT_TRUE(p.pane.characterRect(c.text.size()).isValid()) << c.what;
        for (int i = 0; i < 5; ++i) bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_LE(p.pane.topOffset(), c.text.size()) << c.what;
        p.pane.showOffsetAtTop(c.text.size() / 2);
        // The test allows the top to differ from the requested offset by up to 200 characters.
        EXPECT_LE(std::abs(p.pane.topOffset() - c.text.size() / 2), 200) << c.what;
    }
}

TEST(TextPane, AccessibilityToolsSeeATextField) {
    // Four characters, a space, five letters, a line end and six letters: 17 characters.
    Pane p(QStringLiteral("你好世界 hello\nsecond"));
    // Characters 2 to 5 are selected, with the caret at 5.
    p.pane.setSelection(2, 3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&p.pane);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().readOnly);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 17);
    EXPECT_EQ(text->text(0, 4), "你好世界");
    EXPECT_EQ(text->cursorPosition(), 5);
    int start = -1, end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // A point at the centre of character 7's box maps back to offset 7.
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(7).center()), 7);
    // Setting the cursor through the accessible interface moves the pane's caret and drops the
    // selection.
    text->setCursorPosition(16);
    EXPECT_EQ(p.pane.caretOffset(), 16);
    EXPECT_EQ(text->selectionCount(), 0);
}

}  // namespace
}  // namespace platform
