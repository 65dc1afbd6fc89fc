// The word explanation on real text boxes, with the Jet fixture dictionary.
#include "aids/dictionary_fixture.h"
#include "aids/ui/explain_at_caret.h"
#include "platform/dialogs.h"
#include "platform/text_pane.h"
#include "reader/form_book.h"
#include "support/novel_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using aids::ExplainModule;
using testing_support::waitUntil;
using aids::ToolTips;

// Selects selectTo - position characters from position, clamped at zero, so the default -1 or any
// end before the start leaves a bare caret; (15, 17) selects the two characters 中国.
void placeCaret(platform::TextPane& box, int position, int selectTo = -1) {
    box.setSelection(position, std::max(selectTo - position, 0));
}

// Each test gets a new home folder as VYNE_HOME, its own copy of the Jet fixture dictionary opened
// by the module, and a shown owner window holding the box with tool tips made on it.
class ExplainBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 1 overwrites any value an earlier test left, so the module reads this
        // test's home folder.
        setenv("VYNE_HOME", home.path().c_str(), 1);
        std::filesystem::copy_file(testing_support::jetFixturePath("dictionary.mdb"),
                                   folder.path() + "/" + aids::kDictionaryFileName);
        // An ASSERT in SetUp ends the test here, so no test body runs against a closed dictionary.
        ASSERT_TRUE(module.openDictionary(folder.path()));
        auto* layout = new QVBoxLayout(&owner);
        layout->addWidget(box);
        // Character positions: 我0 爱1 读2 书3 ，4, "run" 5 to 7, "fast" 9 to 12, the newline 14, 中15
        // 国16 人17 民18, a space 19, 胸20 to 竹23.
        box->setPlainText("我爱读书，run fast!\n中国人民 胸有成竹");
        owner.show();
        tips.createToolTip(&owner, true);
    }
    void TearDown() override { unsetenv("VYNE_HOME"); }

    // The balloon text hangs on the box's viewport, not the box, so the box's own toolTip() is
    // checked apart from it.
    QString balloonOfBox() const { return tips.toolText(box->viewport()); }

    // Members are destroyed in reverse order: tips and the owner (which deletes box, its child) go
    // before module, and the temporary folders are removed last.
    testing_support::TempDir home, folder;
    ExplainModule module;
    QWidget owner;
    // The initialiser takes &owner, which works because owner is declared above and so is built
    // first.
    platform::TextPane* box = new platform::TextPane(&owner);
    ToolTips tips;
};

// Mode 2 is the balloon mode: the text is attached at once, but the window shows only after a
// delay, hence the wait of up to 2000 ms.
TEST_F(ExplainBoxTest, BalloonShowsTheWordAtTheCaretOrTheSelection) {
    placeCaret(*box, 3);
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(balloonOfBox(), "shū:乙:4:書:book; letter; to write");
    ASSERT_TRUE(waitUntil([&] { return tips.tipWindow()->isVisible(); }, 2000)) << "shown after the initial delay";
    EXPECT_EQ(tips.tipWindow()->text(), "shū:乙:4:書:book; letter; to write");
    EXPECT_LE(tips.tipWindow()->width(), 600);

    // Position 7 is the n of "run"; the word around the caret is looked up, not the single letter.
    placeCaret(*box, 7);  // inside "run"
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(balloonOfBox(), "v.跑；奔跑n.跑步") << "the newest explanation replaces the earlier one";
    EXPECT_FALSE(tips.tipWindow()->isVisible()) << "the new text waits for the delay again";

    // With a selection, the selected text is looked up rather than the word at the caret.
    placeCaret(*box, 15, 17);  // "中国" selected
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(balloonOfBox(), "Zhōngguó，China");

    // A lookup that finds nothing must also clear the balloon from the earlier call.
    placeCaret(*box, 0);  // 我 is not in the dictionary: the earlier balloon goes
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(balloonOfBox(), "");

    placeCaret(*box, 4);  // "，": a separator explained as a character, not found
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(balloonOfBox(), "");
    EXPECT_EQ(box->toolTip(), "") << "balloons leave the box's own tool tip alone";
}

// Mode 1 writes the box's own tool tip on every call, empty or not, and never touches the balloon.
TEST_F(ExplainBoxTest, PlainModeSetsTheBoxToolTipEvenWhenEmpty) {
    placeCaret(*box, 3);
    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_EQ(box->toolTip(), "shū");
    placeCaret(*box, 12);  // inside "fast"
    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_EQ(box->toolTip(), "No explain!");
    placeCaret(*box, 0);
    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_EQ(box->toolTip(), "");
    placeCaret(*box, 20, 24);  // "胸有成竹"
    aids::explainAtCaret(module, tips, box, 1);
    // A four-character selection is looked up as a whole; the expected "()" is what the fixture
    // dictionary yields for it.
    EXPECT_EQ(box->toolTip(), "()");
    EXPECT_EQ(balloonOfBox(), "");
}

// Over-long selections and a closed dictionary must leave both the tool tip and the balloon as
// they were.
TEST_F(ExplainBoxTest, NothingHappensForLongSelectionsOrAClosedDictionary) {
    box->setPlainText(QString(16, QChar(0x4E66)));  // 16 times 书: 32 bytes
    placeCaret(*box, 0, 16);
    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_EQ(box->toolTip(), "");
    box->setPlainText(QString(1000, 'a'));
    placeCaret(*box, 0, 1000);
    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_EQ(box->toolTip(), "");

    // The tool tip is set by hand so the test can tell that neither mode wrote to it once the
    // dictionary is closed.
    box->setPlainText("run");
    box->setToolTip("earlier");
    module.closeDictionary();
    aids::explainAtCaret(module, tips, box, 1);
    aids::explainAtCaret(module, tips, box, 2);
    EXPECT_EQ(box->toolTip(), "earlier");
    EXPECT_EQ(balloonOfBox(), "");
}

// Two ToolTips objects on two windows: destroying one must not reach the other's window or its
// pending balloon.
TEST_F(ExplainBoxTest, EachWindowRemovesOnlyItsOwnTips) {
    QWidget reader;
    auto* readerBox = new platform::TextPane(&reader);
    readerBox->setPlainText("cats");
    reader.show();
    ToolTips readerTips;
    readerTips.createToolTip(&reader, true);
    aids::explainAtCaret(module, readerTips, readerBox, 2);
    EXPECT_EQ(readerTips.toolText(readerBox->viewport()), "猫");

    placeCaret(*box, 3);
    aids::explainAtCaret(module, tips, box, 2);
    readerTips.destroyToolTips();
    EXPECT_EQ(readerTips.tipWindow(), nullptr);
    ASSERT_NE(tips.tipWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return tips.tipWindow()->isVisible(); }, 2000));

    // After destroyToolTips the reader has no tip window, so a lookup attaches nothing there.
    aids::explainAtCaret(module, readerTips, readerBox, 2);
    EXPECT_EQ(readerTips.toolText(readerBox->viewport()), "") << "no tip window, nothing attached";
}

// A native dictionary is made with one entry whose explanation looks like markup, to pin how each
// mode shows it.
TEST(ExplainMarkup, DictionaryTextIsNeverReadAsMarkup) {
    testing_support::TempDir home, folder;
    setenv("VYNE_HOME", home.path().c_str(), 1);
    aids_test::createNativeDictionary(folder.path(), {{"english", {"tag", "<img src=x><b>bold</b>"}}});
    ExplainModule module;
    ASSERT_TRUE(module.openDictionary(folder.path()));
    QWidget owner;
    auto* box = new platform::TextPane(&owner);
    box->setPlainText("tag");
    owner.show();
    ToolTips tips;
    tips.createToolTip(&owner, true);

    aids::explainAtCaret(module, tips, box, 1);
    EXPECT_FALSE(box->toolTip().contains("<b>"));
    // Mode 1 puts the text into the box tool tip with the markup characters escaped as entities.
    EXPECT_TRUE(box->toolTip().contains("&lt;b&gt;bold&lt;/b&gt;"));

    aids::explainAtCaret(module, tips, box, 2);
    ASSERT_TRUE(waitUntil([&] { return tips.tipWindow()->isVisible(); }, 2000));
    // Mode 2 keeps the raw text but sets the label to plain text, so it shows as written.
    EXPECT_EQ(tips.tipWindow()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tips.tipWindow()->text(), "<img src=x><b>bold</b>");
    unsetenv("VYNE_HOME");
}

// The main window explains the word at rt1's caret when a mouse button is released over it.
class ExplainWindowTest : public browser_test::WindowTest {
protected:
    // Opens the window with the given mode and folder, then clicks Alpha and Story so that rt1
    // holds "你好世界 hello"; there "hello" starts at 5.
    browser::MainWindow& openWith(int mode, const std::string& explainFolder) {
        browser::BrowserSettings initial;
        initial.explainMode = mode;
        initial.explainPath = explainFolder;
        browser::MainWindow& w = open(QString::fromStdString(library), initial);
        click("Alpha");
        click("Story");  // "你好世界 hello"
        return w;
    }
    // Only a release is sent; the caret is placed beforehand, so the fixed point (5, 5) does not
    // choose the word.
    void releaseAt(browser::MainWindow& w, int position, Qt::MouseButton button = Qt::LeftButton) {
        placeCaret(*w.rt1, position);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), w.rt1->viewport()->mapToGlobal(QPointF(5, 5)),
                            button, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.rt1->viewport(), &release);
        QCoreApplication::sendPostedEvents();  // the explanation runs once the release is handled
    }
    // A real click (press and release) with the left button on the character at `position`.
    static void clickAt(QAbstractScrollArea* box, const QPoint& at) {
        // The press reports the left button as held and the release reports none, as a real click
        // does.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, box->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box->viewport(), &event);
        }
        QCoreApplication::sendPostedEvents();
    }
    // The centre of the character's rectangle lands on that character, not on the gap between two.
    static QPoint pointOfCharacter(platform::TextPane* box, int position) {
        return box->characterRect(position).center();
    }
    // The folder is made first because copy_file does not create missing directories.
    static void copyDictionaryTo(const std::string& folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(testing_support::jetFixturePath("dictionary.mdb"), folder + "/" + aids::kDictionaryFileName);
    }
};

// An empty explain path makes the window look for the dictionary in the data folder under home.
TEST_F(ExplainWindowTest, BalloonFromTheDictionaryInTheProgramDataFolder) {
    copyDictionaryTo(home.file("data"));
    browser::MainWindow& w = openWith(2, "");
    ASSERT_TRUE(w.explainModule.dictionaryOpen());
    releaseAt(w, 6);  // inside "hello"
    EXPECT_EQ(w.explainTips.toolText(w.rt1->viewport()), "No explain!");
    // In "书 cats", 书 is 0, a space 1 and "cats" runs from 2 to 5.
    w.rt1->setPlainText("书 cats");
    releaseAt(w, 3, Qt::RightButton);  // any button
    EXPECT_EQ(w.explainTips.toolText(w.rt1->viewport()), "猫");
    EXPECT_EQ(w.rt1->toolTip(), "");

    w.shutdown();
    // Shutdown closes the dictionary and removes the tip window.
    EXPECT_FALSE(w.explainModule.dictionaryOpen());
    EXPECT_EQ(w.explainTips.tipWindow(), nullptr);
}

TEST_F(ExplainWindowTest, TheWordAtACaretDeepInALongTextIsExplained) {
    copyDictionaryTo(home.file("data"));
    browser::MainWindow& w = openWith(2, "");
    // About three million characters come before "书 cats"; text.size() - 3 is the a of "cats".
    const QString text = testing_support::novelText(3'000'000) + "书 cats";
    w.rt1->setPlainText(text);
    releaseAt(w, int(text.size() - 3));  // inside "cats"
    EXPECT_EQ(w.explainTips.toolText(w.rt1->viewport()), "猫");
}

TEST_F(ExplainWindowTest, AClickInsideASelectionExplainsTheWordClickedNotTheSelection) {
    copyDictionaryTo(home.file("data"));
    browser::MainWindow& w = openWith(2, "");
    // In "中国 书", 中0 国1, a space 2 and 书3; the selection 0 to 4 covers all of it.
    w.rt1->setPlainText("中国 书");
    placeCaret(*w.rt1, 0, 4);  // everything selected
    clickAt(w.rt1, pointOfCharacter(w.rt1, 3));
    // Clicking inside a selection clears it, so the clicked word 书 is explained and not "中国 书".
    EXPECT_FALSE(w.rt1->hasSelection());
    EXPECT_EQ(w.explainTips.toolText(w.rt1->viewport()), "shū:乙:4:書:book; letter; to write");

    placeCaret(*w.rt1, 0, 2);  // "中国" selected, the click outside it
    clickAt(w.rt1, pointOfCharacter(w.rt1, 3));
    EXPECT_EQ(w.explainTips.toolText(w.rt1->viewport()), "shū:乙:4:書:book; letter; to write");
}

TEST_F(ExplainWindowTest, TheReadersBalloonGoesWhenItClosesAndComesBackForNewClicks) {
    copyDictionaryTo(home.file("data"));
    browser::MainWindow& w = openWith(2, "");
    // Command4 opens the reader window, which has its own ToolTips apart from the main window's.
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    book->rt1->setPlainText("书 cats");
    const auto readerBalloon = [&] { return book->tips().toolText(book->rt1->viewport()); };

    clickAt(book->rt1, pointOfCharacter(book->rt1, 0));
    EXPECT_EQ(readerBalloon(), "shū:乙:4:書:book; letter; to write");
    ASSERT_NE(book->tips().tipWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return book->tips().tipWindow()->isVisible(); }, 2000));

    // Closing the reader must detach its balloon and hide its tip window.
    book->close();
    EXPECT_EQ(readerBalloon(), "") << "removed from the viewport it was attached to";
    EXPECT_FALSE(book->tips().tipWindow()->isVisible());

    w.Command4->click();
    ASSERT_TRUE(book->isVisible());
    EXPECT_EQ(readerBalloon(), "") << "the old explanation does not come back with the window";
    book->rt1->setPlainText("书 cats");
    // Position 3 is the a of "cats", giving the second dictionary entry.
    clickAt(book->rt1, pointOfCharacter(book->rt1, 3));
    EXPECT_EQ(readerBalloon(), "猫");
    EXPECT_TRUE(waitUntil([&] { return book->tips().tipWindow()->isVisible(); }, 2000));
}

// The message hook is cleared before and after, so other tests neither see nor leave a handler.
TEST(ExplainTips, AToolTipWindowThatCannotBeMadeIsReported) {
    std::vector<QString> shown;
    auto& answers = platform::dialogAnswers();
    answers = {};
    answers.message = [&](const QString& title, const QString& text, platform::MessageIcon icon) {
        shown.push_back(title + "|" + text + (icon == platform::MessageIcon::Critical ? "|critical" : ""));
    };
    ToolTips tips;
    // Without an owner no tip window is made: the call returns false and shows exactly one
    // critical message.
    EXPECT_FALSE(tips.createToolTip(nullptr, true));
    EXPECT_EQ(tips.tipWindow(), nullptr);
    EXPECT_EQ(shown, std::vector<QString>{"错误|错误！无法建立工具提示窗口！|critical"});
    QWidget owner;
    EXPECT_TRUE(tips.createToolTip(&owner, true));
    // A later success adds no message, so the count stays at one.
    EXPECT_EQ(shown.size(), 1u);
    answers = {};
}

TEST_F(ExplainWindowTest, PlainModeAndOffMode) {
    // Plain mode with an explicit folder instead of the data folder under home.
    copyDictionaryTo(dir.file("words"));
    browser::MainWindow& plain = openWith(1, dir.file("words"));
    plain.rt1->setPlainText("书");
    releaseAt(plain, 0);
    EXPECT_EQ(plain.rt1->toolTip(), "shū");
    // Both the window and the settings are reset, so the second window starts from the mode given
    // here, not the saved one.
    window.reset();
    settings.reset();

    browser::MainWindow& off = openWith(0, dir.file("words"));
    // Off mode: a release over "hello" writes neither a tool tip nor a balloon.
    releaseAt(off, 6);
    EXPECT_EQ(off.rt1->toolTip(), "");
    EXPECT_EQ(off.explainTips.toolText(off.rt1->viewport()), "");
}

}  // namespace

// A dictionary folder chosen in the options is used from the next start: the dictionary open
// now stays, and the window says so.
TEST_F(ExplainWindowTest, ANewDictionaryFolderIsUsedFromTheNextStart) {
    // The dictionary starts in the data folder under home, as in the balloon tests above.
    copyDictionaryTo(home.file("data"));
    browser::MainWindow& w = openWith(2, "");
    ASSERT_TRUE(w.explainModule.dictionaryOpen());
    settings::OptionValues values = w.optionValues();
    values.explainPath = QString::fromStdString(home.file("elsewhere"));
    // Applying a new folder leaves the open dictionary in place, writes a note in status field 1
    // and saves the path.
    w.applyOptions(values);
    EXPECT_TRUE(w.explainModule.dictionaryOpen());
    EXPECT_EQ(w.statusText(1), "The dictionary in the new folder is used from the next start.");
    EXPECT_EQ(w.settings().explainPath, home.file("elsewhere"));
    window.reset();
    // Opened with no settings given, the window takes the saved path; home.file("elsewhere") was
    // never created, so nothing opens.
    browser::MainWindow& next = open(QString::fromStdString(library));
    EXPECT_FALSE(next.explainModule.dictionaryOpen()) << "no dictionary in the new folder";
}
