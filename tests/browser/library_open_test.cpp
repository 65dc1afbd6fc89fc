// Opening a library: the name it is kept by, and a library that cannot be opened.
#include "window_fixture.h"

#include <QTreeWidget>
#include <sqlite3.h>
#include <unistd.h>

using namespace browser_test;

namespace {

// Runs in the folder while it lives.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : kept_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(kept_); }

private:
    std::filesystem::path kept_;
};

// A library by every test of its kind, that fails to open all the same: its content table has
// lost the index the store reads it by.
void breakContentIndex(const std::string& fileName) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fileName.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM vyne_indexes WHERE table_name = 'nr'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Given by a name relative to the current folder or through a symbolic link, a library is kept
// by its full canonical name: the title, the history and the settings find it from any folder.
TEST_F(WindowTest, LibrariesAreKeptByTheirFullName) {
    const std::string canonical = std::filesystem::canonical(library).string();
    const std::string link = dir.file("link.mdb");
    std::filesystem::create_symlink(library, link);
    {
        InFolder in(dir.path());
        browser::MainWindow& w = open("books.mdb");
        EXPECT_EQ(w.myDBName().toStdString(), canonical);
        EXPECT_EQ(w.windowTitle().toStdString(), "VYNE Browser -- " + canonical);
        ASSERT_TRUE(w.openBookLib("./link.mdb"));
        EXPECT_EQ(w.myDBName().toStdString(), canonical);
        EXPECT_EQ(w.history(), std::vector<std::string>{canonical});
        window.reset();
    }
    EXPECT_EQ(settings->load().myDBName, canonical);
    EXPECT_EQ(settings->load().history, std::vector<std::string>{canonical});
}

// A library that fails to open is not opened: a message says so, and the library shown
// stays, with its title, its tree and the history as they were.
TEST_F(WindowTest, ALibraryThatCannotBeOpenedChangesNothing) {
    const std::string broken = dir.file("broken.mdb");
    makeLibrary(broken);
    breakContentIndex(broken);
    ASSERT_TRUE(store::ctreebook::isVYNEFile(broken));
    browser::MainWindow& w = open(QString::fromStdString(library));
    click("Alpha");
    const QString title = w.windowTitle();
    messages.clear();
    EXPECT_FALSE(w.openBookLib(QString::fromStdString(broken)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("Note|The book library " + QString::fromStdString(broken) + " cannot be opened"))
        << messages[0].toStdString();
    EXPECT_EQ(w.windowTitle(), title);
    const std::string shown = std::filesystem::canonical(library).string();
    EXPECT_EQ(w.myDBName().toStdString(), shown);
    EXPECT_EQ(w.history(), std::vector<std::string>{shown});
    EXPECT_TRUE(w.cbook.openOK());
    ASSERT_NE(w.selectedNode(), nullptr);
    EXPECT_EQ(w.selectedNode()->text(0), "Alpha");

    // Named as the library shown last, it leaves the window without a library and says why.
    window.reset();
    browser::BrowserSettings last;
    last.myDBName = broken;
    settings.reset();
    messages.clear();
    browser::MainWindow& next = open("", last);
    EXPECT_FALSE(next.cbook.openOK());
    EXPECT_EQ(next.tvw1->topLevelItemCount(), 0);
    EXPECT_EQ(next.windowTitle(), "VYNE Browser");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("cannot be opened")) << messages[0].toStdString();
}

}  // namespace
