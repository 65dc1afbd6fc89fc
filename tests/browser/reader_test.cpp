// The main window opens the full-screen reader for a text document on show, and keeps the
// reader's settings.
#include "reader/form_book.h"
#include "window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace browser_test {
namespace {

using ReaderWindowTest = WindowTest;

// Opens the reader from the text pane at caret 3 and moves on to the next document. It then
// reopens the reader from the popup menu and quits with OK, which selects from the reader's caret
// to the end in the main pane.
TEST_F(ReaderWindowTest, FullScreenOnATextDocumentOpensTheReaderWithTheTextPane) {
    auto& w = open(QString::fromStdString(library));
    click("Alpha");
    click("Story");
    w.rt1->setCaretOffset(3);
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(book->rt1->toPlainText(), "你好世界 hello");
    // The label shows Story's path name as cbook builds it from the document's id.
    EXPECT_EQ(book->Label1->text(), QString::fromStdString(w.cbook.getPPathName(ids["Story"], false)));
    EXPECT_EQ(book->selstart(), 3);

    // The reader's next document is the main window's next document.
    book->Command6->click();
    // Command6 moves the main window's selection to the next document, Empty, and the reader shows
    // its empty text.
    EXPECT_EQ(w.selectedNode(), node("Empty"));
    EXPECT_EQ(book->rt1->toPlainText(), QString());

    // Quit hands the caret back to the text pane.
    book->close();
    click("Story");
    w.pmenu->findChild<QAction*>("menu_全屏幕浏览")->trigger();
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(book->rt1->toPlainText(), "你好世界 hello");
    book->rt1->setCaretOffset(2);
    book->cmdOK->click();
    EXPECT_FALSE(book->isVisible());
    // Caret 2 in "你好世界 hello" falls before 世, and the selection runs from there to the end of the
    // text.
    EXPECT_EQ(w.rt1->selectionStart(), 2);
    EXPECT_EQ(w.rt1->selectedText(), "世界 hello");
}

// Red is a picture and Alpha is a class. For each, Command4 creates no reader.
TEST_F(ReaderWindowTest, FullScreenDoesNothingOnAPictureOrAClass) {
    auto& w = open(QString::fromStdString(library));
    click("Alpha");
    for (const char* title : {"Red", "Alpha"}) {
        click(title);
        w.Command4->click();
        EXPECT_EQ(w.formBook(), nullptr) << title;
    }
}

// Starts with speed 15 and a stored font size and back colour, then changes the speed and the fore
// colour inside the reader. shutdown must close the reader and save all four values to the
// fixture's store.
TEST_F(ReaderWindowTest, TheReadersSpeedAndLookAreKeptWithTheSettings) {
    browser::BrowserSettings initial;
    initial.wSleep = 15;
    initial.fullScreenTextFont.font.size = 17;
    initial.fullScreenTextFont.backColour = 0x00FF0000;
    auto& w = open(QString::fromStdString(library), initial);
    click("Alpha");
    click("Story");
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->shared().wSleep, 15);
    EXPECT_EQ(book->rt1->font().pointSizeF(), 17);
    book->changeSpeed(book->rt1->width());  // right half: 15 wraps to 0
    book->setfc(0x0000FF00);
    w.shutdown();
    EXPECT_FALSE(book->isVisible()) << "the reader closes with the main window";
    const browser::BrowserSettings saved = settings->load();
    EXPECT_EQ(saved.wSleep, 0);
    EXPECT_EQ(saved.fullScreenTextFont.font.size, 17);
    EXPECT_EQ(saved.fullScreenTextFont.backColour, 0x00FF0000u);
    EXPECT_EQ(saved.fullScreenTextFont.foreColour, 0x0000FF00u);
}

// The INI store writes every reader field and reads it back unchanged. Then each odd stored speed
// in the loop loads as the default 6. With the fullScreenTextFont section deleted, no back colour
// and a font size of 0 load.
TEST(ReaderSettingsFile, SpeedAndLookReadBackAndOddSpeedsGiveTheDefault) {
    testing_support::TempDir dir;
    const std::string file = dir.file("vyne.ini");
    browser::BrowserSettings s;
    s.wSleep = 9;
    s.fullScreenTextFont = {{"Noto Serif CJK SC", 14.5, true, true, true, true, 700, 134}, 0x00123456u, 0x00654321u};
    browser::makeIniSettingsStore(file)->save(s);
    const browser::BrowserSettings back = browser::makeIniSettingsStore(file)->load();
    EXPECT_EQ(back.wSleep, 9);
    const IniFont& font = back.fullScreenTextFont.font;
    EXPECT_EQ(font.name, "Noto Serif CJK SC");
    EXPECT_EQ(font.size, 14.5);
    EXPECT_TRUE(font.bold && font.italic && font.underline && font.strikethrough);
    EXPECT_EQ(font.weight, 700);
    EXPECT_EQ(font.charset, 134);
    EXPECT_EQ(back.fullScreenTextFont.backColour, 0x00123456u);
    EXPECT_EQ(back.fullScreenTextFont.foreColour, 0x00654321u);

    for (const char* stored : {"0", "abc", "16", "-3", ""}) {
        setIniValue(file, "System", "wSleep", stored);
        cInifile ini;
        ini.path = file;
        ini.section = "fullScreenTextFont";
        // Removes the whole section, so each load below finds no reader font keys at all.
        ini.DeleteSection();
        const browser::BrowserSettings odd = browser::makeIniSettingsStore(file)->load();
        EXPECT_EQ(odd.wSleep, 6) << stored;
        EXPECT_FALSE(odd.fullScreenTextFont.backColour.has_value());
        EXPECT_EQ(odd.fullScreenTextFont.font.size, 0);
    }
}

}  // namespace
}  // namespace browser_test
