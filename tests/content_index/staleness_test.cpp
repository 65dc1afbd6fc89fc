// A library changed after it was indexed: the index is not used until it is made anew, and
// searches meanwhile give the scan's rows; a damaged, truncated or foreign index is never
// trusted and is rebuilt.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sqlite3.h>

#include "index_support.h"

namespace {

using namespace index_test;
namespace fs = std::filesystem;

const std::string kKey = "\xe4\xb8\xad\xe6\x96\x87";  // 中文

// A small library: two documents holding the key, one without.
class SmallLibrary : public ::testing::Test {
protected:
    // Builds a library with the class "novels" under class 1, holding "one" (with the key) and
    // "two" (without), and "three" (with the key) directly under class 1. So a search for the key
    // from class 1 gives two rows.
    void SetUp() override {
        store::ctreebook book;
        ASSERT_TRUE(book.createBookMDB(file));
        ASSERT_TRUE(book.openDB(file));
        const int32_t cls = book.insertPathBT("novels", 1);
        book.insertNRBT(cls, "one", "第一章 中文 text");
        book.insertNRBT(cls, "two", "nothing here");
        book.insertNRBT(1, "three", "abc 中文");
        book.closeDB();
    }
    // Returns whatever ensureIndex made with default options; callers assert that it is non-null
    // before they rely on it.
    std::shared_ptr<cindex::ContentIndex> build() {
        cindex::Ensured e = cindex::ensureIndex(file, "tree", "nr");
        EXPECT_EQ(e.result, cindex::BuildResult::Built);
        return e.index;
    }
    // Opens a fresh read-only store on every call, so the index attached is whatever
    // openCurrentIndex accepts at that moment. Callers compare the result with withIndex false, so
    // a refused index must still give the scan's rows.
    std::vector<Row> search(const std::string& key, bool withIndex) {
        store::ctreebook book;
        book.setReadOnlyOpen(true);
        book.openDB(file);
        if (withIndex) cindex::attach(book, cindex::openCurrentIndex(file, "nr"));
        return contentSearch(book, key, 1, "txt");
    }
    std::string indexFile() const { return cindex::indexFileFor(file, "nr"); }

    // cache is declared before file, so it is constructed first. That sets XDG_CACHE_HOME and lets
    // the initializer of file use cache.dir().
    CacheHome cache;
    std::string file = cache.dir().file("small.mdb");
};

TEST_F(SmallLibrary, IndexLivesInTheCacheFolderAndAnswers) {
    const auto index = build();
    ASSERT_TRUE(index);
    // The index path follows from XDG_CACHE_HOME, so each test's index sits in its own temporary
    // folder.
    EXPECT_EQ(fs::path(indexFile()).parent_path(), fs::path(cache.dir().file("cache/vyne-browser")));
    EXPECT_TRUE(fs::exists(indexFile()));
    EXPECT_EQ(index->documents().size(), 3u);
    const auto candidates = index->candidates(util::utf8ToAnsi(kKey));
    ASSERT_TRUE(candidates);
    EXPECT_EQ(candidates->size(), 2u);
    EXPECT_EQ(search(kKey, true), search(kKey, false));
    EXPECT_EQ(search(kKey, true).size(), 2u);
    // Nothing but the cache folder's own files: no temporary or run files stay.
    size_t files = 0;
    // Exactly one entry is expected here, so any leftover temporary or run file from the build
    // would raise this count.
    for (const auto& entry : fs::directory_iterator(fs::path(indexFile()).parent_path())) {
        ++files;
        (void)entry;
    }
    EXPECT_EQ(files, 1u);
    // Asking again finds it current.
    EXPECT_TRUE(cindex::ensureIndex(file, "tree", "nr").wasCurrent);
}

// Each change is applied to a fresh library with its own fresh index. found is the row count after
// the change. Adding "four" with the key gives 3. Rewriting "two" to hold the key gives 3.
// Deleting "three" leaves only "one", so 1. A read mark leaves the contents alone, so 2 rows, yet
// the index must still count as stale.
TEST_F(SmallLibrary, ChangedLibraryIsNotAnsweredFromTheOldIndex) {
    struct Change {
        const char* name;
        std::function<void(store::ctreebook&)> apply;
        size_t found;  // rows for the key afterwards
    } changes[] = {
        {"a document added", [](store::ctreebook& b) { b.insertNRBT(1, "four", "又一篇中文"); }, 3},
        {"a document rewritten", [](store::ctreebook& b) {
             Bytes text = util::utf8ToAnsi("中文 now here too");
             b.updateTxtNR(b.findNrBT(b.findPidPath(1, "novels"), "two", "txt"), text,
                           static_cast<int32_t>(text.size()));
         }, 3},
        {"a document deleted", [](store::ctreebook& b) { b.deleteRec(b.findNrBT(1, "three", "txt")); }, 1},
        {"a read mark set", [](store::ctreebook& b) { b.changeReaded(1, true); }, 2},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        // The old index file from the previous change is still in the cache folder, so build()
        // must replace it rather than accept it.
        SetUp();  // a fresh library under the same name
        const auto old = build();
        ASSERT_TRUE(old);
        {
            store::ctreebook book;
            ASSERT_TRUE(book.openDB(file));
            // The stale index stays attached, so the search below passes only if candidates refuse
            // to answer and the store falls back to scanning.
            cindex::attach(book, old);  // the browser's case: the old index still attached
            c.apply(book);
            EXPECT_FALSE(old->current());
            EXPECT_FALSE(old->candidates(util::utf8ToAnsi(kKey)));
            EXPECT_EQ(contentSearch(book, kKey, 1, "txt").size(), c.found);
        }
        EXPECT_FALSE(cindex::openCurrentIndex(file, "nr"));
        EXPECT_EQ(search(kKey, true), search(kKey, false));
        const cindex::Ensured again = cindex::ensureIndex(file, "tree", "nr");
        ASSERT_EQ(again.result, cindex::BuildResult::Built);
        EXPECT_FALSE(again.wasCurrent);
        // value_or turns a missing answer into zero rows, so a rebuilt index that declines the key
        // fails the count.
        EXPECT_EQ(again.index->candidates(util::utf8ToAnsi(kKey)).value_or(std::vector<int32_t>{}).size(), c.found);
        EXPECT_EQ(search(kKey, true), search(kKey, false));
    }
}

TEST_F(SmallLibrary, TouchedFileIsStale) {
    const auto index = build();
    // Only the modification time moves forward, by five seconds, and the contents are unchanged.
    // The index must be judged stale on that alone.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_FALSE(index->current());
    EXPECT_FALSE(cindex::openCurrentIndex(file, "nr"));
}

// Damage made to a built index file: it is refused, searches scan, and it is rebuilt.
TEST_F(SmallLibrary, DamagedIndexIsRefusedAndRebuilt) {
    // Picks the byte at the given fraction of the file: 1.0 gives the last byte, at size - 1. XOR
    // with 0x5A always changes that byte.
    auto flipAt = [](double where) {
        return [where](std::string& bytes) {
            bytes[static_cast<size_t>(static_cast<double>(bytes.size() - 1) * where)] ^= 0x5A;
        };
    };
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"truncated to its header", [](std::string& b) { b.resize(cindex::kHeaderSize); }},
        {"truncated by one byte", [](std::string& b) { b.pop_back(); }},
        {"longer by one byte", [](std::string& b) { b.push_back('x'); }},
        {"foreign magic", [](std::string& b) { b[0] = 'X'; }},
        {"a header byte", [](std::string& b) { b[20] ^= 1; }},
        {"a claimed key count", [](std::string& b) { b[43] = '\x7f'; }},
        {"a claimed document count", [](std::string& b) { b[39] = '\x7f'; }},
        {"a block table byte", [](std::string& b) { b[b.size() - 12] ^= 1; }},
        {"the last byte", flipAt(1.0)},
        {"a text file", [](std::string& b) { b = "not an index at all\n"; }},
    };
    // Each damage starts from a freshly built file, since build() replaces the file left damaged
    // by the previous case.
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(build());
        std::string bytes = testing_support::readFile(indexFile());
        d.apply(bytes);
        testing_support::writeFile(indexFile(), bytes);
        EXPECT_FALSE(cindex::openCurrentIndex(file, "nr"));
        EXPECT_EQ(search(kKey, true), search(kKey, false));
        const cindex::Ensured again = cindex::ensureIndex(file, "tree", "nr");
        ASSERT_EQ(again.result, cindex::BuildResult::Built);
        EXPECT_FALSE(again.wasCurrent);
    }
}

// Opening reads neither posting lists nor dictionary blocks: damage there shows when they are
// read, the index then never answers again, and it is made anew.
TEST_F(SmallLibrary, DamagedListsAndDictionaryAreFoundWhenReadAndNeverAnswer) {
    // Flips every byte of one region that the header locates. The header stays whole, so opening
    // succeeds and the damage can only show once the region is read.
    struct Region {
        const char* name;
        size_t startField, lengthField;  // header offsets of the region's start and length
        bool lengthIsKeys;               // the length field counts dictionary entries
    } regions[] = {{"postings", 56, 64, false}, {"dictionary", 72, 40, true}};
    for (const Region& r : regions) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(build());
        std::string bytes = testing_support::readFile(indexFile());
        // Reads size bytes from offset at, least significant first. For example, bytes 03 00 00 00
        // at a 4-byte field give 3.
        auto field = [&bytes](size_t at, int size) {
            uint64_t v = 0;
            for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
            return static_cast<size_t>(v);
        };
        const size_t start = field(r.startField, 8);
        // The dictionary's field holds an entry count, so its byte length is that count times
        // kDictEntrySize. The postings field already holds bytes.
        const size_t length = r.lengthIsKeys ? field(r.lengthField, 4) * cindex::kDictEntrySize : field(r.lengthField, 8);
        ASSERT_GT(length, 0u);
        ASSERT_LE(start + length, bytes.size());
        for (size_t i = start; i < start + length; ++i) bytes[i] ^= 0x5A;
        testing_support::writeFile(indexFile(), bytes);

        const auto opened = cindex::openCurrentIndex(file, "nr");  // the header is whole
        ASSERT_TRUE(opened);
        // The first read finds the damage. After that, damaged() is set, and a different key,
        // "abc", is refused too.
        EXPECT_FALSE(opened->candidates(util::utf8ToAnsi(kKey)));
        EXPECT_TRUE(opened->damaged());
        EXPECT_FALSE(opened->candidates(util::utf8ToAnsi("abc")));
        EXPECT_FALSE(cindex::openCurrentIndex(file, "nr", true));
        cindex::BuildOptions rebuild;
        rebuild.rebuild = true;
        // rebuild forces a full build, so the damaged file is not reused.
        const cindex::Ensured again = cindex::ensureIndex(file, "tree", "nr", rebuild);
        ASSERT_TRUE(again.index);
        EXPECT_FALSE(again.wasCurrent);
        EXPECT_TRUE(again.index->candidates(util::utf8ToAnsi(kKey)));
    }
}

// Another SQLite tool switched the library to WAL mode: its commits go to the "-wal" file and
// leave the main file as it was, yet the index knows it is behind.
TEST_F(SmallLibrary, CommitsInWalModeMakeTheIndexStale) {
    // wal_autocheckpoint=0 keeps the tool's commits in the "-wal" file instead of copying them
    // back into the main file.
    sqlite3* tool = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &tool), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(tool, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(build());
    ASSERT_TRUE(cindex::openCurrentIndex(file, "nr"));
    const std::string mainBytes = testing_support::readFile(file);
    // Changes the crc and size columns of row id 3 through the tool, not through the store.
    ASSERT_EQ(sqlite3_exec(tool, "UPDATE nr SET crc = crc + 1, size = size + 1 WHERE id = 3;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The main file is byte for byte unchanged, so staleness cannot be detected from the main file
    // alone.
    EXPECT_TRUE(testing_support::readFile(file) == mainBytes);
    EXPECT_FALSE(cindex::openCurrentIndex(file, "nr"));
    sqlite3_close(tool);
}

// An index copied beside a byte-identical copy of the library is refused. So is the original index
// when it is asked for under a different table name.
TEST_F(SmallLibrary, IndexOfAnotherLibraryIsForeign) {
    ASSERT_TRUE(build());
    const std::string other = cache.dir().file("other.mdb");
    fs::copy_file(file, other);
    fs::copy_file(indexFile(), cindex::indexFileFor(other, "nr"));
    EXPECT_FALSE(cindex::openCurrentIndex(other, "nr"));
    EXPECT_FALSE(cindex::openCurrentIndex(file, "other table"));
}

TEST_F(SmallLibrary, StoppedBuildLeavesNothing) {
    // The stop flag is already raised before the build starts, so the build ends Stopped without
    // writing anything.
    std::atomic<bool> stop{true};
    cindex::BuildOptions options;
    options.stop = &stop;
    EXPECT_EQ(cindex::buildIndex(file, "tree", "nr", indexFile(), options), cindex::BuildResult::Stopped);
    EXPECT_FALSE(fs::exists(indexFile()));
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(fs::path(indexFile()).parent_path(), ec));
}

// Each phase of an update, held until the stop flag rises, ends the update as soon as it sees
// the flag; nothing half made is left beside the index.
TEST_F(SmallLibrary, EveryPhaseEndsWhenStopped) {
    // The added document gives the update real work, so that every listed phase is reached. A
    // budget of 64 bytes forces runs, which brings in WritingRun and Merging.
    ASSERT_TRUE(build());
    {
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(file));
        book.insertNRBT(1, "four", "又一篇中文，比别的长一些的文字 and some words");
    }
    for (cindex::BuildPhase phase : {cindex::BuildPhase::Listing, cindex::BuildPhase::Reading,
                                     cindex::BuildPhase::WritingRun, cindex::BuildPhase::Merging,
                                     cindex::BuildPhase::Writing}) {
        SCOPED_TRACE(static_cast<int>(phase));
        std::atomic<bool> stop{false}, held{false};
        cindex::BuildOptions options;
        options.stop = &stop;
        options.memoryBudget = 64;  // runs are written
        // Runs on the build's own thread. For the chosen phase it marks held and blocks until stop
        // rises, so the flag is first seen inside that phase.
        options.phaseBegins = [&](cindex::BuildPhase at) {
            if (at != phase) return;
            held = true;
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        // Waits up to 20000 ms for the hook to be reached, then raises stop either way. If the
        // phase was never reached, held stays false and the check below fails.
        std::thread raiser([&] {
            for (int i = 0; i < 20000 && !held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            stop = true;
        });
        const cindex::BuildResult result = cindex::updateIndex(file, "tree", "nr", indexFile(), options);
        raiser.join();
        EXPECT_TRUE(held);
        EXPECT_EQ(result, cindex::BuildResult::Stopped);
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(fs::path(indexFile()).parent_path())) left.push_back(entry.path());
        // Only the earlier index file remains, untouched; no update or run file is left.
        EXPECT_EQ(left, std::vector<fs::path>{indexFile()});
    }
}

// Four threads write the same index file at once. Each must report Built, and the result must be a
// single file that opens.
TEST_F(SmallLibrary, TwoBuildersAtOnceLeaveOneWholeIndex) {
    std::vector<std::thread> builders;
    std::atomic<int> built{0};
    for (int i = 0; i < 4; ++i)
        builders.emplace_back([&] {
            if (cindex::buildIndex(file, "tree", "nr", indexFile()) == cindex::BuildResult::Built) ++built;
        });
    for (auto& t : builders) t.join();
    EXPECT_EQ(built.load(), 4);
    EXPECT_TRUE(cindex::openCurrentIndex(file, "nr", true));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(indexFile()).parent_path())) {
        ++files;
        (void)entry;
    }
    EXPECT_EQ(files, 1u);
}

TEST(JetLibrary, ReadOnlyJetLibraryIsIndexed) {
    CacheHome cache;
    const std::string file = cache.dir().file("basic.mdb");
    // The fixture is copied so that building never touches the original.
    fs::copy_file(testing_support::jetFixturePath("library_basic.mdb"), file);
    const cindex::Ensured e = cindex::ensureIndex(file, "tree", "nr");
    ASSERT_EQ(e.result, cindex::BuildResult::Built);
    ASSERT_FALSE(e.index->documents().empty());
    store::ctreebook book;
    book.setReadOnlyOpen(true);
    ASSERT_TRUE(book.openDB(file));
    ContentMaker maker(11);
    // Removed entries are skipped because getNR is required to return content for every remaining
    // document. Each one gives five keys of up to four bytes, each searched with the format "txt"
    // and with no format.
    for (const cindex::DocEntry& doc : e.index->documents()) {
        if (doc.removed) continue;
        Bytes content;
        ASSERT_GT(book.getNR(doc.id, content), 0);
        for (int k = 0; k < 5; ++k) {
            const size_t from = maker.below(static_cast<uint32_t>(content.size()));
            const Bytes slice(content.begin() + static_cast<long>(from),
                              content.begin() + static_cast<long>(std::min(content.size(), from + 4)));
            const std::string key = util::ansiToUtf8(slice);
            for (const char* format : {"txt", ""}) {
                SCOPED_TRACE(key);
                const Both both = searchBothWays(book, e.index, key, 1, format);
                EXPECT_EQ(both.indexed, both.scanned);
            }
        }
    }
}

}  // namespace
