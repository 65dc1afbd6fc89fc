// Making and keeping a library from the window: the menu bar, new libraries, adding files and
// folders (by menu and by drop), the question about existing titles, a cancelled import, new
// classes, renames, moves, deletions, passwords, and read-only libraries with their conversion.
// Every test looks at the library file afterwards as `vlib check` does.
#include "window_fixture.h"

#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>
#include <functional>

using namespace browser_test;
namespace fs = std::filesystem;

namespace {

// What `vlib check` reports: records whose class is missing, documents that do not decode to
// their checksum. Empty for a sound library.
std::vector<std::string> libraryProblems(const std::string& file) {
    store::ctreebook book;
    book.setReadOnlyOpen(true);
    if (!book.openDB(file)) return {"cannot be opened"};
    std::vector<int32_t> all, documents;
    book.getAllSubID(1, all);
    book.getAllNRID(documents);
    std::vector<std::string> problems;
    for (int32_t id : all)
        if (!book.getRecByID(book.pidByID(id))) problems.push_back(book.BTByID(id) + ": its class is missing");
    for (int32_t id : documents)
        if (std::string what = book.checkNR(id); !what.empty()) problems.push_back(book.BTByID(id) + ": " + what);
    return problems;
}

// The titles of the children of node as the tree shows them.
QStringList childTitles(QTreeWidgetItem* node) {
    QStringList titles;
    for (int i = 0; node && i < node->childCount(); ++i) titles.push_back(node->child(i)->text(0));
    return titles;
}

// The same in name order: where a moved or added node goes among its siblings is the tree's.
QStringList sortedChildTitles(QTreeWidgetItem* node) {
    QStringList titles = childTitles(node);
    titles.sort();
    return titles;
}

QStringList rowTitles(QTreeWidget* list) {
    QStringList titles;
    for (int i = 0; i < list->topLevelItemCount(); ++i) titles.push_back(list->topLevelItem(i)->text(0));
    return titles;
}

void sendDrop(QWidget* target, const QPoint& at, QMimeData* mime) {
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

class EditCommandsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        auto& answers = platform::dialogAnswers();
        answers.question = [this](const QString&, const QString& question) {
            questions.push_back(question);
            return yes;
        };
        answers.saveFile = [this](const QString&, const QString&, const QString&) { return saveAnswer; };
        answers.openFiles = [this](const QString&, const QString&) { return filesAnswer; };
        answers.folder = [this](const QString&, const QString&) { return folderAnswer; };
        answers.choice = [this](const QString&, const QString& text, const QStringList&) {
            choices.push_back(text);
            return choiceAnswer;
        };
    }

    QAction* action(const char* name) {
        auto* found = window->findChild<QAction*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A folder of files to add: Tales/{fox.txt, hare.txt (UTF-8), More/owl.htm}, and pic.png.
    std::string makeSources() {
        const fs::path src = fs::path(dir.path()) / "src";
        fs::create_directories(src / "Tales" / "More");
        testing_support::writeFile((src / "Tales" / "fox.txt").string(), "The fox.");
        testing_support::writeFile((src / "Tales" / "hare.txt").string(), "野兔跑得很快。");
        testing_support::writeFile((src / "Tales" / "More" / "owl.htm").string(), "<p>owl</p>");
        const store::Bytes png = pngBytes();
        testing_support::writeFile((src / "pic.png").string(), std::string(png.begin(), png.end()));
        return src.string();
    }

    int32_t idAt(const std::string& path) {
        store::ctreebook book;
        book.setReadOnlyOpen(true);
        EXPECT_TRUE(book.openDB(window ? window->myDBName().toStdString() : library));
        return book.getIDByPath(path);
    }

    std::vector<QString> questions, choices;
    bool yes = true;
    QString saveAnswer, folderAnswer;
    QStringList filesAnswer;
    int choiceAnswer = 0;
};

// The menu bar holds the popup menu's commands and the editing commands under the same
// captions and keys, and the panes lie below it.
TEST_F(EditCommandsTest, MenuBarGroupsTheCommandsAboveThePanes) {
    auto& w = open(QString::fromStdString(library));
    struct Item {
        const char* menu;
        const char* caption;
        const char* keys;
    };
    const std::vector<Item> items = {
        {"menu_library", "New Book Lib...", "Ctrl+N"},     {"menu_library", "Open A Book Lib", "Ctrl+O"},
        {"menu_library", "Add Files...", "Ctrl+I"},        {"menu_library", "Add Folder...", "Ctrl+Shift+I"},
        {"menu_library", "Convert To Editable Lib...", "Ctrl+E"},
        {"menu_edit", "New Class", "Ctrl+Shift+N"},        {"menu_edit", "Rename", "F2"},
        {"menu_edit", "Cut", "Shift+Del"},                 {"menu_edit", "Paste Into", "Ctrl+V"},
        {"menu_edit", "Delete", "Del"},                    {"menu_edit", "Mark Me Readed", "Ctrl+R"},
        {"menu_view", "Go Parent Node", "Ctrl+S"},         {"menu_view", "Roll Back Selection", "Ctrl+Z"},
        {"menu_help", "User Manual", ""},
    };
    for (const Item& item : items) {
        auto* menu = w.MenuBar1->findChild<QMenu*>(item.menu);
        ASSERT_NE(menu, nullptr) << item.menu;
        QAction* found = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item.caption) found = a;
        ASSERT_NE(found, nullptr) << item.caption;
        EXPECT_EQ(found->shortcut().toString(), item.keys) << item.caption;
    }
    for (const char* name : {"menu_newClass", "menu_rename", "menu_delete", "menu_cut", "menu_pasteInto"})
        EXPECT_TRUE(w.pmenu->actions().contains(action(name))) << name;
    EXPECT_GE(w.Command1->y(), w.MenuBar1->geometry().bottom());
    EXPECT_GT(w.tvw1->y(), w.Command1->geometry().bottom());
}

// "New Book Lib...": a new library is made, opened and remembered; an existing file is
// replaced only after a question that names it.
TEST_F(EditCommandsTest, NewLibraryIsMadeOpenedAndRemembered) {
    auto& w = open(QString::fromStdString(library));
    saveAnswer = QString::fromStdString(dir.file("family"));
    action("menu_newBookLib")->trigger();
    const std::string made = dir.file("family.mdb");
    EXPECT_EQ(w.myDBName().toStdString(), made);
    EXPECT_EQ(w.history().back(), made);
    ASSERT_NE(w.nodeByKey("1id"), nullptr);
    EXPECT_TRUE(libraryProblems(made).empty());

    // Over the other library: No keeps it byte for byte, Yes replaces it.
    const std::string before = testing_support::readFile(library);
    saveAnswer = QString::fromStdString(library);
    yes = false;
    action("menu_newBookLib")->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(library))) << questions[0].toStdString();
    EXPECT_EQ(testing_support::readFile(library), before);
    EXPECT_EQ(w.myDBName().toStdString(), made);
    yes = true;
    action("menu_newBookLib")->trigger();
    EXPECT_EQ(w.myDBName().toStdString(), library);
    EXPECT_EQ(w.nodeByKey(platform::keyOfId(ids["Alpha"])), nullptr);
    EXPECT_TRUE(libraryProblems(library).empty());
}

// Files and a folder go into the selected class (or the class of the selected document) by
// the menu, by a drop on a tree node and by a drop on the list; tree, list and status line
// show them at once.
TEST_F(EditCommandsTest, FilesAndFoldersAreAddedByMenuAndByDrop) {
    const std::string src = makeSources();
    const QString tales = QString::fromStdString(src + "/Tales"), pic = QString::fromStdString(src + "/pic.png");
    struct Case {
        const char* way;
        std::function<void(browser::MainWindow&)> add;
    };
    const std::vector<Case> cases = {
        {"menu", [&](browser::MainWindow&) {
             click("Beta");
             filesAnswer = {pic};
             action("menu_addFiles")->trigger();
             click("Second");  // a document: its class takes the folder
             folderAnswer = tales;
             action("menu_addFolder")->trigger();
         }},
        {"drop on the tree", [&](browser::MainWindow& w) {
             QTreeWidgetItem* beta = node("Beta");
             auto* mime = new QMimeData;
             mime->setUrls({QUrl::fromLocalFile(pic), QUrl::fromLocalFile(tales)});
             sendDrop(w.tvw1->viewport(), w.tvw1->visualItemRect(beta).center(), mime);
             delete mime;
         }},
        {"drop on the list", [&](browser::MainWindow& w) {
             click("Beta");
             auto* mime = new QMimeData;
             mime->setUrls({QUrl::fromLocalFile(pic), QUrl::fromLocalFile(tales)});
             sendDrop(w.ListView1->viewport(), QPoint(10, 10), mime);
             delete mime;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        makeLibrary(library = dir.file(std::string("books-") + std::to_string(&c - cases.data()) + ".mdb"));
        auto& w = open(QString::fromStdString(library));
        c.add(w);
        ASSERT_TRUE(testing_support::waitUntil([&] { return childTitles(node("Beta")).contains("Tales"); }, 10000));
        EXPECT_EQ(childTitles(node("Beta")), QStringList({"Second", "pic", "Tales"}));
        EXPECT_EQ(rowTitles(w.ListView1), QStringList({"Second", "pic", "Tales"}));
        EXPECT_TRUE(w.statusText(1).contains("Beta/3 Docs")) << w.statusText(1).toStdString();
        EXPECT_TRUE(w.statusText(1).contains("documents added")) << w.statusText(1).toStdString();
        window.reset();
        EXPECT_TRUE(libraryProblems(library).empty());
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(library));
        EXPECT_EQ(book.getTextNR(book.getIDByPath("Beta/Tales/hare")), "野兔跑得很快。");
        EXPECT_EQ(book.gsByid(book.getIDByPath("Beta/Tales/More/owl")), "htm");
        EXPECT_EQ(book.sizeByid(ids["Beta"]), book.sizePid(ids["Beta"], true));
    }
}

// Text, web links and an empty drop area are no files: refused with a word, nothing changes.
TEST_F(EditCommandsTest, DropsThatAreNoFilesAreRefused) {
    auto& w = open(QString::fromStdString(library));
    const std::string before = testing_support::readFile(library);
    QMimeData text;
    text.setText("just some words");
    QMimeData web;
    web.setUrls({QUrl("https://example.org/book.txt")});
    for (QMimeData* mime : {&text, &web}) {
        w.showStatus(QString(), 1);
        sendDrop(w.tvw1->viewport(), w.tvw1->visualItemRect(node("Alpha")).center(), mime);
        EXPECT_TRUE(w.statusText(1).contains("Only files and folders")) << w.statusText(1).toStdString();
    }
    QApplication::processEvents();  // a wrongly queued import would run now
    EXPECT_EQ(testing_support::readFile(library), before);
}

// Cancel stops the import at the next file: nothing of it is kept, the file is byte for byte
// what it was, and the status line says so. Unreadable files are listed after a kept import.
TEST_F(EditCommandsTest, CancelledImportKeepsTheFileAndUnreadableFilesAreListed) {
    const fs::path src = fs::path(dir.path()) / "many";
    fs::create_directories(src);
    for (int i = 0; i < 20; ++i) testing_support::writeFile((src / (std::to_string(i) + ".txt")).string(), "text");
    auto& w = open(QString::fromStdString(library));
    click("Beta");
    const std::string before = testing_support::readFile(library);
    QTimer::singleShot(0, w.findChild<QPushButton*>("CancelImport"), [&w] {
        EXPECT_TRUE(w.importing());
        EXPECT_FALSE(w.tvw1->isEnabled());
        w.findChild<QPushButton*>("CancelImport")->click();
    });
    EXPECT_FALSE(w.importInto({QString::fromStdString(src.string())}, ids["Beta"]));
    EXPECT_TRUE(w.statusText(1).contains("cancelled")) << w.statusText(1).toStdString();
    EXPECT_TRUE(w.tvw1->isEnabled());
    EXPECT_EQ(testing_support::readFile(library), before);
    EXPECT_TRUE(messages.empty());

    fs::create_symlink(src / "gone.txt", src / "broken.txt");
    EXPECT_TRUE(w.importInto({QString::fromStdString(src.string())}, ids["Beta"]));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("broken.txt: broken symbolic link")) << messages[0].toStdString();
    EXPECT_TRUE(w.statusText(1).contains("20 documents added, 1 left out")) << w.statusText(1).toStdString();
    window.reset();
    EXPECT_TRUE(libraryProblems(library).empty());
}

// A title the class holds already is asked about once per import; each answer does its part.
TEST_F(EditCommandsTest, ExistingTitlesAreAskedAboutOnce) {
    const fs::path src = fs::path(dir.path()) / "again";
    fs::create_directories(src);
    testing_support::writeFile((src / "Story.txt").string(), "new story");
    testing_support::writeFile((src / "Second.txt").string(), "new second");
    struct Case {
        int answer;
        const char* storyText;
        QStringList titles;
    };
    const std::vector<Case> cases = {
        {0, "new story", {"Second", "Story"}},
        {1, "你好世界 hello", {"Second", "Story"}},
        {2, "你好世界 hello", {"Second", "Second (2)", "Story", "Story (2)"}},
        {-1, "你好世界 hello", {"Second", "Story"}},  // closed: the import is cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        makeLibrary(library = dir.file("again-" + std::to_string(c.answer + 1) + ".mdb"));
        auto& w = open(QString::fromStdString(library));
        click("Beta");
        ASSERT_TRUE(w.moveRecord(ids["Story"], ids["Beta"]));  // both titles in one class
        choices.clear();
        choiceAnswer = c.answer;
        w.importInto({QString::fromStdString((src / "Second.txt").string()),
                      QString::fromStdString((src / "Story.txt").string())},
                     ids["Beta"]);
        EXPECT_EQ(choices.size(), 1u);
        EXPECT_EQ(sortedChildTitles(node("Beta")), c.titles);
        EXPECT_EQ(w.cbook.getTextNR(ids["Story"]), c.storyText);
        window.reset();
        EXPECT_TRUE(libraryProblems(library).empty());
    }
}

// "New Class" makes a class whose title is edited at once; "Rename" edits in place, refuses an
// empty title and cuts a long one to the library's limit.
TEST_F(EditCommandsTest, NewClassAndRenameEditTitlesInPlace) {
    auto& w = open(QString::fromStdString(library));
    const auto typeTitle = [&w](const QString& title) {
        auto* editor = w.tvw1->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(title);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::sendPostedEvents();  // the edit is committed
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the editor goes
    };
    click("Beta");
    action("menu_newClass")->trigger();
    ASSERT_NE(w.selectedNode(), nullptr);
    EXPECT_EQ(w.selectedNode()->text(0), "New Class");
    typeTitle("童话");
    EXPECT_EQ(childTitles(node("Beta")), QStringList({"Second", "童话"}));
    EXPECT_TRUE(w.statusText(1).startsWith("Beta/童话/0 Docs")) << w.statusText(1).toStdString();
    const int32_t made = platform::idOf(w.selectedNode());
    EXPECT_EQ(w.cbook.BTByID(made), "童话");

    click("Second");
    struct Case {
        QString typed, stored, status;
    };
    const QString tooLong(150, QChar(u'书'));
    const std::vector<Case> cases = {
        {"  Second Story  ", "Second Story", ""},
        {"   ", "Second Story", "A title cannot be empty"},
        {tooLong, tooLong.left(100), "cut to 100 characters"},
    };
    for (const Case& c : cases) {
        action("menu_rename")->trigger();
        typeTitle(c.typed);
        EXPECT_EQ(QString::fromStdString(w.cbook.BTByID(ids["Second"])), c.stored);
        EXPECT_EQ(node("Second")->text(0), c.stored);
        if (!c.status.isEmpty()) {
            EXPECT_TRUE(w.statusText(1).contains(c.status)) << w.statusText(1).toStdString();
        }
    }
    window.reset();
    EXPECT_TRUE(libraryProblems(library).empty());
}

// "Cut" and "Paste Into" move a node; a class never goes into itself or below itself.
TEST_F(EditCommandsTest, MovesGoWhereTheyMayGo) {
    auto& w = open(QString::fromStdString(library));
    click("Alpha");
    click("Inner");
    action("menu_cut")->trigger();
    click("Beta");
    action("menu_pasteInto")->trigger();
    EXPECT_EQ(w.cbook.pidByID(ids["Inner"]), ids["Beta"]);
    EXPECT_EQ(sortedChildTitles(node("Beta")), QStringList({"Inner", "Second"}));
    EXPECT_FALSE(childTitles(node("Alpha")).contains("Inner"));
    EXPECT_EQ(w.selectedNode(), node("Inner"));

    click("Beta");
    action("menu_cut")->trigger();
    click("Inner");
    action("menu_pasteInto")->trigger();
    EXPECT_TRUE(w.statusText(1).contains("into itself or below itself")) << w.statusText(1).toStdString();
    EXPECT_EQ(w.cbook.pidByID(ids["Beta"]), 1);
    EXPECT_FALSE(w.moveRecord(ids["Beta"], ids["Beta"]));
    EXPECT_FALSE(w.moveRecord(1, ids["Alpha"]));
    window.reset();
    EXPECT_TRUE(libraryProblems(library).empty());
}

// "Delete" says what goes; No keeps everything, Yes removes it from the library and the views.
TEST_F(EditCommandsTest, DeleteSaysWhatGoes) {
    auto& w = open(QString::fromStdString(library));
    click("Alpha");
    yes = false;
    action("menu_delete")->trigger();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Delete class Alpha with 1 class and 11 documents?");
    EXPECT_NE(node("Alpha"), nullptr);

    yes = true;
    click("Beta");
    click("Second");
    action("menu_delete")->trigger();
    EXPECT_EQ(questions.back(), "Delete document Second?");
    EXPECT_EQ(node("Second"), nullptr);
    EXPECT_EQ(w.selectedNode(), node("Beta"));
    EXPECT_TRUE(w.statusText(1).startsWith("Beta/0 Docs")) << w.statusText(1).toStdString();

    click("Alpha");
    action("menu_delete")->trigger();
    EXPECT_EQ(node("Alpha"), nullptr);
    EXPECT_EQ(childTitles(w.nodeByKey("1id")), QStringList({"Beta"}));
    EXPECT_FALSE(w.cbook.getRecByID(ids["Deep"]));
    window.reset();
    EXPECT_TRUE(libraryProblems(library).empty());
    EXPECT_EQ(idAt("Alpha"), 0);
}

// Editing on or below a locked class asks its password first; a refused one changes nothing.
TEST_F(EditCommandsTest, LockedClassesAskBeforeEditing) {
    {
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(library));
        ASSERT_TRUE(book.putPasswd("pw", ids["Inner"]));
    }
    auto& w = open(QString::fromStdString(library));
    std::vector<std::string> prompts;
    std::string answer = "wrong";
    w.cbook.passwordPrompts.askPassword = [&](const std::string& prompt) {
        prompts.push_back(prompt);
        return answer;
    };
    click("Alpha");
    w.tvw1->setCurrentItem(node("Inner"));  // selected without being opened
    action("menu_newClass")->trigger();
    EXPECT_EQ(prompts, std::vector<std::string>{"Please input password for Class <Inner>: "});
    EXPECT_EQ(w.statusText(1), "Password Not Correct!");
    click("Alpha");
    yes = true;
    action("menu_delete")->trigger();  // Inner lies below Alpha
    EXPECT_TRUE(questions.empty());
    EXPECT_NE(node("Alpha"), nullptr);

    answer = "pw";
    w.tvw1->setCurrentItem(node("Inner"));
    action("menu_newClass")->trigger();
    EXPECT_EQ(prompts.size(), 3u);
    std::vector<int32_t> below;
    w.cbook.getLXSubID(ids["Inner"], below);
    EXPECT_EQ(below.size(), 1u);
    window.reset();
    EXPECT_TRUE(libraryProblems(library).empty());
}

// A Jet library: every editing command is off and says why; "Convert To Editable Lib..."
// writes a native copy, opens it, and the commands are on again.
TEST_F(EditCommandsTest, JetLibraryIsConvertedBeforeEditing) {
    const std::string jet = dir.file("old.mdb");
    fs::copy_file(testing_support::jetFixturePath("library_basic.mdb"), jet);
    const std::string before = testing_support::readFile(jet);
    auto& w = open(QString::fromStdString(jet));
    ASSERT_TRUE(w.cbook.openOK());
    for (const char* name : {"menu_addFiles", "menu_addFolder", "menu_newClass", "menu_rename", "menu_cut",
                             "menu_pasteInto", "menu_delete"}) {
        EXPECT_FALSE(action(name)->isEnabled()) << name;
        EXPECT_TRUE(action(name)->toolTip().contains("Convert To Editable Lib...")) << name;
    }
    EXPECT_TRUE(action("menu_convertLib")->isEnabled());
    w.deleteSelected();
    EXPECT_TRUE(w.importInto({QString::fromStdString(library)}, 1) == false);

    saveAnswer = QString::fromStdString(dir.file("new"));
    action("menu_convertLib")->trigger();
    const std::string converted = dir.file("new.mdb");
    EXPECT_EQ(w.myDBName().toStdString(), converted);
    EXPECT_TRUE(action("menu_newClass")->isEnabled());
    EXPECT_FALSE(action("menu_convertLib")->isEnabled());
    EXPECT_TRUE(w.statusText(3).isEmpty());
    EXPECT_EQ(testing_support::readFile(jet), before);
    window.reset();
    EXPECT_TRUE(libraryProblems(converted).empty());
    store::ctreebook a, b;
    ASSERT_TRUE(a.openDB(jet));
    ASSERT_TRUE(b.openDB(converted));
    std::vector<int32_t> inJet, inCopy;
    EXPECT_EQ(a.getAllSubID(1, inJet), b.getAllSubID(1, inCopy));
    EXPECT_EQ(inJet, inCopy);
}
