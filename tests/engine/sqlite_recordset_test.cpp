// Table-type recordsets of native databases: index order, Seek, moves, edits, chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/library_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::ErrorCode;
using engine_test::errorOf;
using engine::Value;

// Ids from the current row on, at most n of them.
std::vector<int> walk(engine::Recordset& rs, size_t n = 100) {
    // Stops at eof or after n ids. The recordset is left at eof or on the row after the last id
    // taken.
    std::vector<int> ids;
    while (!rs.eof() && ids.size() < n) {
        ids.push_back(rs.field("id").toLong());
        rs.moveNext();
    }
    return ids;
}

// Each test gets a fresh library file with eight tree rows added in one transaction. Titles are t
// followed by the id, and the last argument is true except for the children of 3.
class SqliteRecordset : public ::testing::Test {
protected:
    void SetUp() override {
        db = engine_test::createLibrary(dir.file("lib.mdb"));
        tree = db->openTable("tree");
        // (id, pid) in an order that is neither id nor pid order.
        const std::pair<int, int> rows[] = {{1, 0}, {12, 3}, {3, 1}, {9, 3}, {2, 1}, {7, 3}, {4, 1}, {5, 9}};
        db->beginTrans();
        for (const auto& [id, pid] : rows) engine_test::addRecord(*tree, id, pid, std::string("t").append(std::to_string(id)), pid != 3);  // appended: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string
        db->commitTrans();
    }
    testing_support::TempDir dir;
    std::unique_ptr<engine::Database> db;
    std::unique_ptr<engine::Recordset> tree;
};

// Orders in the pid index run (pid, id): 1, then 2, 3, 4, then 7, 9, 12, then 5. So pid >= 2 lands
// on 7 and pid >= -5 on 1. A miss on the primary key with = lands nowhere, while >= goes on to 9.
// PRIMARYKEY shows that index names are matched regardless of case.
TEST_F(SqliteRecordset, SeekPositionsInIndexOrder) {
    struct Case {
        const char* index;
        const char* op;
        int key;
        bool noMatch;
        std::vector<int> walked;  // ids from the found row to the end
    } cases[] = {
        {"pid", "=", 3, false, {7, 9, 12, 5}},  // children of 3 ascending, then on in (pid, id) order
        {"pid", "=", 1, false, {2, 3, 4, 7, 9, 12, 5}},
        {"pid", "=", 2, true, {}},
        {"pid", ">=", 2, false, {7, 9, 12, 5}},
        {"pid", ">=", 100, true, {}},
        {"pid", ">=", -5, false, {1, 2, 3, 4, 7, 9, 12, 5}},
        {"primaryKey", "=", 9, false, {9, 12}},
        {"primaryKey", "=", 8, true, {}},
        {"PRIMARYKEY", ">=", 8, false, {9, 12}},
    };
    for (const auto& c : cases) {
        tree->setIndex(c.index);
        // The int key is turned into a Value for the seek.
        tree->seek(c.op, c.key);
        EXPECT_EQ(tree->noMatch(), c.noMatch) << c.index << c.op << c.key;
        if (!c.noMatch) {
            EXPECT_EQ(walk(*tree), c.walked) << c.index << c.op << c.key;
        }
    }
    EXPECT_EQ(errorOf([&] { tree->setIndex("nosuch"); }), ErrorCode::NotFound);
}

// readKeyed calls back once for each row that matches any key, in index order whatever the order
// of the keys. Each row holds the asked-for fields in the order given.
TEST_F(SqliteRecordset, ReadKeyedGivesTheRowsOfEachKeyInIndexOrder) {
    std::vector<Value> many;  // more keys than one statement looks up, the found ones last
    // 300 keys that match no row (1000, 1010, up to 3990), then 12 and 1, which do.
    for (int k = 0; k < 300; ++k) many.emplace_back(1000 + 10 * k);
    many.emplace_back(12);
    many.emplace_back(1);
    struct Case {
        const char* name;
        const char* index;
        std::vector<Value> keys;
        std::vector<int> ids;
    } cases[] = {
        {"equal keys of one", "pid", {3}, {7, 9, 12}},
        {"close together", "pid", {1, 3}, {2, 3, 4, 7, 9, 12}},
        {"far apart", "pid", {0, 9}, {1, 5}},
        {"a run", "primaryKey", {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"one missing", "primaryKey", {1, 8, 12}, {1, 12}},
        {"out of order", "primaryKey", {9, 2}, {2, 9}},
        {"none there", "primaryKey", {Value(), 100}, {}},
        {"many", "primaryKey", many, {1, 12}},
    };
    for (const Case& c : cases) {
        tree->setIndex(c.index);
        // The first field asked for is the current index's key field: pid for pid and id for
        // primaryKey.
        const std::string first = c.index == std::string("pid") ? "pid" : "id";
        std::vector<int> ids;
        tree->readKeyed(c.keys, {first, "id", "bt"}, [&](std::vector<Value>& row) {
            // Field 2 is bt and field 1 is id, so every title must be t followed by its own id.
            EXPECT_EQ(row[2], Value("t" + std::to_string(row[1].toLong()))) << c.name;
            ids.push_back(row[1].toLong());
            return true;
        });
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    tree->setIndex("pid");
    int visited = 0;
    // Returning false stops the reading. The first call gives 1 < 2 (go on) and the second 2 < 2
    // (stop), so only two of pid 1's three rows are visited.
    tree->readKeyed({1}, {"pid"}, [&](std::vector<Value>&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);
    // On the pid index, a field list that starts with id instead of pid is refused with Generic.
    EXPECT_EQ(errorOf([&] { tree->readKeyed({1}, {"id"}, [](std::vector<Value>&) { return true; }); }),
              ErrorCode::Generic);
}

TEST_F(SqliteRecordset, MovesAndBounds) {
    tree->setIndex("primaryKey");
    EXPECT_FALSE(tree->bof());
    EXPECT_EQ(tree->field("id"), Value(1));  // setting the index moves to the first row
    tree->moveLast();
    EXPECT_EQ(tree->field("id"), Value(12));
    // Past the last row, both reading a field and moving further forward throw NoCurrentRecord.
    tree->moveNext();
    EXPECT_TRUE(tree->eof());
    EXPECT_EQ(errorOf([&] { tree->field("id"); }), ErrorCode::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { tree->moveNext(); }), ErrorCode::NoCurrentRecord);
    // movePrevious from eof comes back to the last row.
    tree->movePrevious();
    EXPECT_EQ(tree->field("id"), Value(12));

    std::vector<int> back;
    // Walks backward until bof, giving the primary-key order reversed.
    while (!tree->bof()) {
        back.push_back(tree->field("id").toLong());
        tree->movePrevious();
    }
    EXPECT_EQ(back, (std::vector<int>{12, 9, 7, 5, 4, 3, 2, 1}));
    EXPECT_EQ(errorOf([&] { tree->movePrevious(); }), ErrorCode::NoCurrentRecord);
    // moveNext from bof comes back to the first row.
    tree->moveNext();
    EXPECT_EQ(tree->field("id"), Value(1));
    // recordCount gives the eight rows added in SetUp, whatever the position.
    EXPECT_EQ(tree->recordCount(), 8);

    tree->seek("=", 7);
    // The bookmark taken on row 7 brings the recordset back there after moveFirst.
    const engine::Bookmark mark = tree->bookmark();
    tree->moveFirst();
    tree->setBookmark(mark);
    // Field names are matched regardless of case: ID finds id.
    EXPECT_EQ(tree->field("ID"), Value(7));
    EXPECT_EQ(errorOf([&] { tree->field("nosuch"); }), ErrorCode::NotFound);
    engine_test::expectReadsByPlaceMatchReadsByName(*tree);

    // note has no rows, so bof and eof are both true as soon as it is opened.
    auto empty = db->openTable("note");
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_EQ(empty->recordCount(), 0);
}

TEST_F(SqliteRecordset, AddNewAppliesDefaultsAndEditsStay) {
    tree->setIndex("primaryKey");
    tree->addNew();
    // addNew fills in defaults before any setField: size 0, bt "", path Null, and dt a date.
    EXPECT_EQ(tree->editMode(), engine::EditMode::Add);
    EXPECT_EQ(tree->field("size"), Value(0));
    EXPECT_EQ(tree->field("bt"), Value(""));
    EXPECT_TRUE(tree->field("path").isNull());
    EXPECT_TRUE(tree->field("dt").isDate());
    tree->setField("id", 20);
    tree->setField("readed", -1);  // True is -1
    tree->update();
    EXPECT_EQ(tree->editMode(), engine::EditMode::None);

    tree->seek("=", 20);
    EXPECT_EQ(tree->field("readed"), Value(true));
    // A day number above 40000 shows that dt got a real default date, not zero.
    EXPECT_GT(tree->field("dt").toDate().days, 40000);
    tree->edit();
    // 100 characters fill bt exactly; 101 give FieldTooSmall.
    tree->setField("bt", std::string(100, 'x'));
    EXPECT_EQ(errorOf([&] { tree->setField("bt", std::string(101, 'x')); }), ErrorCode::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { tree->setField("bt", "中" + std::string(99, 'x')); }), ErrorCode{0});  // characters, not bytes
    // Text that is not a number cannot go into the Long field size (Generic), while "42" is
    // converted and stored as 42.
    EXPECT_EQ(errorOf([&] { tree->setField("size", "abc"); }), ErrorCode::Generic);
    tree->setField("size", "42");
    tree->update();
    EXPECT_EQ(tree->field("size"), Value(42));
    // The stored bt is 中 plus 99 x. toText gives the bytes, and 中 takes 3 of them in UTF-8.
    EXPECT_EQ(tree->field("bt").toText().size(), 3u + 99u);

    tree->edit();
    tree->setField("size", 7);
    // cancelUpdate drops the pending change, so size stays 42. After that, update and setField
    // without edit both throw UpdateWithoutEdit.
    tree->cancelUpdate();
    EXPECT_EQ(tree->field("size"), Value(42));
    EXPECT_EQ(errorOf([&] { tree->update(); }), ErrorCode::UpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { tree->setField("size", 1); }), ErrorCode::UpdateWithoutEdit);

    tree->addNew();
    tree->setField("id", 9);  // taken: the unique primary index refuses it
    EXPECT_EQ(errorOf([&] { tree->update(); }), ErrorCode::DuplicateKey);
    tree->cancelUpdate();
    // Nine rows: the eight from SetUp plus id 20; the cancelled duplicate adds none.
    EXPECT_EQ(tree->recordCount(), 9);
}

TEST_F(SqliteRecordset, DeleteThenMoveNextGoesOn) {
    tree->setIndex("pid");
    tree->seek("=", 3);
    // Under the pid index, the row after 7 is 9.
    tree->moveNext();  // id 9
    // After deleteRecord there is no current row, but moveNext still goes on from the deleted row
    // to the next one in index order, 12.
    tree->deleteRecord();
    EXPECT_EQ(errorOf([&] { tree->field("id"); }), ErrorCode::NoCurrentRecord);
    tree->moveNext();
    EXPECT_EQ(tree->field("id"), Value(12));
    tree->setIndex("primaryKey");
    tree->seek("=", 9);
    EXPECT_TRUE(tree->noMatch());
}

// A second recordset on the same database adds row 8 and renames row 7. tree sees both without
// reopening.
TEST_F(SqliteRecordset, ChangesThroughAnotherRecordsetAreSeen) {
    auto other = db->openTable("tree");
    tree->setIndex("pid");
    tree->seek("=", 3);
    EXPECT_EQ(tree->field("id"), Value(7));
    engine_test::addRecord(*other, 8, 3, "new", false);
    other->setIndex("primaryKey");
    other->seek("=", 7);
    other->edit();
    other->setField("bt", "renamed");
    other->update();
    // tree still sits on row 7 and reads the new title written through the other recordset.
    EXPECT_EQ(tree->field("bt"), Value("renamed"));
    // The new row 8, with pid 3, shows up between 7 and 9 in tree's walk.
    EXPECT_EQ(walk(*tree), (std::vector<int>{7, 8, 9, 12, 5}));
}

// 3000 ids, 10 to 3009, are added in shuffled order; the fixed seed 7 makes the order repeatable.
// Multiples of 3 get pid 2 and all others pid 3.
TEST(SqliteRecordsetWalk, LargeClassComesInIdOrderAcrossEditsAndBothWays) {
    testing_support::TempDir dir;
    auto db = engine_test::createLibrary(dir.file("big.mdb"));
    auto rs = db->openTable("tree");
    std::vector<int> ids(3000);
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i) + 10;
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    db->beginTrans();
    for (int id : ids) engine_test::addRecord(*rs, id, id % 3 == 0 ? 2 : 3, "t", false);
    db->commitTrans();

    rs->setIndex("pid");
    // The walk over pid 3 rows must still come in id order, and it edits every 500th row along the
    // way.
    rs->seek("=", 3);
    std::vector<int> seen;
    while (!rs->eof() && rs->field("pid").toLong() == 3) {
        seen.push_back(rs->field("id").toLong());
        if (seen.size() % 500 == 0) {  // edits in the middle of a walk do not lose the place
            rs->edit();
            rs->setField("readed", true);
            rs->update();
        }
        rs->moveNext();
    }
    std::vector<int> expected;
    for (int id = 10; id < 3010; ++id)
        if (id % 3 != 0) expected.push_back(id);
    EXPECT_EQ(seen, expected);

    std::vector<int> back;
    // pid 3 is the highest key, so moveLast lands on its last row. Walking back stops at the first
    // pid 2 row or at bof.
    rs->moveLast();
    while (!rs->bof() && rs->field("pid").toLong() == 3) {
        back.push_back(rs->field("id").toLong());
        rs->movePrevious();
    }
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
}

// A field first read in the middle of a walk is read with every later batch, and a change of
// index starts again from the fields that index needs: no batch hands out another field's value.
TEST(SqliteRecordsetWalk, FieldsAskedForLateAndAfterAnIndexChangeKeepTheirValues) {
    testing_support::TempDir dir;
    auto db = engine_test::createLibrary(dir.file("late.mdb"));
    auto rs = db->openTable("tree");
    db->beginTrans();
    // Odd ids get pid 2 and even ids pid 3; each title is t followed by the id.
    for (int id = 10; id < 3010; ++id) engine_test::addRecord(*rs, id, id % 2 ? 2 : 3, "t" + std::to_string(id), false);
    db->commitTrans();
    auto title = [](int id) { return Value("t" + std::to_string(id)); };

    struct Case {
        const char* index;
        int lateFrom;   // the row from which the title is read as well
        bool readsPid;  // whether the class is read too
    };
    // The first walk never reads pid, so the second index's key is a field no batch read yet.
    for (const Case& c : {Case{"primaryKey", 1, false}, Case{"pid", 700, true}, Case{"primaryKey", 0, true}}) {
        SCOPED_TRACE(c.index);
        rs->setIndex(c.index);
        std::vector<int> seen;
        for (; !rs->eof(); rs->moveNext()) {
            const int id = rs->field("id").toLong();
            seen.push_back(id);
            // Rows up to lateFrom read only id, so bt and pid are first asked for in the middle of
            // the walk.
            if (static_cast<int>(seen.size()) <= c.lateFrom) continue;
            EXPECT_EQ(rs->field("bt"), title(id)) << "id " << id;
            if (c.readsPid) EXPECT_EQ(rs->field("pid"), Value(id % 2 ? 2 : 3)) << "id " << id;
        }
        // Primary-key order gives 10 to 3009. pid order gives the odd ids (pid 2) first, then the
        // even ids (pid 3).
        std::vector<int> expected;
        for (int id = 10; id < 3010; ++id)
            if (std::string(c.index) == "primaryKey" || id % 2) expected.push_back(id);
        for (int id = 10; id < 3010; ++id)
            if (std::string(c.index) == "pid" && id % 2 == 0) expected.push_back(id);
        EXPECT_EQ(seen, expected);
    }

    // Part of a walk read many batches: no read of theirs stays open, so another program
    // still commits its change (an open read would make it wait and fail as busy).
    rs->setIndex("pid");
    rs->seek("=", 2);
    // 1500 moves leave the walk halfway through the pid 2 rows, many batches in.
    for (int i = 0; i < 1500; ++i) rs->moveNext();
    // A second connection on the same file stands in for another program.
    auto other = engine::openDatabase(dir.file("late.mdb"));
    auto otherRs = other->openTable("tree");
    EXPECT_EQ(engine_test::errorOf([&] { engine_test::addRecord(*otherRs, 5000, 2, "added", false); }),
              engine::ErrorCode{0});
}

// Inside a transaction a walk reads its rows from a running statement. Changes made in its
// middle through the same connection are seen, a field first asked for late is read, and ending
// the transaction, either way, leaves the walk going on where it was with no read left open.
TEST(SqliteRecordsetWalk, WalksInsideATransactionSeeChangesAndOutliveIt) {
    testing_support::TempDir dir;
    auto db = engine_test::createLibrary(dir.file("walk.mdb"));
    auto rs = db->openTable("tree");
    db->beginTrans();
    // Odd ids get pid 2 and even ids pid 3; size is id * 7, which can be checked per row later.
    for (int id = 10; id < 3010; ++id) {
        rs->addNew();
        rs->setField("id", id);
        rs->setField("pid", id % 2 ? 2 : 3);
        rs->setField("bt", "t" + std::to_string(id));
        rs->setField("size", id * 7);
        rs->update();
    }
    db->commitTrans();
    // Reads a title through a new recordset and gives Null when the row no longer exists.
    auto title = [&](int id) {
        auto row = db->openTable("tree");
        row->setIndex("primaryKey");
        row->seek("=", id);
        return row->noMatch() ? Value() : row->field("bt");
    };

    std::vector<int> gone;  // rows deleted for good
    // The first pass commits its transaction mid-walk and the second rolls it back.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const size_t shift = commit ? 0 : 100;  // the second walk changes other rows
        auto other = db->openTable("tree");
        other->setIndex("primaryKey");
        db->beginTrans();
        rs->setIndex("pid");
        rs->seek("=", 2);
        std::vector<int> seen;
        int edited = 0, deleted = 0, renamed = 0;
        // The walk covers the pid 2 rows, the odd ids 11 to 3009, in id order.
        for (; !rs->eof() && rs->field("pid").toLong() == 2; rs->moveNext()) {
            const int id = rs->field("id").toLong();
            seen.push_back(id);
            // Edits the current row through rs itself; the new title reads back at once.
            if (seen.size() == 300 + shift) {  // the walk's own row
                rs->edit();
                rs->setField("bt", "mine");
                rs->update();
                EXPECT_EQ(rs->field("bt"), Value("mine"));
                edited = id;
            } else if (seen.size() == 600 + shift) {  // this row and rows ahead, through another recordset
                other->seek("=", id);
                other->edit();
                other->setField("attr", -1);
                other->update();
                EXPECT_EQ(rs->field("attr"), Value(-1));
                deleted = id + 2;
                other->seek("=", deleted);
                other->deleteRecord();
                renamed = id + 4;
                other->seek("=", renamed);
                other->edit();
                other->setField("bt", "theirs");
                other->update();
            } else if (seen.size() == 601 + shift) {
                EXPECT_EQ(rs->field("bt"), Value("theirs"));
            } else if (seen.size() == 1200) {
                if (commit) db->commitTrans();
                else db->rollback();
            }
            // size is first asked for at the 900th row, after the transaction has ended, and must
            // still match id * 7.
            if (seen.size() >= 900) EXPECT_EQ(rs->field("size"), Value(id * 7)) << "id " << id;
        }
        std::vector<int> expected;
        // Expected: the odd ids, minus this pass's deleted row and any row deleted for good by an
        // earlier committed pass.
        for (int id = 11; id < 3010; id += 2)
            if (id != deleted && std::find(gone.begin(), gone.end(), id) == gone.end()) expected.push_back(id);
        EXPECT_EQ(seen, expected);
        // Only the committed pass's deletion lasts; the rollback brings its own deleted row back.
        if (commit) gone.push_back(deleted);
        // After commit the changes stay; after rollback the edited, deleted and renamed rows read
        // their first titles again.
        EXPECT_EQ(title(edited), commit ? Value("mine") : Value("t" + std::to_string(edited)));
        EXPECT_EQ(title(deleted), commit ? Value() : Value("t" + std::to_string(deleted)));
        EXPECT_EQ(title(renamed), commit ? Value("theirs") : Value("t" + std::to_string(renamed)));

        // Another program commits its change: no read of the walk stays open.
        rs->seek("=", 2);
        for (int i = 0; i < 50; ++i) rs->moveNext();
        auto otherProgram = engine::openDatabase(dir.file("walk.mdb"));
        auto theirTree = otherProgram->openTable("tree");
        // Each pass adds a different id, 5000 or 5001, so the second add does not clash with the
        // first.
        EXPECT_EQ(errorOf([&] { engine_test::addRecord(*theirTree, commit ? 5000 : 5001, 4, "added", false); }),
                  ErrorCode{0});
    }
}

// Rows of equal keys come in the order they were added, across batch boundaries and whatever
// their keys: duplicates, Nulls (first), and rows whose long values end a batch early; and so
// they do for a walk inside a transaction, which reads long values without stopping.
TEST(SqliteRecordsetWalk, EqualKeysKeepTheirOrderAcrossBatches) {
    using engine::DaoType;
    testing_support::TempDir dir;
    auto db = engine::createDatabase(dir.file("keys.mdb"), ";LANGID=0x0804;CP=936;COUNTRY=0", 64);
    // Table t has n, k and a long binary blob, with one index on +k that is neither primary nor
    // unique.
    db->createTable({"t",
                     {{"n", DaoType::Long, 4, {}, false, 0},
                      {"k", DaoType::Long, 4, {}, false, 0},
                      {"blob", DaoType::LongBinary, 0, {}, false, 0}},
                     {{"k", "+k", false, false}}});
    auto rs = db->openTable("t");
    const int kRows = 600;
    // Multiples of 7 get -1 and k is left unset (Null); the rest get n % 4. For example 14 gives
    // -1 and 15 gives 3.
    auto keyOf = [](int n) { return n % 7 ? n % 4 : -1; };  // -1: no key
    db->beginTrans();
    for (int n = 0; n < kRows; ++n) {
        rs->addNew();
        rs->setField("n", n);
        if (keyOf(n) >= 0) rs->setField("k", keyOf(n));
        // Every 50th row gets a 100000-byte blob filled with n cut to a byte.
        if (n % 50 == 0) rs->appendChunk("blob", engine::Bytes(100000, static_cast<uint8_t>(n)));
        rs->update();
    }
    db->commitTrans();
    std::vector<int> expected(kRows);
    for (int n = 0; n < kRows; ++n) expected[static_cast<size_t>(n)] = n;
    // stable_sort keeps the order of addition within each key. Nulls, keyed here as -1, come
    // first.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) { return keyOf(a) < keyOf(b); });

    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        if (inTransaction) db->beginTrans();
        rs->setIndex("k");
        std::vector<int> seen;
        for (; !rs->eof(); rs->moveNext()) {
            const int n = rs->field("n").toLong();
            seen.push_back(n);
            // Rows without a blob report size 0, while those with one give back all 100000 bytes
            // by chunk and by field.
            EXPECT_EQ(rs->fieldSize("blob"), n % 50 ? 0 : 100000);
            if (n % 50 == 0) {
                EXPECT_EQ(rs->getChunk("blob", 0, 200000), engine::Bytes(100000, static_cast<uint8_t>(n)));
                EXPECT_EQ(rs->field("blob"), Value(engine::Bytes(100000, static_cast<uint8_t>(n))));
            }
        }
        EXPECT_EQ(seen, expected);

        // A seek on key 2 lands on the first row added with that key; the walk from there to the
        // end is the matching tail of expected.
        rs->seek("=", 2);
        seen.clear();
        for (; !rs->eof(); rs->moveNext()) seen.push_back(rs->field("n").toLong());
        const auto firstTwo = std::find_if(expected.begin(), expected.end(), [&](int n) { return keyOf(n) == 2; });
        EXPECT_EQ(seen, std::vector<int>(firstTwo, expected.end()));
        if (inTransaction) db->commitTrans();
    }
}

TEST(SqliteRecordsetChunks, LongBinaryAndMemoFields) {
    testing_support::TempDir dir;
    auto db = engine_test::createLibrary(dir.file("lib.mdb"));
    auto nr = db->openTable("nr");
    nr->setIndex("primaryKey");
    nr->addNew();
    nr->setField("id", 5);
    // Two appends within one addNew join into a single value, 1 to 5.
    nr->appendChunk("nr", {1, 2, 3});
    nr->appendChunk("nr", {4, 5});
    nr->update();
    nr->addNew();
    nr->setField("id", 6);
    nr->update();

    nr->seek("=", 5);
    EXPECT_EQ(nr->fieldSize("nr"), 5);
    EXPECT_EQ(nr->getChunk("nr", 0, nr->fieldSize("nr")), (engine::Bytes{1, 2, 3, 4, 5}));
    // Offset 3 with a length of 100 gives the last two bytes; an offset past the end gives no
    // bytes rather than an error.
    EXPECT_EQ(nr->getChunk("nr", 3, 100), (engine::Bytes{4, 5}));
    EXPECT_EQ(nr->getChunk("nr", 9, 1), engine::Bytes{});
    EXPECT_EQ(nr->field("nr"), Value(engine::Bytes{1, 2, 3, 4, 5}));
    // getChunk on gs, which is not a long field, gives Generic.
    EXPECT_EQ(errorOf([&] { nr->getChunk("gs", 0, 1); }), ErrorCode::Generic);

    nr->edit();
    nr->appendChunk("nr", {9});  // the first chunk after Edit replaces the value
    nr->update();
    EXPECT_EQ(nr->getChunk("nr", 0, 10), engine::Bytes{9});

    nr->seek("=", 6);
    // Row 6 never had nr set: the field is Null, its size 0 and its chunk empty. zed is Null too,
    // unlike on the read-only fixture.
    EXPECT_TRUE(nr->field("nr").isNull());
    EXPECT_TRUE(nr->field("zed").isNull());
    EXPECT_EQ(nr->fieldSize("nr"), 0);
    EXPECT_EQ(nr->getChunk("nr", 0, 10), engine::Bytes{});

    auto note = db->openTable("note");
    note->addNew();
    note->setField("id", 1);
    // appendChunk also fills the memo field note2, which reads back as text under the name Note2.
    // gs, never set, reads "" rather than Null.
    note->appendChunk("note2", engine::Bytes{'h', 'i'});
    note->update();
    note->moveFirst();
    EXPECT_EQ(note->field("Note2"), Value("hi"));
    EXPECT_EQ(note->field("gs"), Value(""));
}

}  // namespace
