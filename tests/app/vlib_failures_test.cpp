// A library whose last writer died, that another program holds, on a full disk or on a file
// that cannot be written: it opens where it can, and otherwise the cause is said in plain
// words with its exit status, the library left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <sqlite3.h>

#include "store/ctreebook.h"
#include "support/temp_dir.h"
#include "support/write_lock.h"
#include "vlib_run.h"

namespace {

namespace fs = std::filesystem;
using store::ctreebook;
using testing_support::TempDir;
using testing_support::writeFile;
using vlib_test::importKilledAfter;
using vlib_test::makeFiles;
using vlib_test::vlib;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether a writer that died left a change to undo: its journal was synced (the journal's
// magic number is written only then, before any page of the library is changed).
bool hotJournal(const std::string& lib) {
    const std::string journal = testing_support::readFile(lib + "-journal");
    return journal.size() >= 8 && journal.compare(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7") == 0;
}

class VlibFailures : public ::testing::Test {
protected:
    void SetUp() override {
        makeFiles(small, 1, 10);
        makeFiles(big, 600, 16000);  // more than SQLite's page cache: pages reach the file early
    }
    // A library holding one document.
    std::string library(const std::string& name) {
        const std::string file = dir.file(name);
        EXPECT_EQ(vlib({"import", file, small.string()}).rc, 0);
        return file;
    }
    TempDir dir;
    const fs::path small = fs::path(dir.path()) / "small";
    const fs::path big = fs::path(dir.path()) / "big";
};

TEST_F(VlibFailures, AnImportKilledAnywhereOpensWithAllOrNothingOfIt) {
    struct Case {
        int lines;        // files reported before the kill
        bool storeFirst;  // the browser's check opens it first, else vlib
    } cases[] = {{1, false}, {150, true}, {450, false}, {600, true}};
    bool undone = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string lib = library("lib" + std::to_string(c.lines) + ".mdb");
        importKilledAfter(lib, big.string(), c.lines);
        undone = undone || hotJournal(lib);
        if (c.storeFirst) {
            EXPECT_TRUE(ctreebook::isVYNEFile(lib));
        }
        const vlib_test::Result info = vlib({"info", lib});
        EXPECT_EQ(info.rc, 0) << info.err;
        EXPECT_TRUE(contains(info.out, "book library: yes")) << info.out;
        EXPECT_TRUE(ctreebook::isVYNEFile(lib));
        ctreebook book;
        book.setReadOnlyOpen(true);
        ASSERT_TRUE(book.openDB(lib));
        const int32_t documents = book.countPid(1, true);
        EXPECT_TRUE(documents == 1 || documents == 601) << documents;
        book.closeDB();
        EXPECT_EQ(vlib({"check", lib}).rc, 0);
        EXPECT_FALSE(hotJournal(lib));
    }
    EXPECT_TRUE(undone);  // at least one kill left a change to undo
}

TEST_F(VlibFailures, AnInterruptedChangeOnAReadOnlyFileNeedsWriteAccessAndIsNotDamaged) {
    const std::string lib = library("lib.mdb");
    ASSERT_EQ(importKilledAfter(lib, big.string(), 500), 500);
    ASSERT_TRUE(hotJournal(lib));
    const std::string before = testing_support::readFile(lib);
    fs::permissions(lib, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const ctreebook::Failure check = ctreebook::checkLibrary(lib);
    EXPECT_EQ(check.kind, ctreebook::FailureKind::NeedsRecovery);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"info", lib}, {"ls", lib}, {"mkclass", lib, "X"}}) {
        SCOPED_TRACE(args[0]);
        const vlib_test::Result r = vlib(args);
        EXPECT_EQ(r.rc, 4);
        EXPECT_TRUE(contains(r.err, "an interrupted change needs write access to be undone")) << r.err;
        EXPECT_FALSE(contains(r.out + r.err, "damaged")) << r.out << r.err;
    }
    EXPECT_EQ(testing_support::readFile(lib), before);
    EXPECT_TRUE(hotJournal(lib));

    fs::permissions(lib, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(vlib({"ls", lib}).out, "2\tdoc\tdat\t10\tfile0\n");
    EXPECT_FALSE(hotJournal(lib));
}

TEST_F(VlibFailures, EachCauseHasItsExitStatusAndWords) {
    const std::string lib = library("lib.mdb");
    const std::string listing = vlib({"ls", lib, "-R"}).out;
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int rc;
        std::string says;
    };
    auto expect = [&](const Case& c, const std::string& shellPrefix = "") {
        SCOPED_TRACE(c.name);
        const vlib_test::Result r = vlib(c.args, "", shellPrefix);
        EXPECT_EQ(r.rc, c.rc) << r.err;
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        EXPECT_EQ(vlib({"ls", lib, "-R"}).out, listing);  // the library as it was
    };
    {
        testing_support::WriteLock other(lib);
        for (const Case& c : {Case{"busy reading", {"ls", lib}, 3, "the library is busy"},
                              Case{"busy writing", {"mkclass", lib, "New"}, 3, "the library is busy"}}) {
            SCOPED_TRACE(c.name);
            const vlib_test::Result r = vlib(c.args);
            EXPECT_EQ(r.rc, c.rc) << r.err;
            EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        }
    }
    // The file may reach a little more than its size, not the size of the import.
    const auto limitBlocks = (fs::file_size(lib) + 64 * 1024) / 512;
    expect({"disk full", {"import", lib, big.string()}, 5, "nothing was imported: the disk is full"},
           "ulimit -f " + std::to_string(limitBlocks) + "; exec ");

    fs::permissions(lib, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    expect({"read-only", {"mkclass", lib, "New"}, 4, "cannot make New: the library is read-only"});
    expect({"read-only import", {"import", lib, big.string()}, 4, "the library is read-only"});
    fs::permissions(lib, fs::perms::owner_write, fs::perm_options::add);

    std::string damaged("SQLite format 3\0", 16);
    damaged.resize(8192, '\x55');
    writeFile(dir.file("damaged.mdb"), damaged);
    writeFile(dir.file("text.mdb"), "plain text");
    for (const Case& c : {Case{"damaged", {"ls", dir.file("damaged.mdb")}, 1, "it is not a database file (or it is damaged)"},
                          Case{"not a library", {"mkclass", dir.file("text.mdb"), "X"}, 1, "is not a book library"}})
        expect(c);
    EXPECT_EQ(testing_support::readFile(dir.file("damaged.mdb")), damaged);
}

}  // namespace

namespace {

// Nothing in folder but the names given.
void expectOnly(const fs::path& folder, const std::set<std::string>& names) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) found.insert(e.path().filename().string());
    EXPECT_EQ(found, names);
}

TEST_F(VlibFailures, ExportWritesOnlyInsideItsFolder) {
    const std::string lib = dir.file("hostile.mdb");
    std::vector<std::pair<int32_t, std::string>> formats;
    {
        ctreebook book;
        ASSERT_TRUE(book.createBookMDB(lib));
        ASSERT_TRUE(book.openDB(lib));
        struct Doc {
            std::string title, gs;
        } docs[] = {{"../../up", "txt"}, {"x", "/../../../escaped"}, {"..", ".."}, {"a/b\\c", "d/../../e"}, {"", "/"}};
        const int32_t dots = book.insertPathBT("..", 1);
        ASSERT_NE(book.insertPathBT("x.", 1), 0);  // "x" + "." + "/../.." would pass through it
        for (const Doc& d : docs)
            for (int32_t pid : {1, dots}) {
                const int32_t id = book.insertNRBT(pid, d.title, "hostile");
                ASSERT_NE(id, 0);
                formats.emplace_back(id, d.gs);
            }
    }
    // Formats longer than the field allows, as another tool may write them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lib.c_str(), &db), SQLITE_OK);
    for (const auto& [id, gs] : formats) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE nr SET gs = ? WHERE id = ?", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_text(st, 1, gs.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, id);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    const fs::path outer = fs::path(dir.path()) / "outer";
    fs::create_directories(outer);
    const vlib_test::Result r = vlib({"export", lib, "1", (outer / "dir").string()});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "10 documents exported to " + (outer / "dir").string() + "\n");
    expectOnly(outer, {"dir"});
    expectOnly(dir.path(), {"big", "small", "hostile.mdb", "outer"});
    EXPECT_TRUE(fs::is_regular_file(outer / "dir" / "x._.._.._.._escaped"));
}

// A library of depth classes each inside the one before, the document "bottom" in the last.
void makeChain(const std::string& lib, int depth) {
    ctreebook book;
    ASSERT_TRUE(book.createBookMDB(lib));
    ASSERT_TRUE(book.openDB(lib));
    ASSERT_TRUE(book.inTransaction([&] {
        int32_t pid = 1;
        for (int i = 0; i < depth && pid != 0; ++i) pid = book.insertPathBT("c", pid);
        return pid != 0 && book.insertNRBT(pid, "bottom", "at the bottom") != 0;
    }));
}

TEST_F(VlibFailures, DeepChainsOfClassesAreWalkedWithoutRecursion) {
    // Listed: every class below the root and the document once, the top class holding the
    // document's 13 bytes. (Indentation grows with depth, so this chain is a short one.)
    constexpr int kListed = 3000;
    makeChain(dir.file("chain.mdb"), kListed);
    const vlib_test::Result listed = vlib({"ls", dir.file("chain.mdb"), "-R"});
    EXPECT_EQ(listed.rc, 0) << listed.err;
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), kListed + 1);
    EXPECT_EQ(listed.out.rfind("2\tclass\t\t13\tc\n", 0), 0u);
    EXPECT_NE(listed.out.find("\tdoc\ttxt\t13\t" + std::string(2 * kListed, ' ') + "bottom\n"), std::string::npos);

    // Exported: the deepest folders cannot be made (their path is too long), which is said.
    const std::string deep = dir.file("deep.mdb");
    makeChain(deep, 100000);
    const vlib_test::Result exported = vlib({"export", deep, "1", dir.file("out")});
    EXPECT_EQ(exported.rc, 1) << exported.err;
    EXPECT_TRUE(contains(exported.err, "1 documents could not be written")) << exported.err;
    EXPECT_EQ(vlib({"check", deep}).rc, 0);
}

}  // namespace
