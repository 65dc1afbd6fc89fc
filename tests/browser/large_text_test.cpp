// The main window on a text of a few megabytes: shown from its first piece while the rest is
// read, the caret and selection at its end, the reading position kept near its end, content
// damaged near its end, and the hand-over to the reader and back.
#include "platform/chapter_list.h"
#include "reader/form_book.h"
#include "support/novel_text.h"
#include "support/wait.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

// Each test gets a library in which a document named Novel lies under Alpha. Its content is built
// by novelText with 3'000'000 as its argument, and ids["Novel"] keeps the record's id. Tests open
// the document through openOnNovel and, where they need the whole text, wait with loaded.
class LargeTextTest : public browser_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Stored with Windows line ends, shown with one character for each.
        novel = testing_support::novelText(3'000'000);
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(library));
        // The stored copy turns each "\n" into "\r\n", while novel keeps "\n". Every comparison
        // against novel therefore checks that the window folds each pair back into one character.
        ids["Novel"] = book.insertNRBT(ids["Alpha"], "Novel",
                                       QString(novel).replace("\n", "\r\n").toStdString());
        book.closeDB();
    }
    // Clicks Alpha and then Novel, the way a user reaches the document. The window it returns may
    // still be reading, which several tests assert straight away.
    browser::MainWindow& openOnNovel() {
        browser::MainWindow& w = open(QString::fromStdString(library));
        click("Alpha");
        click("Novel");
        return w;
    }
    // Sends only a KeyPress, with no release, and sends it synchronously, so the window's handlers
    // have run before this returns.
    void key(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &press);
    }
    // Flips a byte of the novel's stored (compressed) content `fromEnd` bytes before its end.
    void damageStoredContent(int fromEnd) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* read = nullptr;
        // Reads the content blob nr together with the flag column zed for the novel's row.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT nr, zed FROM nr WHERE id = ?", -1, &read, nullptr), SQLITE_OK);
        sqlite3_bind_int(read, 1, ids["Novel"]);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        // Requires a nonzero zed, which the message reads as compressed storage, before any byte
        // is changed.
        ASSERT_NE(sqlite3_column_int(read, 1), 0) << "stored compressed";
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(read, 0));
        std::string stored(blob, size_t(sqlite3_column_bytes(read, 0)));
        sqlite3_finalize(read);
        // XOR with 0x5A changes the byte that lies fromEnd bytes before the end. For a blob of N
        // bytes and fromEnd 64, that is index N-64. fromEnd must lie between 1 and N.
        stored[stored.size() - size_t(fromEnd)] ^= 0x5A;
        sqlite3_stmt* write = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE nr SET nr = ? WHERE id = ?", -1, &write, nullptr), SQLITE_OK);
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the bind returns.
        sqlite3_bind_blob(write, 1, stored.data(), int(stored.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(write, 2, ids["Novel"]);
        EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
        sqlite3_finalize(write);
        sqlite3_close(db);
    }
    // Polls until rt1 stops loading, with 60000 as waitUntil's limit. It returns waitUntil's
    // result, so it is false if the limit passes first.
    static bool loaded(browser::MainWindow& w) {
        return testing_support::waitUntil([&w] { return !w.rt1->loading(); }, 60000);
    }
    // The text as the window must show it, with one "\n" for each stored "\r\n".
    QString novel;
};

TEST_F(LargeTextTest, TheFirstScreenShowsWhileTheRestIsRead) {
    browser::MainWindow& w = openOnNovel();
    ASSERT_TRUE(w.rt1->loading());
    EXPECT_TRUE(w.rt1->characterRect(0).isValid()) << "the first screen is on show";
    // Even while the text is being read, the opening selection covers the first two characters, as
    // it does for a text read whole.
    EXPECT_EQ(w.rt1->selectedText(), novel.left(2));
    EXPECT_LT(w.rt1->verticalScrollBar()->value(), 10);
    EXPECT_GT(w.rt1->verticalScrollBar()->maximum(), 100000) << "the bar reckons with the whole text";
    ASSERT_TRUE(loaded(w));
    EXPECT_EQ(w.rt1->toPlainText(), novel) << "the whole text, as stored";
    EXPECT_TRUE(testing_support::waitUntil([&w] { return w.chapterList->chapterCount() > 1; }, 60000))
        << "its chapters are found once it is whole";
}

TEST_F(LargeTextTest, PlacesFarOnAskedWhileTheTextIsReadReadItFirst) {
    struct Case {
        const char* what;
        std::function<void(browser::MainWindow&)> act;
        qsizetype start, end;
        bool caretInView;
    };
    // The position 100 characters before the end, which is far beyond the first piece while
    // reading goes on.
    const qsizetype nearEnd = novel.size() - 100;
    const Case cases[] = {
        {"a selection near the end", [&](browser::MainWindow& w) { w.rt1->setSelection(nearEnd, 10); }, nearEnd,
         nearEnd + 10, true},
        {"Ctrl+End", [&](browser::MainWindow& w) { key(w.rt1, Qt::Key_End, Qt::ControlModifier); }, novel.size(),
         novel.size(), true},
        {"select all", [&](browser::MainWindow& w) { key(w.rt1, Qt::Key_A, Qt::ControlModifier); }, 0, novel.size(),
         false},
    };
    for (const Case& c : cases) {
        // Drops the previous case's window, so each case starts a fresh read of the novel.
        window.reset();
        browser::MainWindow& w = openOnNovel();
        ASSERT_TRUE(w.rt1->loading()) << c.what;
        c.act(w);
        // Acting on a far position must finish the reading before the action returns. No waiting
        // happens between the action and this check.
        EXPECT_FALSE(w.rt1->loading()) << c.what;
        EXPECT_EQ(w.rt1->selectionStart(), c.start) << c.what;
        EXPECT_EQ(w.rt1->selectionEnd(), c.end) << c.what;
        EXPECT_EQ(w.rt1->selectedText(), novel.mid(c.start, c.end - c.start)) << c.what;
        // The clamp keeps the index inside the text. After Ctrl+End the caret sits at
        // novel.size(), so the rect of the last character, novel.size()-1, is checked. Select all
        // is expected to leave that character out of view.
        EXPECT_EQ(w.rt1->characterRect(std::min(w.rt1->caretOffset(), novel.size() - 1)).isValid(), c.caretInView)
            << c.what;
    }
}

TEST_F(LargeTextTest, ContentDamagedNearItsEndIsNotShownHalfRead) {
    // Damages the stored content 64 bytes before its end, so the first pieces still read and the
    // damage is met only late.
    damageStoredContent(64);
    browser::MainWindow& w = openOnNovel();
    ASSERT_TRUE(w.rt1->loading()) << "the damage lies beyond the first pieces";
    EXPECT_TRUE(w.rt1->characterRect(0).isValid());
    ASSERT_TRUE(loaded(w));
    EXPECT_TRUE(w.rt1->toPlainText().isEmpty()) << "emptied, as unreadable content is";
    EXPECT_TRUE(testing_support::waitUntil([&w] { return w.statusText(1).contains("damaged"); }, 60000))
        << w.statusText(1).toStdString();

    // Asked for at once, the whole text is no half text either.
    window.reset();
    browser::MainWindow& again = openOnNovel();
    ASSERT_TRUE(again.rt1->loading());
    // Command4 asks for the whole text at once while the reading is still going on. The reader it
    // opens must get an empty text, not the part read so far.
    again.Command4->click();
    ASSERT_NE(again.formBook(), nullptr);
    EXPECT_EQ(again.formBook()->rt1->length(), 0);
}

TEST_F(LargeTextTest, AnotherDocumentShownEndsTheReading) {
    struct Case {
        const char* other;
        QString text;
    };
    // Story is a text with mixed scripts. Red is a picture, so the text pane must end up empty.
    const Case cases[] = {{"Story", "你好世界 hello"}, {"Red", QString()}};
    for (const Case& c : cases) {
        window.reset();
        browser::MainWindow& w = openOnNovel();
        ASSERT_TRUE(w.rt1->loading()) << c.other;
        click(c.other);
        EXPECT_FALSE(w.rt1->loading()) << c.other;
        // Delivers any posted events, so that a piece of the novel still in the queue would show
        // in the text checked next.
        ASSERT_TRUE(testing_support::deliverPosted());
        EXPECT_EQ(w.rt1->toPlainText(), c.text) << c.other;
        EXPECT_EQ(w.chapterList->chapterCount(), 0) << c.other;
    }
}

TEST_F(LargeTextTest, CaretAndSelectionAtTheEndOfALongText) {
    browser::MainWindow& w = openOnNovel();
    ASSERT_EQ(w.rt1->toPlainText(), novel);
    EXPECT_EQ(w.rt1->selectedText(), novel.left(2)) << "opened with its first two characters selected";
    key(w.rt1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.rt1->caretOffset(), novel.size());
    // Ctrl+End puts the caret at novel.size(). Each Shift+Left then extends the selection by one
    // character, so three presses select the last three.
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
    // Shuts the window, which saves the caret position with the settings.
    window.reset();  // keeps the reading position

    // Opening with no library reopens the last one from the settings.
    browser::MainWindow& again = open("");
    ASSERT_EQ(again.rt1->length(), novel.size());
    EXPECT_EQ(again.rt1->selectionStart(), nearEnd);
    // The saved position comes back as a selection of ten characters starting there.
    EXPECT_EQ(again.rt1->selectedText(), novel.mid(nearEnd, 10));
    EXPECT_TRUE(again.rt1->characterRect(again.rt1->caretOffset()).isValid()) << "scrolled into view";
}

TEST_F(LargeTextTest, TheReaderTakesTheWholeTextAndGivesThePositionBack) {
    browser::MainWindow& w = openOnNovel();
    // Three quarters of the way into the text. A length of 3,000,000 gives 2,250,000.
    const qsizetype deep = novel.size() * 3 / 4;
    w.rt1->setCaretOffset(deep);
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->rt1->length(), novel.size());
    EXPECT_EQ(book->rt1->selectionStart(), deep);
    EXPECT_TRUE(book->rt1->characterRect(deep).isValid()) << "the reader opens at the caret";
    // Moves the reader's caret to the last character, so that only one character remains after it.
    book->rt1->setCaretOffset(novel.size() - 1);
    book->cmdOK->click();
    EXPECT_EQ(w.rt1->selectionStart(), novel.size() - 1);
    EXPECT_EQ(w.rt1->selectionEnd(), novel.size()) << "eight asked, as many as the text has";
}

}  // namespace
