// The main window on a text of a few megabytes: the caret and selection at its end, the reading
// position kept near its end, and the hand-over to the reader and back.
#include "reader/form_book.h"
#include "support/novel_text.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class LargeTextTest : public browser_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Stored with Windows line ends, shown with one character for each.
        novel = testing_support::novelText(3'000'000);
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(library));
        ids["Novel"] = book.insertNRBT(ids["Alpha"], "Novel",
                                       QString(novel).replace("\n", "\r\n").toStdString());
        book.closeDB();
    }
    browser::MainWindow& openOnNovel() {
        browser::MainWindow& w = open(QString::fromStdString(library));
        click("Alpha");
        click("Novel");
        return w;
    }
    void key(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &press);
    }
    QString novel;
};

TEST_F(LargeTextTest, CaretAndSelectionAtTheEndOfALongText) {
    browser::MainWindow& w = openOnNovel();
    ASSERT_EQ(w.rt1->toPlainText(), novel);
    EXPECT_EQ(w.rt1->selectedText(), novel.left(2)) << "opened with its first two characters selected";
    key(w.rt1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.rt1->caretOffset(), novel.size());
    key(w.rt1, Qt::Key_Left, Qt::ShiftModifier);
    key(w.rt1, Qt::Key_Left, Qt::ShiftModifier);
    key(w.rt1, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(w.rt1->selectedText(), novel.right(3));
    key(w.rt1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), novel.right(3));
    EXPECT_TRUE(w.rt1->characterRect(novel.size() - 3).isValid()) << "in view";
}

TEST_F(LargeTextTest, TheReadingPositionNearTheEndComesBackWithTenCharactersSelected) {
    browser::MainWindow& w = openOnNovel();
    const qsizetype nearEnd = novel.size() - 100;
    w.rt1->setCaretOffset(nearEnd);
    window.reset();  // keeps the reading position

    browser::MainWindow& again = open("");
    ASSERT_EQ(again.rt1->length(), novel.size());
    EXPECT_EQ(again.rt1->selectionStart(), nearEnd);
    EXPECT_EQ(again.rt1->selectedText(), novel.mid(nearEnd, 10));
    EXPECT_TRUE(again.rt1->characterRect(again.rt1->caretOffset()).isValid()) << "scrolled into view";
}

TEST_F(LargeTextTest, TheReaderTakesTheWholeTextAndGivesThePositionBack) {
    browser::MainWindow& w = openOnNovel();
    const qsizetype deep = novel.size() * 3 / 4;
    w.rt1->setCaretOffset(deep);
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->rt1->length(), novel.size());
    EXPECT_EQ(book->rt1->selectionStart(), deep);
    EXPECT_TRUE(book->rt1->characterRect(deep).isValid()) << "the reader opens at the caret";
    book->rt1->setCaretOffset(novel.size() - 1);
    book->cmdOK->click();
    EXPECT_EQ(w.rt1->selectionStart(), novel.size() - 1);
    EXPECT_EQ(w.rt1->selectionEnd(), novel.size()) << "eight asked, as many as the text has";
}

}  // namespace
