// The chapters of a text in the main window and the full-screen reader: the list, the current
// chapter as the caret or the view moves, the keys, and the status line and title that name it.
#include "platform/chapter_list.h"
#include "platform/text_pane.h"
#include "reader/form_book.h"
#include "support/encoded_text.h"
#include "support/wait.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace browser_test {
namespace {

using testing_support::waitUntil;

QString filler(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i) text += "　　山裡的雪化得特別早，少年背著柴火從後山下來。\r\n";
    return text;
}

// A novel stored as Big5, as texts from Taiwan come: read right, its chapters found.
const QString kNovel = "書名：山中記\r\n第一章 出發\r\n" + filler(60) + "　第二章 歸來\r\n" + filler(60) +
                       "第一封信是母親寫的。\r\n第三章 尾聲\r\n" + filler(60);

class ChaptersTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(library));
        ids["Novel"] = book.insertRec(ids["Beta"], "Novel", "txt",
                                      testing_support::encodedText("BIG5", kNovel.toStdString()));
    }

    // The offset of the line of the heading, line ends counted as one.
    static int headingOffset(const QString& heading) {
        QString text = kNovel;
        text.replace("\r\n", "\n");
        return int(text.lastIndexOf('\n', text.indexOf(heading)) + 1);
    }

    static void trigger(QWidget* scope, const char* name) {
        auto* action = scope->findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
};

TEST_F(ChaptersTest, TheMainWindowListsMarksAndStepsThroughChapters) {
    auto& w = open(QString::fromStdString(library));
    click("Beta");
    click("Novel");
    EXPECT_TRUE(w.rt1->toPlainText().startsWith("書名：山中記\n第一章 出發\n"));
    platform::ChapterList* list = w.chapterList;
    ASSERT_TRUE(waitUntil([&] { return list->chapterCount() == 3; }, 10000));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->item(0)->text(), "第一章 出發");
    EXPECT_EQ(list->item(1)->text(), "第二章 歸來");
    EXPECT_EQ(list->item(2)->text(), "第三章 尾聲");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Chapters");
    EXPECT_EQ(accessible->child(1)->text(QAccessible::Name), "第二章 歸來");

    // The caret before the first heading: no chapter; inside the second: marked and named.
    EXPECT_EQ(list->currentChapter(), -1);
    const QString documentStatus = w.statusText(1);
    w.rt1->setCaretOffset(headingOffset("第二章") + 30);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(w.statusText(1), documentStatus + "  第二章 歸來");

    // The keys step from chapter to chapter and put each heading at the top.
    trigger(w.Picture3, "nextChapter");
    EXPECT_EQ(w.rt1->caretOffset(), headingOffset("第三章"));
    EXPECT_EQ(w.rt1->topOffset(), headingOffset("第三章"));
    EXPECT_EQ(w.statusText(1), documentStatus + "  第三章 尾聲");
    trigger(w.Picture3, "nextChapter");  // past the last: stays
    EXPECT_EQ(list->currentChapter(), 2);
    trigger(w.Picture3, "previousChapter");
    EXPECT_EQ(w.rt1->topOffset(), headingOffset("第二章"));
    EXPECT_EQ(w.Picture3->findChild<QAction*>("nextChapter")->shortcut(), QKeySequence("Ctrl+PgDown"));

    // Choosing from the list puts the heading at the top; the caret follows.
    list->itemClicked(list->item(0));
    EXPECT_EQ(w.rt1->topOffset(), headingOffset("第一章"));
    EXPECT_EQ(w.rt1->caretOffset(), headingOffset("第一章"));
    EXPECT_EQ(list->currentRow(), 0);

    // F9 takes the focus to the list; a text without headings has none.
    w.activateWindow();
    trigger(w.Picture3, "openChapterList");
    click("Second");
    ASSERT_TRUE(waitUntil([&] { return !list->finding(); }, 10000));
    EXPECT_EQ(list->chapterCount(), 0);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ChaptersTest, TheReaderOpensTheListAndNamesTheChapterAtTheTop) {
    auto& w = open(QString::fromStdString(library));
    click("Beta");
    click("Novel");
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    platform::ChapterList* list = book->chapterList;
    ASSERT_TRUE(waitUntil([&] { return list->chapterCount() == 3; }, 10000));
    EXPECT_TRUE(book->cmdChapters->isEnabled());
    const QString title = QString::fromStdString(w.cbook.getPPathName(ids["Novel"], false));
    EXPECT_EQ(book->Label1->text(), title);

    book->cmdChapters->click();
    EXPECT_TRUE(list->isVisible());
    list->itemClicked(list->item(1));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(book->Label1->text(), title + "  第二章 歸來");
    EXPECT_EQ(book->rt1->topOffset(), headingOffset("第二章"));

    trigger(book, "nextChapter");
    EXPECT_EQ(book->Label1->text(), title + "  第三章 尾聲");
    trigger(book, "openChapterList");
    EXPECT_TRUE(list->isVisible());
    trigger(book, "openChapterList");
    EXPECT_FALSE(list->isVisible());

    // Scrolling back to the start leaves the chapters behind: the plain title again.
    book->rt1->showOffsetAtTop(0);
    EXPECT_EQ(book->Label1->text(), title);
}

}  // namespace
}  // namespace browser_test
