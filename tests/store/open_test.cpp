// Creating, recognising and opening libraries on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "recorders.h"

namespace {

using engine::DaoType;
using store::ctreebook;
using store_test::TestLibrary;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

struct FieldExpect {
    const char* name;
    DaoType type;
    int size;
    std::optional<std::string> dflt;
    bool zeroLength;
};

// Compares a table's fields with want in order. The count is checked with ASSERT, so the loop
// never reads past def.fields. Then name, type, default and zero-length flag are compared for each
// field, and size only when the expected size is nonzero.
void expectFields(engine::Database& db, const std::string& table, const std::vector<FieldExpect>& want) {
    engine::TableDef def = db.tableDef(table);
    ASSERT_EQ(def.fields.size(), want.size()) << table;
    for (size_t i = 0; i < want.size(); ++i) {
        // Every failure inside the loop is tagged "table.field", so a mismatch names the field it
        // came from.
        SCOPED_TRACE(table + "." + want[i].name);
        EXPECT_EQ(def.fields[i].name, want[i].name);
        EXPECT_EQ(def.fields[i].type, want[i].type);
        if (want[i].size) {
            EXPECT_EQ(def.fields[i].size, want[i].size);
        }
        EXPECT_EQ(def.fields[i].defaultValue, want[i].dflt);
        EXPECT_EQ(def.fields[i].allowZeroLength, want[i].zeroLength);
    }
}

// A fresh library must hold exactly three tables. The lists below fix each table's field order,
// types, sizes and defaults; a size of 0 skips the size check, and {} means the field has no
// default at all.
TEST(CreateBook, MakesTheThreeTablesWithTheirFieldsIndexesAndProperties) {
    TempDir dir;
    ctreebook book;
    const std::string file = dir.file("new.mdb");
    ASSERT_TRUE(book.createBookMDB(file));
    auto db = engine::openDatabase(file);
    EXPECT_EQ(db->tableNames().size(), 3u);
    // quoted holds two double-quote characters, the stored form of a text default. It is a
    // different value from an absent default ({}).
    const std::string quoted = "\"\"";
    expectFields(*db, "tree",
                 {{"id", DaoType::Long, 4, "0", false}, {"pid", DaoType::Long, 4, "0", false},
                  {"bt", DaoType::Text, 100, quoted, true}, {"path", DaoType::Boolean, 0, {}, false},
                  {"size", DaoType::Long, 4, "0", false}, {"attr", DaoType::Long, 4, "0", false},
                  {"dt", DaoType::Date, 0, "Now()", false}, {"readed", DaoType::Boolean, 0, {}, false}});
    expectFields(*db, "nr",
                 {{"id", DaoType::Long, 4, {}, false}, {"zed", DaoType::Boolean, 0, {}, false},
                  {"size", DaoType::Long, 4, "0", false}, {"nr", DaoType::LongBinary, 0, {}, false},
                  {"gs", DaoType::Text, 6, quoted, true}, {"crc", DaoType::Long, 4, "0", false}});
    expectFields(*db, "note",
                 {{"id", DaoType::Long, 4, {}, false}, {"link1", DaoType::Long, 4, "0", false},
                  {"link2", DaoType::Long, 4, "0", false}, {"link3", DaoType::Long, 4, "0", false},
                  {"Note1", DaoType::LongBinary, 0, {}, false}, {"gs", DaoType::Text, 6, quoted, true},
                  {"Note2", DaoType::Memo, 0, quoted, true}});
    // tree has two indexes: a primary, unique index on id, and a non-unique one named pid over pid
    // then id. In these DAO-style field strings, the "+" prefix marks an ascending field.
    const auto treeIndexes = db->tableDef("tree").indexes;
    ASSERT_EQ(treeIndexes.size(), 2u);
    EXPECT_EQ(treeIndexes[0].fields, "+id");
    EXPECT_TRUE(treeIndexes[0].primary && treeIndexes[0].unique);
    EXPECT_EQ(treeIndexes[1].name, "pid");
    EXPECT_EQ(treeIndexes[1].fields, "+pid;+id");
    EXPECT_FALSE(treeIndexes[1].unique);
    // Every table gets the same four properties in this order. Only QuillmereLibID differs: 2018,
    // 3018 and 4018 for tree, nr and note. The password property is checked by its length of 12
    // alone.
    for (auto [table, id] : {std::pair{"tree", 2018}, {"nr", 3018}, {"note", 4018}}) {
        EXPECT_EQ(db->propertyNames(table),
                  (std::vector<std::string>{"QuillmereLibID", "QuillmereLibDT", "VYNEuser", "VYNEpassword"}));
        EXPECT_EQ(db->property(table, "QuillmereLibID").toLong(), id);
        EXPECT_TRUE(db->property(table, "QuillmereLibDT").isDate());
        EXPECT_EQ(db->property(table, "VYNEuser").toText(), "vyneUser");
        EXPECT_EQ(db->property(table, "VYNEpassword").toText().size(), 12u);
    }
    // Nothing is in the main table until the library is first opened.
    EXPECT_TRUE(db->openTable("tree")->eof());
}

// The overwrite question goes through the askYesNo seam and its text is matched exactly, spelling
// included. A false answer makes createBookMDB fail and leaves the old bytes untouched.
TEST(CreateBook, AsksBeforeReplacingAFile) {
    TempDir dir;
    const std::string file = dir.file("taken.mdb");
    writeFile(file, "keep me");
    ctreebook book;
    std::string asked;
    book.seams.askYesNo = [&](const std::string& q) {
        asked = q;
        return false;
    };
    EXPECT_FALSE(book.createBookMDB(file));
    EXPECT_EQ(asked, file + " existed, Overwrit it?");
    EXPECT_EQ(readFile(file), "keep me");

    // After a yes, the file is replaced by a library that isVYNEFile accepts.
    book.seams.askYesNo = [](const std::string&) { return true; };
    EXPECT_TRUE(book.createBookMDB(file));
    EXPECT_TRUE(ctreebook::isVYNEFile(file));

    // A folder is never replaced, whatever the answer.
    std::filesystem::create_directory(dir.file("folder.mdb"));
    EXPECT_FALSE(book.createBookMDB(dir.file("folder.mdb")));
    // The folder must still be there afterwards, so the refusal did not remove it either.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.mdb")));
}

// The 120-character file stem is longer than the 100-character title limit, so the root title
// keeps the first 100 'x'. The root gets id 1, parent 0 and a true path flag, and lastID reports
// 1.
TEST(OpenBook, FirstOpenAddsTheRootTitledWithTheFileTitleCutToTheTitleLimit) {
    TempDir dir;
    const std::string longTitle(120, 'x');
    const std::string file = dir.file(longTitle + ".mdb");
    ctreebook book;
    ASSERT_TRUE(book.createBookMDB(file));
    ASSERT_TRUE(book.openDB(file));
    EXPECT_TRUE(book.openOK());
    EXPECT_EQ(book.titleLimit(), 100);
    EXPECT_EQ(book.lastID(), 1);
    EXPECT_EQ(book.getBTByID(1), std::string(100, 'x'));
    EXPECT_EQ(book.pidByID(1), 0);
    EXPECT_TRUE(book.pathByid(1));
    EXPECT_TRUE(book.noteAvailable());
    // After closeDB, openOK turns false and lookups give empty text rather than values from the
    // closed file.
    book.closeDB();
    EXPECT_FALSE(book.openOK());
    EXPECT_EQ(book.BTByID(1), "");
}

// Ids 2, 7 and 4 are added after the root 1, out of order. lastID is the largest, 7: not the
// number of rows and not the id inserted last.
TEST(OpenBook, TheLastIdIsTheLargestIdEvenWithGaps) {
    TestLibrary lib;
    lib.addClass(2, 1, "a");
    lib.addClass(7, 1, "b");
    lib.addClass(4, 1, "c");
    ASSERT_TRUE(lib.book.openDB(lib.file));
    EXPECT_EQ(lib.book.lastID(), 7);
}

// The note table is dropped through the engine while the book is closed, so openDB has to create
// it again. dbContainTab then finds it in the file itself, not only in the book's state.
TEST(OpenBook, ANoteTableIsAddedWhenMissing) {
    TestLibrary lib;
    lib.book.closeDB();
    engine::openDatabase(lib.file)->deleteTable("note");
    ASSERT_TRUE(lib.book.openDB(lib.file));
    EXPECT_TRUE(lib.book.noteAvailable());
    EXPECT_TRUE(ctreebook::dbContainTab(lib.file, "note"));
}

// A native database holding the named tables (one field each) and, when libIDs are given,
// the QuillmereLibID of tree and nr.
void makeDatabase(const std::string& file, const std::vector<std::string>& tables,
                  std::optional<std::pair<int, int>> libIDs = {}) {
    // Every table gets a single Long field, id, with attribute 0. The GetAutoNumDAO test shows 0
    // gives no auto-increment, where 16 gives it.
    auto db = engine::createDatabase(file, ";LANGID=0x0804;CP=936;COUNTRY=0", 64);
    for (const std::string& t : tables)
        db->createTable({t, {{"id", DaoType::Long, 4, {}, false, 0}}, {}});
    // createProperty addresses tree and nr by name, so callers passing libIDs also list both of
    // those tables.
    if (libIDs) {
        db->createProperty("tree", "QuillmereLibID", DaoType::Long, engine::Value(int32_t(libIDs->first)));
        db->createProperty("nr", "QuillmereLibID", DaoType::Long, engine::Value(int32_t(libIDs->second)));
    }
    db->close();
}

// One probe case. make builds the file at the given path, and the three flags are the expected
// results of isTreeBookDB, isVYNEFile and openDB.
struct RecognitionCase {
    const char* name;
    std::function<void(const std::string& file)> make;  // nothing made: the file is missing
    bool treeBook;
    bool vyne;
    bool opens;
};

class Recognition : public ::testing::TestWithParam<RecognitionCase> {};

// Whether the path existed, and the bytes of a regular file, are recorded before probing. A failed
// open can then be shown to have neither created, deleted nor altered anything.
TEST_P(Recognition, TellsLibrariesApartAndNeverChangesTheFile) {
    const RecognitionCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.file("probe.mdb");
    if (c.make) c.make(file);
    const bool existed = std::filesystem::exists(file);
    const bool isFile = std::filesystem::is_regular_file(file);
    // Missing paths and directories are never read: before stays empty for them and the byte
    // comparison is skipped.
    const std::string before = isFile ? readFile(file) : "";

    EXPECT_EQ(ctreebook::isTreeBookDB(file), c.treeBook);
    EXPECT_EQ(ctreebook::isVYNEFile(file), c.vyne);
    ctreebook book;
    // A failed open must also leave the book unopened: openOK is false, BTByID gives empty text,
    // and closeDB on a book that never opened must not fail.
    if (!c.opens) {
        EXPECT_FALSE(book.openDB(file));
        EXPECT_FALSE(book.openOK());
        EXPECT_EQ(book.BTByID(1), "");
        book.closeDB();
        EXPECT_EQ(std::filesystem::exists(file), existed);
        if (isFile) {
            EXPECT_EQ(readFile(file), before);
        }
    } else {
        EXPECT_TRUE(book.openDB(file));
    }
}

// Returns the bytes of a real library holding one 5000-byte document, as raw material for the
// Truncated and Corrupt cases. closeDB runs first so the whole file is on disk before it is read.
std::string libraryBytes() {
    TestLibrary lib;
    lib.addDoc(2, 1, "doc", std::string(5000, 'z'));
    lib.book.closeDB();
    return readFile(lib.file);
}

// Each case's name becomes the test name through the last lambda. isTreeBookDB accepts a file only
// when both tree and nr exist. isVYNEFile also needs the QuillmereLibID values 2018 and 3018, so
// one wrong id fails it. Only the full library opens.
INSTANTIATE_TEST_SUITE_P(
    Files, Recognition,
    ::testing::Values(
        RecognitionCase{"Missing", {}, false, false, false},
        RecognitionCase{"Directory", [](const std::string& f) { std::filesystem::create_directory(f); }, false, false, false},
        RecognitionCase{"Empty", [](const std::string& f) { writeFile(f, ""); }, false, false, false},
        RecognitionCase{"Text", [](const std::string& f) { writeFile(f, "id\tbt\n1\troot\n"); }, false, false, false},
        RecognitionCase{"Truncated", [](const std::string& f) { writeFile(f, libraryBytes().substr(0, 1500)); }, false, false, false},
        RecognitionCase{"Corrupt",
                        [](const std::string& f) {
                            std::string b = libraryBytes();
                            // XORs every seventh byte from offset 100 onward with 0x5A, leaving
                            // the first 100 bytes unchanged.
                            for (size_t i = 100; i < b.size(); i += 7) b[i] = static_cast<char>(b[i] ^ 0x5A);
                            writeFile(f, b);
                        },
                        false, false, false},
        RecognitionCase{"OnlyTree", [](const std::string& f) { makeDatabase(f, {"tree"}); }, false, false, false},
        RecognitionCase{"NoProperties", [](const std::string& f) { makeDatabase(f, {"tree", "nr"}); }, true, false, false},
        RecognitionCase{"WrongTreeID", [](const std::string& f) { makeDatabase(f, {"tree", "nr"}, std::pair{2019, 3018}); }, true, false, false},
        RecognitionCase{"WrongNrID", [](const std::string& f) { makeDatabase(f, {"tree", "nr"}, std::pair{2018, 3019}); }, true, false, false},
        RecognitionCase{"Library", [](const std::string& f) {
                            ctreebook b;
                            b.createBookMDB(f);
                        }, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with zlx, lx and a third table counts as a dual-level library and not as a tree library.
// dbContainTab("LX") finding table lx shows the name match ignores case. A missing file simply
// gives false.
TEST(Recognition, DualLevelLibrariesAndTablesByName) {
    TempDir dir;
    const std::string dual = dir.file("dual.mdb");
    makeDatabase(dual, {"zlx", "lx", "分类文章"});
    EXPECT_TRUE(ctreebook::isDualLXBookDB(dual));
    EXPECT_FALSE(ctreebook::isTreeBookDB(dual));
    EXPECT_TRUE(ctreebook::dbContainTab(dual, "LX"));
    EXPECT_FALSE(ctreebook::dbContainTab(dual, "tree"));
    EXPECT_FALSE(ctreebook::dbContainTab(dir.file("none.mdb"), "tree"));
}

// convertToNewVer takes a file with bare tree and nr tables until isVYNEFile accepts it and a note
// table exists. For a missing file it returns false.
TEST(ConvertToNewVer, GivesAnOlderLibraryItsPropertiesAndNoteTable) {
    TempDir dir;
    const std::string file = dir.file("old.mdb");
    makeDatabase(file, {"tree", "nr"});
    ctreebook book;
    EXPECT_FALSE(ctreebook::isVYNEFile(file));
    EXPECT_TRUE(book.convertToNewVer(file));
    EXPECT_TRUE(ctreebook::isVYNEFile(file));
    EXPECT_TRUE(ctreebook::dbContainTab(file, "note"));
    EXPECT_FALSE(book.convertToNewVer(dir.file("missing.mdb")));
}

// Field b carries attribute 16 and is the name returned. Table u has no such field, and a missing
// table gives an empty name rather than an error. db stays open for all three calls.
TEST(GetAutoNumDAO, NamesTheFirstAutoIncrementField) {
    TempDir dir;
    auto db = engine::createDatabase(dir.file("auto.mdb"), "", 64);
    db->createTable({"t", {{"a", DaoType::Long, 4, {}, false, 0}, {"b", DaoType::Long, 4, {}, false, 16}}, {}});
    db->createTable({"u", {{"a", DaoType::Long, 4, {}, false, 0}}, {}});
    EXPECT_EQ(ctreebook::GetAutoNumDAO(*db, "t"), "b");
    EXPECT_EQ(ctreebook::GetAutoNumDAO(*db, "u"), "");
    EXPECT_EQ(ctreebook::GetAutoNumDAO(*db, "missing"), "");
}

}  // namespace

namespace {

// With note removed and read-only opening set, openDB still succeeds. It adds no root (lastID 0,
// no title for id 1) and no note table, and the file bytes are identical after closeDB.
TEST(OpenBook, ReadOnlyOpeningWritesNothing) {
    TempDir dir;
    const std::string file = dir.file("fresh.mdb");
    ctreebook book;
    ASSERT_TRUE(book.createBookMDB(file));
    engine::openDatabase(file)->deleteTable("note");
    const std::string before = readFile(file);
    book.setReadOnlyOpen(true);
    ASSERT_TRUE(book.openDB(file));
    EXPECT_EQ(book.lastID(), 0);
    EXPECT_EQ(book.BTByID(1), "");
    EXPECT_FALSE(book.noteAvailable());
    book.closeDB();
    EXPECT_EQ(readFile(file), before);
}

}  // namespace
