// The full-screen reader driven offscreen: hand-over, keys and mouse, auto-scroll on the
// test's own frames and clock (and on the display's), next document, look and background.
#include "aids/dictionary_fixture.h"
#include "platform/colour.h"
#include "platform/dialogs.h"
#include "reader/form_book.h"
#include "support/novel_text.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using reader::FormBook;

// Builds a text of numbered lines, each ending in a newline. 400 of them are taller than the
// 800×600 reader, so an auto-scroll has room to move without reaching the end.
QString longText(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i) text += QString("line %1 of a long story\n").arg(i);
    return text;
}

// Sends one mouse event synchronously at a point in the target's own coordinates. A release
// carries no held buttons, while a press holds the button it reports.
void press(QWidget* target, Qt::MouseButton button, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Delivers an Esc press straight to the given widget, so a test can choose which part of the
// reader receives it.
void escape(QWidget* target) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class FormBookTest : public ::testing::Test {
protected:
    // The reader goes first. The global dialog answers are then cleared so that a later test gets
    // no lambdas that captured this test's locals by reference.
    void TearDown() override {
        book.reset();
        platform::dialogAnswers() = {};
    }

    // The reader with links that record what it asks of the main window.
    FormBook& make(const reader::ReaderLook& look = {}, reader::ReaderShared shared = {}) {
        reader::FormBookLinks links;
        // Records each request's direction and test-clock time. It answers an empty text when
        // nextTexts is empty, or else picks from nextTexts by the number of requests so far. With
        // one entry that is always the entry; with two, the first request (count 1) gets index 1.
        links.nextText = [this](int direction) {
            directions.push_back(direction);
            nextTextAtMs.push_back(clockMs);
            return nextTexts.empty() ? QString() : nextTexts[directions.size() % nextTexts.size()];
        };
        links.handBackCaret = [this](int caret, int length) { handedBack.emplace_back(caret, length); };
        links.speedChanged = [this](int level) { levels.push_back(level); };
        // Counts every picture request and answers the fixture's picture, which stays null unless
        // a test such as BackgroundTest fills it.
        links.backPicture = [this](int) { ++picturesAsked; return picture; };
        // The reader's seconds clock is the field now, which only the tests move, by hand.
        links.nowSeconds = [this] { return now; };
        links.explainModule = explain;
        if (!displayFrames) {
            // Frames of frameMs each on a clock of the test's; onFrame runs what happens while one
            // frame is awaited (keys, clicks), and a quit answers false.
            links.nextFrame = [this] {
                // The count rises before onFrame runs, so onFrame first sees 1. With quitAtFrame
                // 30, the 30th call answers false.
                ++frames;
                clockMs += frameMs;
                if (onFrame) onFrame(frames);
                return !quitAtFrame || frames < quitAtFrame;
            };
            // The scroll's clock is the test clock too, so speeds are measured in test
            // milliseconds rather than wall time. With displayFrames set, both links stay unset.
            links.scrollClockMs = [this] { return clockMs; };
        }
        // These are reset on each make, because several tests build a new reader per case and the
        // links read these fields live through this.
        frames = 0;
        clockMs = 0;
        quitAtFrame = 0;
        onFrame = nullptr;
        book = std::make_unique<FormBook>(look, std::move(links));
        // The shared settings are handed over after construction. The fixed 800×600 size keeps
        // scroll positions independent of the screen.
        book->setShared(shared);
        book->resize(800, 600);
        return *book;
    }

    // Sets title, text and caret first and shows the reader last. The first test shows that a
    // hand-over made while hidden is taken up on the next show.
    void open(const QString& text, int caret = 0) {
        book->setTitleStr("Root/Alpha");
        book->setBuffer(text);
        book->setSelstart(caret);
        book->show();
    }

    // Positions are pixels of the text pane's own vertical scroll bar, not of VScroll1, which
    // moves by lines.
    int scrollValue() const { return book->rt1->verticalScrollBar()->value(); }
    QScrollBar* scrollBar() const { return book->rt1->verticalScrollBar(); }

    // Scrolls from the top at the level and answers the position reached at clock ms (the
    // scroll is stopped in the frame after it).
    int scrolledAfter(int level, qint64 ms) {
        reader::ReaderShared shared;
        shared.wSleep = level;
        book->setShared(shared);
        scrollBar()->setValue(0);
        // The stop is requested in the first frame whose clock is past until, and the expected
        // values are the position at until itself. At level 0 with 17 ms frames and 1020 ms, that
        // gives round(60 × 1.02) = 61.
        const qint64 until = clockMs + ms;
        onFrame = [this, until](int) {
            if (clockMs > until) book->requestStop();
        };
        book->autoScroll();
        return scrollValue();
    }

    std::unique_ptr<FormBook> book;
    // directions holds each next-document request, levels each speed reported, and handedBack each
    // caret and selection length given back.
    std::vector<int> directions, levels;
    std::vector<qint64> nextTextAtMs;
    std::vector<std::pair<int, int>> handedBack;
    std::vector<QString> nextTexts;
    // The scroll's frames: the test's own unless displayFrames asks for the display's.
    bool displayFrames = false;
    int frames = 0;
    qint64 clockMs = 0;
    // make leaves this alone, so a case that needs another frame length sets it after make.
    qint64 frameMs = 10;
    int quitAtFrame = 0;  // 0: no quit
    std::function<void(int frame)> onFrame;
    QImage picture;
    int picturesAsked = 0;
    aids::ExplainModule* explain = nullptr;
    // These are seconds answered by nowSeconds. The background tests move it forward by hand to
    // pass the show period.
    qint64 now = 1000;
};

TEST_F(FormBookTest, ShowsTheTextHandedOverWithFiveCharactersSelectedAtTheCaret) {
    make();
    open("0123456789 and more", 3);
    EXPECT_EQ(book->rt1->toPlainText(), "0123456789 and more");
    EXPECT_EQ(book->Label1->text(), "Root/Alpha");
    EXPECT_EQ(book->rt1->selectionStart(), 3);
    EXPECT_EQ(book->rt1->selectedText(), "34567");
    EXPECT_EQ(book->selstart(), 3);
    // Coming back to the reader keeps the place reached meanwhile; a new hand-over replaces it.
    book->showNextDoc(1);
    book->hide();
    book->show();
    // No next texts are set, so showNextDoc receives an empty text, and that text is still shown
    // after the hide and show.
    EXPECT_EQ(book->rt1->toPlainText(), QString());
    book->setBuffer("another text");
    book->setSelstart(99);
    book->hide();
    book->show();
    EXPECT_EQ(book->rt1->toPlainText(), "another text");
    EXPECT_EQ(book->selstart(), 12);  // a caret beyond the text lands at its end
}

TEST_F(FormBookTest, FirstEscapeArmsTheStopAndTheSecondCloses) {
    make();
    open("text");
    escape(book->rt1);
    EXPECT_TRUE(book->isVisible());
    EXPECT_TRUE(book->stopRequested());
    escape(book->rt1);
    EXPECT_FALSE(book->isVisible());
    // Opened again: the first Esc arms again.
    open("text");
    escape(book->rt1);
    EXPECT_TRUE(book->isVisible());
    // Esc on the scroll button only stops.
    open("text");
    escape(book->Command1);
    EXPECT_TRUE(book->stopRequested());
    escape(book->Command1);
    EXPECT_TRUE(book->isVisible());
    // Elsewhere in the window Esc is what it is in the text.
    escape(book->Command2);
    EXPECT_FALSE(book->isVisible());
}

TEST_F(FormBookTest, ReleasingAButtonButTheRightExplainsTheWordAtTheCaret) {
    testing_support::TempDir folder;
    aids_test::copyJetDictionary(folder.path());
    aids::ExplainModule module;
    ASSERT_TRUE(module.openDictionary(folder.path()));
    explain = &module;
    // Mode 0 leaves the caret's word unexplained. Mode 1 shows its reading as the text pane's
    // tooltip.
    for (const int mode : {0, 1}) {
        reader::ReaderShared shared;
        shared.explainMode = mode;
        make({}, shared);
        open("我爱读书", 3);  // the caret's selection is "书"
        QWidget* viewport = book->rt1->viewport();
        // A right release explains nothing in either mode; in the next test a right press changes
        // the speed instead.
        press(viewport, Qt::RightButton, QPoint(5, 5), QEvent::MouseButtonRelease);
        QApplication::sendPostedEvents();  // the explanation runs once the release is handled
        EXPECT_EQ(book->rt1->toolTip(), QString());
        press(viewport, Qt::LeftButton, QPoint(5, 5), QEvent::MouseButtonRelease);
        QApplication::sendPostedEvents();
        EXPECT_EQ(book->rt1->toolTip(), mode == 0 ? QString() : QString("shū")) << mode;
    }
}

TEST_F(FormBookTest, RightPressChangesTheSpeedByHalfAndWraps) {
    struct Case {
        int level;
        bool rightHalf;
        int expected;
    };
    // The right half raises the level by one and the left half lowers it, wrapping across 0 to 15.
    // So 15 on the right gives 0, 0 on the left gives 15, and 6 gives 7 or 5.
    for (const Case c : {Case{15, true, 0}, Case{0, false, 15}, Case{6, true, 7}, Case{6, false, 5}}) {
        reader::ReaderShared shared;
        shared.wSleep = c.level;
        make({}, shared);
        open("text");
        levels.clear();
        QWidget* viewport = book->rt1->viewport();
        press(viewport, Qt::RightButton, QPoint(c.rightHalf ? viewport->width() - 5 : 5, 10));
        EXPECT_EQ(book->shared().wSleep, c.expected) << c.level << " " << c.rightHalf;
        // Each change reaches the main window once, with the new level.
        EXPECT_EQ(levels, std::vector<int>{c.expected});
    }
}

TEST_F(FormBookTest, AutoScrollPositionFollowsTheTimeAtTheLevelsSpeed) {
    struct Case {
        int level;
        qint64 ms;
        qint64 frameMs;
        int expected;
    };
    // 60 px/s at level 0, 12.63 at level 1, 2.553 at level 6, 1.048 at level 15; late frames keep
    // the speed.
    for (const Case c : {Case{0, 1000, 10, 60}, Case{0, 250, 10, 15}, Case{0, 1000, 100, 60}, Case{0, 1020, 17, 61},
                         Case{1, 1000, 10, 13}, Case{1, 3000, 250, 38}, Case{6, 10000, 100, 26},
                         Case{15, 10000, 100, 10}, Case{15, 1000, 10, 1}}) {
        make();
        open(longText(400));
        frameMs = c.frameMs;
        EXPECT_EQ(scrolledAfter(c.level, c.ms), c.expected) << c.level << " after " << c.ms << " ms";
        EXPECT_FALSE(book->scrolling());
        // None of these scrolls reaches the end of 400 lines, so no next document is asked for.
        EXPECT_TRUE(directions.empty());
    }
    EXPECT_DOUBLE_EQ(reader::autoScrollSpeed(0), 60.0);
    EXPECT_NEAR(reader::autoScrollSpeed(1), 12.632, 0.001);
    EXPECT_NEAR(reader::autoScrollSpeed(15), 1.048, 0.001);
    EXPECT_DOUBLE_EQ(reader::autoScrollSpeed(99), reader::autoScrollSpeed(15)) << "levels out of range are clamped";
    EXPECT_DOUBLE_EQ(reader::autoScrollSpeed(-1), 60.0);
}

TEST_F(FormBookTest, ASpeedChangeMidScrollKeepsThePositionContinuous) {
    struct Case {
        int level;
        bool rightHalf;  // slower
        int expected;    // after 1 s at the first level and 0.5 s at the next
    };
    // 60 + 6.32, 12.63 + 30, 1.05 + 30
    for (const Case c : {Case{0, true, 66}, Case{1, false, 43}, Case{15, true, 31}}) {
        reader::ReaderShared shared;
        shared.wSleep = c.level;
        make({}, shared);
        open(longText(400));
        std::vector<int> positions;
        onFrame = [&](int) {
            positions.push_back(scrollValue());
            // Frames of 10 ms land exactly on 1000, so the speed changes once, after a full second
            // at the first level.
            if (clockMs == 1000) {
                QWidget* viewport = book->rt1->viewport();
                press(viewport, Qt::RightButton, QPoint(c.rightHalf ? viewport->width() - 5 : 5, 10));
            }
            if (clockMs > 1500) book->requestStop();
        };
        book->autoScroll();
        EXPECT_EQ(scrollValue(), c.expected) << c.level;
        // Neighbouring frames differ by at most a pixel, so after the change the scroll goes on
        // from where it was. Recomputing from the start at the new speed would drop level 0's 60
        // px to about 13 at level 1.
        for (size_t i = 1; i < positions.size(); ++i)
            ASSERT_LE(std::abs(positions[i] - positions[i - 1]), 1) << c.level << " jumps at frame " << i;
    }
}

TEST_F(FormBookTest, ScrollingByHandMidScrollGoesOnFromThere) {
    reader::ReaderShared shared;
    shared.wSleep = 0;
    make({}, shared);
    open(longText(400));
    onFrame = [this](int) {
        // At 500 ms the scroll is at 30 px. Moved to 200, it goes on at 60 px/s for 500 ms more
        // and reaches 230.
        if (clockMs == 500) scrollBar()->setValue(200);  // the wheel or VScroll1
        if (clockMs > 1000) book->requestStop();
    };
    book->autoScroll();
    EXPECT_EQ(scrollValue(), 230);
}

TEST_F(FormBookTest, EscLeftPressOrClosingStopsTheScrollWithinOneFrame) {
    struct Case {
        const char* what;
        std::function<void(FormBook&)> act;
        bool staysOpen;
    };
    const std::vector<Case> cases = {
        {"Esc in the text", [](FormBook& b) { escape(b.rt1); }, true},
        {"Esc on Scroll", [](FormBook& b) { escape(b.Command1); }, true},
        {"left press", [](FormBook& b) { press(b.rt1->viewport(), Qt::LeftButton, QPoint(10, 10)); }, true},
        {"closing", [](FormBook& b) { b.close(); }, false},
    };
    for (const Case& c : cases) {
        reader::ReaderShared shared;
        shared.wSleep = 0;
        make({}, shared);
        open(longText(400));
        int stoppedAt = -1;
        onFrame = [&](int frame) {
            // Frames 1 to 19 only scroll. At frame 20 the position is taken and the stop is made
            // from inside the frame wait, where a real key or click would arrive.
            if (frame < 20) return;
            stoppedAt = scrollValue();
            c.act(*book);
        };
        // Command1 is the Scroll button, and clicking it starts the scroll.
        book->Command1->click();
        EXPECT_EQ(frames, 20) << c.what << ": no frame awaited after the stop";
        EXPECT_EQ(scrollValue(), stoppedAt) << c.what << ": no step after the stop";
        EXPECT_GT(stoppedAt, 0) << c.what;
        EXPECT_FALSE(book->scrolling()) << c.what;
        EXPECT_EQ(book->isVisible(), c.staysOpen) << c.what;
    }
}

TEST_F(FormBookTest, AQuitEndsTheScrollAtOnceEvenDuringTheRestAtTheEnd) {
    // The long text is still moving at frame 30, while the empty one is already at its end, where
    // the scroll rests before moving on. A false from nextFrame ends both.
    for (const QString& text : {longText(400), QString()}) {
        make();
        open(text);
        quitAtFrame = 30;
        book->autoScroll();
        EXPECT_EQ(frames, 30);
        EXPECT_FALSE(book->scrolling());
        EXPECT_TRUE(directions.empty());
        EXPECT_TRUE(book->isVisible());
    }
}

// With the display's own frames: a quit of the program (QCoreApplication::quit or exit) ends a
// running scroll within a frame, and the main loop returns.
TEST_F(FormBookTest, QuittingTheProgramEndsARunningScroll) {
    displayFrames = true;
    reader::ReaderShared shared;
    shared.wSleep = 0;
    for (const bool viaExit : {false, true}) {
        make({}, shared);
        open(longText(400));
        bool ended = false, watchdog = false;
        int movedBeforeQuit = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waits until the scroll has moved 3 px, so the quit lands on a running scroll.
            if (scrollValue() < 3) return;
            movedBeforeQuit = scrollValue();
            poll.stop();
            if (viaExit) QCoreApplication::exit(0);
            else QCoreApplication::quit();
        });
        // The scroll starts from inside exec, so autoScroll runs within the main loop, and ended
        // is set only once it returns.
        QTimer::singleShot(0, [&] {
            poll.start(5);
            book->autoScroll();
            ended = true;
        });
        // After 20 s the watchdog stops the scroll, so a hang fails the test instead of blocking
        // it.
        QTimer::singleShot(20'000, [&] {
            watchdog = true;
            book->requestStop();
        });
        QCoreApplication::exec();
        EXPECT_TRUE(ended) << viaExit;
        EXPECT_FALSE(watchdog) << viaExit << ": the scroll ran on after the quit";
        EXPECT_GE(movedBeforeQuit, 3) << viaExit;
        // At most one more pixel may pass between the poll reading the position and the quit
        // taking effect.
        EXPECT_LE(scrollValue(), movedBeforeQuit + 1) << viaExit;
        EXPECT_FALSE(book->scrolling());
    }
}

TEST_F(FormBookTest, AutoScrollRestsAtTheEndOfATextThenMovesOnToTheNextDocument) {
    // A short text, and one of a few megabytes started near its end.
    for (const QString& text : {longText(100), testing_support::novelText(3'000'000)}) {
        reader::ReaderShared shared;
        shared.wSleep = 0;
        make({}, shared);
        directions.clear();
        nextTextAtMs.clear();
        nextTexts = {longText(400)};
        open(text);
        // The room kept below the text lets its end come up to the top; the next document comes
        // in once position + look-ahead exceeds the maximum, not before.
        const int lookAhead = int(std::lround(book->rt1->fontMetrics().lineSpacing() * 2.2));
        scrollBar()->setValue(scrollBar()->maximum() - lookAhead);
        // Once the end is laid out, the range holds its exact height.
        scrollBar()->setValue(scrollBar()->maximum() - lookAhead);
        // This is the first position where position + lookAhead exceeds the maximum, one pixel
        // past where the test starts, and the scroll is expected to rest there.
        const int lastPosition = scrollBar()->maximum() - lookAhead + 1;
        const qint64 start = clockMs;
        std::vector<int> positions;
        onFrame = [&](int) {
            // Positions are kept only until the first next-document request, so positions.back()
            // is where the text rested.
            if (directions.empty()) positions.push_back(scrollValue());
            // Stops one second of test clock after the next document came in.
            if (!nextTextAtMs.empty() && clockMs > nextTextAtMs[0] + 1000) book->requestStop();
        };
        book->autoScroll();
        ASSERT_EQ(directions, std::vector<int>{1});
        EXPECT_EQ(positions.back(), lastPosition);
        // Counted from the start of the scroll, which is already at the end, the request comes
        // after at least the rest pause and at most three frames later.
        EXPECT_GE(nextTextAtMs[0] - start, reader::kNextDocPauseMs);
        EXPECT_LE(nextTextAtMs[0] - start, reader::kNextDocPauseMs + 3 * frameMs);
        EXPECT_EQ(book->rt1->toPlainText(), nextTexts[0]);
        EXPECT_EQ(book->rt1->caretOffset(), 0);
        // One second at level 0 on the new text gives 60 px from its top.
        EXPECT_EQ(scrollValue(), 60) << "the next text scrolls from its top";
    }
}

// A long text is laid out only where it is shown: the scroll range is the whole text's from the
// start, and the part not laid out yet is no end of the text.
TEST_F(FormBookTest, ALongTextNotLaidOutYetIsNoEndOfTheText) {
    reader::ReaderShared shared;
    shared.wSleep = 0;
    make({}, shared);
    nextTexts = {"next"};
    open(longText(40'000));
    // More than 10 px per line over 40 000 lines shows the range already covers text not yet laid
    // out.
    EXPECT_GT(scrollBar()->maximum(), 40'000 * 10) << "the whole text's height at once";
    const int middle = scrollBar()->maximum() / 2;
    scrollBar()->setValue(middle);
    onFrame = [this](int frame) {
        QCoreApplication::processEvents();  // as while a frame is awaited
        if (frame == 20) book->requestStop();
    };
    book->autoScroll();
    EXPECT_TRUE(directions.empty());
    EXPECT_GT(scrollValue(), middle + 5) << "no rest in the middle of the text";
}

TEST_F(FormBookTest, AutoScrollOnAnEmptyTextStopsDuringTheRestWithoutMovingOn) {
    make();
    open(QString());
    onFrame = [this](int frame) {
        // The stop at frame 50, after 500 ms of test clock, falls within the rest at the end of
        // the empty text, so no next document is asked for.
        if (frame == 50) book->requestStop();
    };
    book->autoScroll();
    EXPECT_EQ(frames, 50);
    EXPECT_TRUE(directions.empty());
}

// With the display's own frames the text moves and stops when asked.
TEST_F(FormBookTest, DisplayPacedScrollMovesAndStops) {
    displayFrames = true;
    reader::ReaderShared shared;
    shared.wSleep = 0;
    make({}, shared);
    open(longText(400));
    bool timedOut = false;
    QTimer poll;
    // Polls every 5 ms and stops once the text has moved 5 px. The 20 s timer only guards against
    // a scroll that never moves.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (scrollValue() >= 5) book->requestStop();
    });
    poll.start(5);
    QTimer::singleShot(20'000, [&] {
        timedOut = true;
        book->requestStop();
    });
    book->autoScroll();
    EXPECT_FALSE(timedOut);
    EXPECT_GE(scrollValue(), 5);
    EXPECT_FALSE(book->scrolling());
}

TEST_F(FormBookTest, NextAndPreviousButtonsReplaceTheTextWithTheCaretAtTheStart) {
    make();
    nextTexts = {"from the main window"};
    open("first text", 4);
    // Command6 asks for the next document (direction 1) and Command5 for the previous one (0).
    // With one next text both get it, and each replaces the text with the caret at 0.
    book->Command6->click();
    book->Command5->click();
    EXPECT_EQ(directions, (std::vector<int>{1, 0}));
    EXPECT_EQ(book->rt1->toPlainText(), "from the main window");
    EXPECT_EQ(book->rt1->caretOffset(), 0);
}

TEST_F(FormBookTest, QuitHandsTheCaretBackWithEightSelectedAndClickingTheSurfaceWithNone) {
    make();
    open("0123456789", 6);
    // The bottom-right corner of the form lies outside the text pane, so this press lands on the
    // form itself.
    press(book.get(), Qt::LeftButton, QPoint(book->width() - 1, book->height() - 1));
    book->cmdOK->click();
    EXPECT_EQ(handedBack, (std::vector<std::pair<int, int>>{{6, 0}, {6, 8}}));
    EXPECT_FALSE(book->isVisible());
}

TEST_F(FormBookTest, LookIsAppliedAndTheDialogsChangeIt) {
    reader::ReaderLook look;
    look.font.name = "Noto Sans CJK SC";
    look.font.size = 21;
    look.font.bold = true;
    look.font.italic = true;
    // Colours are packed with red in the low byte, as these two values show.
    look.backColour = 0x00FF0000;  // blue
    look.foreColour = 0x000000FF;  // red
    make(look);
    open("text");
    EXPECT_EQ(book->rt1->font().pointSizeF(), 21);
    EXPECT_TRUE(book->rt1->font().bold());
    EXPECT_TRUE(book->rt1->font().italic());
    EXPECT_EQ(book->rt1->palette().color(QPalette::Base), QColor(Qt::blue));
    EXPECT_EQ(book->rt1->palette().color(QPalette::Text), QColor(Qt::red));

    QString fontTitle, colourTitle;
    // dialogAnswers routes Command2's font dialog and Command3's colour dialog to these lambdas.
    // The font lambda receives the current font with the text colour, and the colour lambda
    // receives the back colour.
    platform::dialogAnswers().font = [&](const QString& title, const platform::FontChoice& initial) {
        fontTitle = title;
        EXPECT_EQ(initial.colour, QColor(Qt::red));
        QFont font = initial.font;
        font.setPointSize(9);
        font.setBold(false);
        return std::optional<platform::FontChoice>({font, QColor(Qt::green)});
    };
    platform::dialogAnswers().colour = [&](const QString& title, const QColor& initial) {
        colourTitle = title;
        EXPECT_EQ(initial, QColor(Qt::blue));
        return std::optional<QColor>(QColor(Qt::yellow));
    };
    book->Command2->click();
    book->Command3->click();
    EXPECT_EQ(fontTitle, "Please Select Font");
    EXPECT_EQ(colourTitle, "Please Back Color");
    const reader::ReaderLook now = book->look();
    EXPECT_EQ(now.font.size, 9);
    EXPECT_FALSE(now.font.bold);
    EXPECT_TRUE(now.font.italic) << "what the dialog did not change stays";
    EXPECT_EQ(now.foreColour, platform::rgbFromColour(Qt::green));
    EXPECT_EQ(now.backColour, platform::rgbFromColour(Qt::yellow));

    // Refused dialogs change nothing.
    platform::dialogAnswers().font = [](const QString&, const platform::FontChoice&) {
        return std::optional<platform::FontChoice>();
    };
    platform::dialogAnswers().colour = [](const QString&, const QColor&) { return std::optional<QColor>(); };
    book->Command2->click();
    book->Command3->click();
    EXPECT_EQ(book->look().font.size, 9);
    EXPECT_EQ(book->look().backColour, platform::rgbFromColour(Qt::yellow));
}

TEST_F(FormBookTest, ScrollBarAndLineScrollingMoveByLines) {
    make();
    open(longText(400));
    book->rt1->verticalScrollBar()->setValue(0);
    const int line = book->rt1->fontMetrics().lineSpacing();
    // VScroll1 counts lines: one unit moves the text pane by one line spacing. ScrollDown twice
    // and then ScrollUp once leaves it one line down.
    book->VScroll1->setValue(book->VScroll1->value() + 1);
    EXPECT_EQ(scrollValue(), line);
    book->VScroll1->setValue(book->VScroll1->value() - 1);
    EXPECT_EQ(scrollValue(), 0);
    book->ScrollDown();
    book->ScrollDown();
    book->ScrollUp();
    EXPECT_EQ(scrollValue(), line);
    // At least 400, since any of the 400 lines may wrap into more.
    EXPECT_GE(book->GetLineCount(), 400);
}

// A large font, as on a high-DPI screen: the buttons keep their captions whole and stay in the
// window, and the text wraps within the view, selects whole and scrolls to its end.
TEST_F(FormBookTest, LargeFontsKeepTheWholeTextReadableAndTheButtonsInReach) {
    struct AppFont {
        // Restores the application font when the test ends, so later tests lay out at the usual
        // size.
        QFont saved = QApplication::font();
        ~AppFont() { QApplication::setFont(saved); }
    } appFont;
    QFont large = appFont.saved;
    large.setPointSize(28);
    QApplication::setFont(large);
    reader::ReaderLook look;
    look.font.size = 72;
    make(look);
    const QString text = QString("一个没有空格的很长的句子").repeated(30) + "\nNoSpacesInThisVeryLongWord" +
                         QString("x").repeated(200) + "\n" + longText(30) + "the end";
    open(text);
    const std::vector<QPushButton*> buttons = {book->cmdOK,    book->Command6, book->Command5,
                                               book->Command1, book->Command3, book->Command2};
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QPushButton* button = buttons[i];
        EXPECT_TRUE(book->rect().contains(button->geometry())) << button->objectName().toStdString();
        EXPECT_GE(button->height(), button->fontMetrics().height()) << button->objectName().toStdString();
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
            << button->objectName().toStdString();
        EXPECT_EQ(button->height(), buttons[0]->height()) << "one row height";
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(button->geometry().intersects(buttons[j]->geometry()))
                << button->objectName().toStdString() << " " << buttons[j]->objectName().toStdString();
    }
    EXPECT_LE(book->Picture1->geometry().bottom(), book->cmdOK->y()) << "the text ends above the buttons";

    platform::TextPane* rt1 = book->rt1;
    // Where the scroll moves on to the next document, the last line is still in view.
    const int lookAhead = int(std::lround(rt1->fontMetrics().lineSpacing() * 2.2));
    scrollBar()->setValue(scrollBar()->maximum() - lookAhead);
    EXPECT_TRUE(rt1->viewport()->rect().contains(rt1->characterRect(text.size() - 1)));
    rt1->selectAll();
    // Selecting all must give back the text unchanged despite all the wrapping.
    EXPECT_EQ(rt1->selectedText(), text);
}

class BackgroundTest : public FormBookTest {
protected:
    // Writes a 40×30 red PNG into the temp folder and keeps the same image as the fixture's
    // picture, which the backPicture link answers.
    void SetUp() override {
        picture = QImage(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        pictureFile = dir.file("back.png");
        picture.save(QString::fromStdString(pictureFile));
    }
    // Builds shared settings that name a picture source, a file or a folder, and its show time in
    // seconds, leaving every other field at its default.
    reader::ReaderShared source(const std::string& path, int showTime) {
        reader::ReaderShared shared;
        shared.backPicFile = QString::fromStdString(path);
        shared.backPicShowTime = showTime;
        return shared;
    }
    testing_support::TempDir dir;
    std::string pictureFile;
};

TEST_F(BackgroundTest, APictureFileIsDrawnOnShowingOnlyWithAShowTimeAndNeverRotated) {
    make({}, source(pictureFile, 0));
    open("text");
    // A show time of 0 draws nothing and asks for no picture.
    EXPECT_TRUE(book->backPicture().isNull());
    EXPECT_EQ(picturesAsked, 0);

    make({}, source(pictureFile, 5));
    open("text");
    EXPECT_FALSE(book->backPicture().isNull());
    // The file is drawn scaled to Picture1's size.
    EXPECT_EQ(book->backPicture().size(), book->Picture1->size());
    book->resize(900, 700);
    EXPECT_EQ(book->backPicture().size(), book->Picture1->size()) << "drawn again for the new size";
    const int asked = picturesAsked;
    // For a single file, ticks even a minute apart ask the link for no picture.
    book->backPicTick();
    now += 60;
    book->backPicTick();
    EXPECT_EQ(picturesAsked, asked);
}

TEST_F(BackgroundTest, AFolderIsFirstDrawnWhenThePeriodHasElapsedAndNotWhileScrolling) {
    make({}, source(dir.path(), 5));
    open(longText(400));
    EXPECT_TRUE(book->backPicture().isNull());
    book->backPicTick();  // the first tick starts the clock
    now += 5;
    // Exactly 5 s after the first tick is not yet enough; at 6 s the link is asked once.
    book->backPicTick();
    EXPECT_EQ(picturesAsked, 0);
    now += 1;
    book->backPicTick();
    EXPECT_EQ(picturesAsked, 1);
    EXPECT_FALSE(book->backPicture().isNull());

    now += 100;
    // Ticks arrive in each scroll frame long past the period, yet the link is not asked while the
    // text moves.
    onFrame = [this](int frame) {
        book->backPicTick();
        if (frame == 2) book->requestStop();
    };
    book->autoScroll();
    EXPECT_EQ(picturesAsked, 1) << "no change while the text moves";
    EXPECT_EQ(book->shared().backPicShowTime, 5) << "the show time comes back after the scroll";
}

}  // namespace
