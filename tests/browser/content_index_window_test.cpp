// The window indexes an opened library's contents on a worker thread; content searches give
// the scan's rows before, while and after it, also after the window itself wrote the library.
#include "platform/viewer_test_support.h"
#include "window_fixture.h"

#include "content_index/content_index.h"
#include "store/memory_controls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using browser_test::WindowTest;
namespace fs = std::filesystem;

class ContentIndexWindow : public WindowTest {
protected:

    // The rows (title and parent path) of a content search in the window.
    std::vector<std::pair<QString, QString>> windowSearch(const QString& key, const char* mode) {
        window->Text1->setText(key);
        window->Combo4->setCurrentText(mode);
        window->runSearch();
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < window->ListView2->topLevelItemCount(); ++i)
            rows.emplace_back(window->ListView2->topLevelItem(i)->text(0), window->ListView2->topLevelItem(i)->text(1));
        return rows;
    }
    // The same search by scan in a store of its own.
    std::vector<std::pair<QString, QString>> scan(const std::string& key, int32_t start, const std::string& format) {
        store::ctreebook book;
        book.setReadOnlyOpen(true);
        book.openDB(library);
        store::MemoryList list;
        book.searchKeyToLVWNR(key, list, start, format);
        std::vector<std::pair<QString, QString>> rows;
        for (const store::ListItem& item : list.items)
            rows.emplace_back(QString::fromStdString(item.text), QString::fromStdString(item.subItems[0]));
        return rows;
    }
    bool indexReady() {
        return waitUntil([this] { return window->contentIndex() && window->contentIndex()->current(); }, 20000);
    }

    std::string cache = home.file("cache");  // the fixture's XDG_CACHE_HOME
};

TEST_F(ContentIndexWindow, IndexIsMadeInTheBackgroundAndSearchesKeepTheScansRows) {
    auto& w = open(QString::fromStdString(library));
    ASSERT_TRUE(indexReady());
    EXPECT_EQ(w.statusText(4), "Contents indexed.");
    EXPECT_TRUE(fs::exists(cindex::indexFileFor(library, "nr")));

    click("Alpha");
    for (const auto& [key, mode, format] :
         {std::tuple{"hello", "Search TextDoc", "txt"}, {"text", "Search AllDoc", ""}, {"你好", "Search AllDoc", ""},
          {"hi", "Search AllDoc", ""}, {"nowhere at all", "Search TextDoc", "txt"}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(windowSearch(QString::fromUtf8(key), mode), scan(key, ids["Alpha"], format));
    }
    EXPECT_EQ(windowSearch("hello", "Search TextDoc").size(), 1u);

    // The window writes the library (a read mark, a new text): the index keeps answering, the
    // new document searched by the scan's rule, and an update made behind it indexes the new
    // document alone; the index file itself is not made again.
    const std::string indexFile = cindex::indexFileFor(library, "nr");
    const auto built = fs::last_write_time(indexFile);
    click("Story");
    w.markRead(true);
    const int32_t later = w.cbook.insertNRBT(ids["Alpha"], "Written here", "hello from the window");
    EXPECT_FALSE(w.contentIndex()->current());
    click("Alpha");
    const auto mine = windowSearch("hello", "Search TextDoc");
    EXPECT_EQ(mine, scan("hello", ids["Alpha"], "txt"));
    EXPECT_EQ(mine.size(), 2u);
    ASSERT_TRUE(indexReady());
    EXPECT_EQ(fs::last_write_time(indexFile), built);
    ASSERT_EQ(w.contentIndex()->updatedDocuments().size(), 1u);
    EXPECT_EQ(w.contentIndex()->updatedDocuments()[0].id, later);
    EXPECT_EQ(windowSearch("hello", "Search TextDoc"), mine);

    // Another program adds a document while the window is open.
    {
        store::ctreebook other;
        ASSERT_TRUE(other.openDB(library));
        other.insertNRBT(ids["Alpha"], "Later", "hello again");
    }
    const auto rows = windowSearch("hello", "Search TextDoc");
    EXPECT_EQ(rows, scan("hello", ids["Alpha"], "txt"));
    EXPECT_EQ(rows.size(), 3u);
    ASSERT_TRUE(indexReady());
    EXPECT_EQ(windowSearch("hello", "Search TextDoc"), rows);
}

// Listing a class or showing a document stores a size only when it is not stored yet: done a
// second time, neither touches the file.
TEST_F(ContentIndexWindow, ListingAndShowingAgainLeaveTheFileAsItWas) {
    auto& w = open(QString::fromStdString(library));
    const auto listAndShow = [&] {
        for (const char* cls : {"Alpha", "Inner", "Beta", "Alpha"}) click(cls);
        for (const char* doc : {"Story", "Empty", "Page"}) click(doc);
        w.markRead(false);  // a mark the document does not carry
    };
    listAndShow();
    const std::string bytes = testing_support::readFile(library);
    const auto written = fs::last_write_time(library);
    listAndShow();
    EXPECT_TRUE(testing_support::readFile(library) == bytes);
    EXPECT_EQ(fs::last_write_time(library), written);
}

TEST_F(ContentIndexWindow, ClosingTheWindowWhileIndexingLeavesNoHalfIndex) {
    open(QString::fromStdString(library));
    window->shutdown();
    window.reset();  // joins the stopped worker
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(cache + "/vyne-browser", ec))
        EXPECT_EQ(entry.path().extension(), ".vcix") << entry.path();
    // Whatever is there is whole.
    if (fs::exists(cindex::indexFileFor(library, "nr"))) {
        EXPECT_TRUE(cindex::openCurrentIndex(library, "nr", true));
    }
}

// Closing the window while a build is held in any of its phases raises the build's stop flag
// at once and returns when the phase has seen it; nothing half made is left.
TEST_F(ContentIndexWindow, ClosingDuringEachBuildPhaseEndsTheBuild) {
    for (cindex::BuildPhase phase : {cindex::BuildPhase::Reading, cindex::BuildPhase::Merging, cindex::BuildPhase::Writing}) {
        SCOPED_TRACE(static_cast<int>(phase));
        std::error_code ec;
        fs::remove_all(cache, ec);
        auto& w = open(QString::fromStdString(library));
        ASSERT_TRUE(indexReady());
        std::atomic<bool> held{false}, released{false};
        w.contentIndexer().phaseSeam = [&](cindex::BuildPhase at, const std::atomic<bool>& stop) {
            if (at != phase) return;
            held = true;
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            released = true;
        };
        // A change of the window's starts an update a moment later.
        click("Alpha");
        click("Story");
        w.markRead(true);
        w.cbook.insertNRBT(ids["Alpha"], "More", "more text");
        ASSERT_TRUE(waitUntil([&] { return held.load(); }, 20000));
        const auto closing = std::chrono::steady_clock::now();
        window->shutdown();
        window.reset();
        const auto closed = std::chrono::steady_clock::now() - closing;
        EXPECT_TRUE(released);
        // The phase ends as soon as it sees the flag; the bound leaves room for a loaded machine.
        EXPECT_LT(closed, std::chrono::seconds(2));
        for (const auto& entry : fs::directory_iterator(cache + "/vyne-browser", ec))
            EXPECT_EQ(entry.path().extension(), ".vcix") << entry.path();
    }
}

}  // namespace
