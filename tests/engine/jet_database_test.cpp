// The Jet backend on the genuine Jet 4 fixtures (written by another Jet implementation).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/jet_sha256.h"
#include "engine/library_fixture.h"
#include "store/engine/dao_date.h"
#include "store/engine/database.h"
#include "support/temp_dir.h"

namespace {

using engine::DaoType;
using engine::ErrorCode;
using engine::Value;
using testing_support::jetFixturePath;

// Each call builds a separate read-only database object on the named fixture, so the tests share
// no cursor or edit state.
std::unique_ptr<engine::Database> open(const std::string& fixture) {
    return engine::openDatabase(jetFixturePath(fixture), {.readOnly = true});
}

using engine_test::errorOf;

// One document line of a manifest, read by key.
struct ManifestLine {
    // The whole manifest line as read; raw() searches it again for each key that is asked for.
    std::string text;
    // The key goes straight into the pattern, and a value is either a quoted string without inner
    // quotes or everything up to the next comma or closing brace. For example, on a line holding
    // "id": 7, "title": "x", key id gives 7 and key title gives "x" with its quotes; a key that is
    // not there gives "".
    std::string raw(const std::string& key) const {
        std::smatch m;
        std::regex re("\"" + key + "\": (\"[^\"]*\"|[^,}]+)");
        if (!std::regex_search(text, m, re)) return "";
        return m[1];
    }
    // Cuts off the first and last character, so the value is taken to be quoted: "x" becomes x.
    // Values shorter than two characters are returned as they are.
    std::string str(const std::string& key) const {
        std::string r = raw(key);
        return r.size() >= 2 ? r.substr(1, r.size() - 2) : r;
    }
    // A missing key makes raw() return "", and std::stol then throws std::invalid_argument, so the
    // test stops loudly instead of comparing against zero.
    long num(const std::string& key) const { return std::stol(raw(key)); }
    // Only the bare token true counts, so a key that is missing and a value of false both give
    // false.
    bool flag(const std::string& key) const { return raw(key) == "true"; }
};

// Reads the manifest line by line and starts collecting at the line that names "documents". From
// then on, each line holding {"id": is one document, and the first later line holding ] ends the
// scan. The document check comes first, so a document line that happens to hold ] is still kept.
// Each document must therefore sit on a single line.
std::vector<ManifestLine> manifestDocuments(const std::string& manifest) {
    std::ifstream in(jetFixturePath(manifest));
    std::vector<ManifestLine> docs;
    bool inDocuments = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"documents\"") != std::string::npos) inDocuments = true;
        else if (inDocuments && line.find("{\"id\":") != std::string::npos) docs.push_back({line});
        else if (inDocuments && line.find(']') != std::string::npos) break;
    }
    return docs;
}

// Replaces every T with a space, so 2019-03-04T05:06:07 becomes 2019-03-04 05:06:07, the form
// formatDate gives.
std::string daoDate(const std::string& iso) {
    std::string s = iso;
    std::replace(s.begin(), s.end(), 'T', ' ');
    return s;
}

// For each fixture, checks that it is identified as Jet, that it is read-only, that the table
// names come in stored order, and that the tree and nr tables carry the id property.
TEST(JetDatabase, IdentificationPropertiesOfEachFixture) {
    struct Case {
        const char* file;
        std::optional<int> tree, nr;
        std::vector<std::string> tables;
    };
    const Case cases[] = {
        {"library_basic.mdb", 2018, 3018, {"tree", "nr", "note"}},
        {"library_wrongid.mdb", 2019, 3018, {"tree", "nr", "note"}},
        {"library_bt40.mdb", 2018, 3018, {"tree", "nr", "note"}},
        {"library_noprops.mdb", std::nullopt, std::nullopt, {"tree", "nr"}},
    };
    // Cases: library_wrongid differs from library_basic only in tree's id (2019 instead of 2018).
    // library_noprops has no note table and no properties, so its empty optionals pick the
    // PropertyNotFound path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto db = open(c.file);
        EXPECT_EQ(db->format(), engine::Format::Jet);
        EXPECT_TRUE(db->readOnly());
        EXPECT_EQ(db->tableNames(), c.tables);
        // Pairs each table with the id it should carry, where an empty optional means the table
        // has no such property.
        for (auto [table, id] : {std::pair{"tree", c.tree}, std::pair{"nr", c.nr}}) {
            if (id) {
                EXPECT_EQ(db->property(table, "QuillmereLibID"), Value(int32_t(*id)));
                // The same property read with all-lowercase letters must give the same value, so
                // property names are matched regardless of case.
                EXPECT_EQ(db->property(table, "quillmerelibid"), Value(int32_t(*id)));
            } else {
                // The init-capture gives the lambda its own copy of the table name. A table with
                // no properties gives PropertyNotFound on lookup and an empty list of names.
                EXPECT_EQ(errorOf([&, name = table] { db->property(name, "QuillmereLibID"); }), ErrorCode::PropertyNotFound);
                EXPECT_TRUE(db->propertyNames(table).empty());
            }
        }
        // A table that does not exist gives NotFound, which differs from PropertyNotFound on a
        // table that exists.
        EXPECT_EQ(errorOf([&] { db->property("missing", "QuillmereLibID"); }), ErrorCode::NotFound);
    }
}

// Properties come back with the type they were stored with: an integer, a date and text values.
TEST(JetDatabase, PropertiesKeepTheirTypes) {
    auto db = open("library_basic.mdb");
    EXPECT_EQ(db->property("note", "QuillmereLibID"), Value(int32_t(4018)));
    Value dt = db->property("tree", "QuillmereLibDT");
    ASSERT_TRUE(dt.isDate());
    EXPECT_EQ(engine::formatDate(dt.toDate()), "2019-03-04 05:06:07");
    EXPECT_EQ(db->property("nr", "VYNEuser"), Value("vyneUser"));
    EXPECT_EQ(db->property("nr", "VYNEpassword"), Value("placeholder1"));
    // Exactly four properties on tree: the two read above and two more that are not checked here.
    EXPECT_EQ(db->propertyNames("tree").size(), 4u);
}

TEST(JetDatabase, TableDefinitionsAsStored) {
    auto db = open("library_basic.mdb");
    // Asking for "TREE" finds the table stored as tree, so table names are matched regardless of
    // case.
    engine::TableDef tree = db->tableDef("TREE");
    std::vector<std::tuple<std::string, DaoType, int>> want = {
        {"id", DaoType::Long, 4},  {"pid", DaoType::Long, 4},     {"bt", DaoType::Text, 100},
        {"path", DaoType::Boolean, 1}, {"size", DaoType::Long, 4}, {"attr", DaoType::Long, 4},
        {"dt", DaoType::Date, 8},  {"readed", DaoType::Boolean, 1}};
    // Fields must come in stored order with their DAO type and byte size; text carries its
    // declared length, 100 here.
    ASSERT_EQ(tree.fields.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(tree.fields[i].name, std::get<0>(want[i]));
        EXPECT_EQ(tree.fields[i].type, std::get<1>(want[i]));
        EXPECT_EQ(tree.fields[i].size, std::get<2>(want[i]));
    }
    // An index's field list is a ;-separated string, each field with a sign, such as +pid;+id for
    // the two-field pid index.
    ASSERT_EQ(tree.indexes.size(), 2u);
    EXPECT_EQ(tree.indexes[0].name, "primaryKey");
    EXPECT_EQ(tree.indexes[0].fields, "+id");
    EXPECT_TRUE(tree.indexes[0].primary && tree.indexes[0].unique);
    EXPECT_EQ(tree.indexes[1].name, "pid");
    EXPECT_EQ(tree.indexes[1].fields, "+pid;+id");
    EXPECT_FALSE(tree.indexes[1].primary || tree.indexes[1].unique);

    EXPECT_TRUE(tree.fields[2].allowZeroLength);  // no property in the file: Jet accepts ""
    EXPECT_FALSE(tree.fields[0].allowZeroLength);

    engine::TableDef nr = db->tableDef("nr");
    // nr's fourth field is LongBinary and its fifth has size 6; note's seventh field is Memo.
    EXPECT_EQ(nr.fields[3].type, DaoType::LongBinary);
    EXPECT_EQ(nr.fields[4].size, 6);
    EXPECT_EQ(db->tableDef("note").fields[6].type, DaoType::Memo);
    EXPECT_EQ(errorOf([&] { db->tableDef("nothing"); }), ErrorCode::NotFound);

    // library_bt40 differs from library_basic in the declared size of bt, 40 instead of 100.
    EXPECT_EQ(open("library_bt40.mdb")->tableDef("tree").fields[2].size, 40);
}

// Every document in the manifest is matched field by field against tree and nr. nr's long binary
// value is checked by length, by SHA-256 of its bytes and by a read at an offset.
TEST(JetDatabase, EveryDocumentWithItsStoredBytes) {
    auto db = open("library_basic.mdb");
    auto tree = db->openTable("tree");
    auto nr = db->openTable("nr");
    // Both tables seek on their primary keys, so the document id finds its row in each.
    tree->setIndex("primaryKey");
    nr->setIndex("primaryKey");
    auto docs = manifestDocuments("library_basic.expected.txt");
    // The manifest lists six documents, while tree holds nine rows (see the count in
    // IndexOrderSeekAndMoves).
    ASSERT_EQ(docs.size(), 6u);
    for (const ManifestLine& d : docs) {
        const int32_t id = int32_t(d.num("id"));
        SCOPED_TRACE(id);
        tree->seek("=", Value(id));
        ASSERT_FALSE(tree->noMatch());
        EXPECT_EQ(tree->field("bt"), Value(d.str("title")));
        EXPECT_EQ(tree->field("pid"), Value(int32_t(d.num("pid"))));
        EXPECT_EQ(tree->field("path"), Value(false));
        EXPECT_EQ(tree->field("readed"), Value(d.flag("readed")));
        EXPECT_EQ(tree->field("size"), Value(int32_t(d.num("size"))));
        // Dates are compared as text, formatDate's output against the manifest value rewritten by
        // daoDate.
        EXPECT_EQ(engine::formatDate(tree->field("dt").toDate()), daoDate(d.str("dt")));

        nr->seek("=", Value(id));
        ASSERT_FALSE(nr->noMatch());
        EXPECT_EQ(nr->field("gs"), Value(d.str("gs")));
        EXPECT_EQ(nr->field("size"), Value(int32_t(d.num("size"))));
        EXPECT_EQ(nr->field("CRC"), Value(int32_t(d.num("crc"))));
        EXPECT_EQ(nr->field("zed"), Value(d.flag("zed")));
        const long stored = d.num("stored_len");
        // fieldSize gives the number of bytes stored in the long binary field.
        EXPECT_EQ(nr->fieldSize("nr"), stored);
        // Asks for 100 bytes more than are stored. getChunk returns only the bytes that exist, so
        // the hash covers exactly the stored value.
        engine::Bytes bytes = nr->getChunk("nr", 0, stored + 100);
        EXPECT_EQ(jet_test::sha256Hex(bytes), d.str("sha256_stored"));
        // A read from offset 1 asking for the full length returns one byte less and must equal the
        // first read without its first byte, so a chunk read stops at the end of the value.
        engine::Bytes tail = nr->getChunk("nr", 1, stored);
        EXPECT_EQ(tail, engine::Bytes(bytes.begin() + 1, bytes.end()));
    }
}

// Row 6 of nr holds Nulls in its number and text fields, while zed reads false, not Null. nr's
// long binary value is fixed by its hash.
TEST(JetDatabase, PasswordRowHoldsNullsAndUtf16Text) {
    auto db = open("library_basic.mdb");
    auto nr = db->openTable("nr");
    nr->setIndex("primaryKey");
    nr->seek("=", Value(int32_t(6)));
    ASSERT_FALSE(nr->noMatch());
    EXPECT_TRUE(nr->field("size").isNull());
    EXPECT_TRUE(nr->field("gs").isNull());
    // The field is asked for as crc, not CRC as elsewhere, and must still resolve, since field
    // names are matched regardless of case.
    EXPECT_TRUE(nr->field("crc").isNull());
    EXPECT_EQ(nr->field("zed"), Value(false));
    EXPECT_EQ(jet_test::sha256Hex(nr->getChunk("nr", 0, 1000)),
              "cd2a4f0109696747712431a90a48069dd3345d1c31d516efeb068361d74e531b");
}

TEST(JetDatabase, IndexOrderSeekAndMoves) {
    auto db = open("library_basic.mdb");
    auto rs = db->openTable("tree");
    // Counts all nine rows of tree, more than the six documents in the manifest.
    EXPECT_EQ(rs->recordCount(), 9);
    rs->setIndex("pid");
    // The pid index orders rows by (pid, id), so seeking pid 2 lands on the first child. Walking
    // while pid stays 2 then collects the children in id order: 3, 4, 9, 12.
    rs->seek("=", Value(int32_t(2)));
    ASSERT_FALSE(rs->noMatch());
    std::vector<int32_t> children;
    while (!rs->eof() && rs->field("pid") == Value(int32_t(2))) {
        children.push_back(rs->field("id").toLong());
        rs->moveNext();
    }
    EXPECT_EQ(children, (std::vector<int32_t>{3, 4, 9, 12}));

    // Setting an index moves to the first row in its order, so id 1 is current without a seek.
    rs->setIndex("primaryKey");
    EXPECT_EQ(rs->field("id"), Value(int32_t(1)));
    rs->seek("=", Value(int32_t(8)));
    // Id 8 is not in the table. A failed seek leaves no current record, so reading a field throws
    // NoCurrentRecord instead of returning a stale value.
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(errorOf([&] { rs->field("id"); }), ErrorCode::NoCurrentRecord);
    // With >= the seek lands on the next key that exists: 8 is missing, so it lands on 9.
    rs->seek(">=", Value(int32_t(8)));
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->field("id"), Value(int32_t(9)));
    rs->seek(">=", Value("10"));  // a key of text meets a numeric field as a number
    EXPECT_EQ(rs->field("id"), Value(int32_t(12)));
    // 13 is past the last key, 12, so even >= finds nothing.
    rs->seek(">=", Value(int32_t(13)));
    EXPECT_TRUE(rs->noMatch());

    rs->moveLast();
    EXPECT_EQ(rs->field("id"), Value(int32_t(12)));
    // The bookmark holds row 12 so it can be returned to after the moves below.
    engine::Bookmark last = rs->bookmark();
    rs->movePrevious();
    EXPECT_EQ(rs->field("id"), Value(int32_t(9)));
    rs->moveNext();
    // From 9, the first moveNext reaches 12 and the second goes past the end.
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Moving on from eof is an error, not a silent no-op; the same holds for movePrevious at bof
    // below.
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), ErrorCode::NoCurrentRecord);
    rs->moveFirst();
    EXPECT_TRUE(!rs->bof() && !rs->eof());
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), ErrorCode::NoCurrentRecord);
    // setBookmark goes back to the saved row even from bof.
    rs->setBookmark(last);
    EXPECT_EQ(rs->field("id"), Value(int32_t(12)));
    EXPECT_EQ(errorOf([&] { rs->setIndex("nope"); }), ErrorCode::NotFound);
    EXPECT_EQ(errorOf([&] { rs->field("nope"); }), ErrorCode::NotFound);
    // Shared check that reading fields by position gives the same values as reading them by name
    // on the current row.
    engine_test::expectReadsByPlaceMatchReadsByName(*rs);
}

// library_bt40's tree has no rows, so bof and eof are both true as soon as an index is set, and a
// seek with any key misses.
TEST(JetDatabase, EmptyTableHasNoCurrentRecord) {
    auto db = open("library_bt40.mdb");
    auto rs = db->openTable("tree");
    rs->setIndex("primaryKey");
    EXPECT_TRUE(rs->eof() && rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
    rs->seek(">=", Value(int32_t(0)));
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(errorOf([&] { rs->field("id"); }), ErrorCode::NoCurrentRecord);
}

TEST(JetDatabase, TitleSearchThroughQueries) {
    auto db = open("library_basic.mdb");
    // Runs a query and collects the id of every row until eof, so each query here must return an
    // id column.
    auto ids = [&](const std::string& sql) {
        std::vector<int32_t> out;
        for (auto rs = db->openQuery(sql); !rs->eof(); rs->moveNext()) out.push_back(rs->field("id").toLong());
        return out;
    };
    EXPECT_EQ(ids("SELECT * FROM tree WHERE bt LIKE '*E*' ORDER BY id"), (std::vector<int32_t>{4, 5, 6, 7}));
    // Keywords in lowercase and a bracketed table name are both accepted, and a pattern combines
    // with a Boolean test through AND.
    EXPECT_EQ(ids("select id from [tree] where bt like 'p*' and path = True"), (std::vector<int32_t>{6}));
    // LIKE patterns may end in non-ASCII characters; * matches any run of characters before them.
    EXPECT_EQ(ids("SELECT id FROM tree WHERE bt LIKE '*章' AND path=False"), (std::vector<int32_t>{3}));
    EXPECT_EQ(ids("SELECT id FROM tree WHERE pid = 2 ORDER BY id DESC"), (std::vector<int32_t>{12, 9, 4, 3}));
    // A list of fields keeps the order given, and a field outside that list cannot be read: pid
    // gives NotFound.
    auto rs = db->openQuery("SELECT id, bt FROM tree WHERE readed = True");
    EXPECT_EQ(rs->fieldNames(), (std::vector<std::string>{"id", "bt"}));
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(errorOf([&] { rs->field("pid"); }), ErrorCode::NotFound);
    // The quote in it's ends the literal early, so the rest of the statement cannot be parsed and
    // QuerySyntax is raised when the query is opened.
    EXPECT_EQ(errorOf([&] { db->openQuery("SELECT * FROM tree WHERE bt LIKE '*it's*'"); }), ErrorCode::QuerySyntax);
    // An unknown table or field in a query gives NotFound, not QuerySyntax.
    EXPECT_EQ(errorOf([&] { db->openQuery("SELECT * FROM nothing"); }), ErrorCode::NotFound);
    EXPECT_EQ(errorOf([&] { db->openQuery("SELECT * FROM tree WHERE nothing = 1"); }), ErrorCode::NotFound);
}

TEST(JetDatabase, DictionaryTablesAndLookups) {
    auto db = open("dictionary.mdb");
    // Table names with non-ASCII characters are listed in stored order with the others.
    EXPECT_EQ(db->tableNames(), (std::vector<std::string>{"hz", "ci", "成语", "english"}));
    for (const std::string& t : db->tableNames()) {
        SCOPED_TRACE(t);
        auto rs = db->openTable(t);
        EXPECT_NO_THROW(rs->setIndex("primaryKey"));
        EXPECT_GT(rs->recordCount(), 0);
    }
    auto hz = db->openTable("hz");
    hz->setIndex("primaryKey");
    // A text key seeks on a text primary index.
    hz->seek("=", Value("走"));
    ASSERT_FALSE(hz->noMatch());
    EXPECT_TRUE(hz->field("oldname").isNull());
    EXPECT_FALSE(hz->field("spell").isNull());
    EXPECT_TRUE(hz->field("strokes").isLong());

    auto en = db->openTable("english");
    en->setIndex("primaryKey");
    // Both spellings must find a row, so text keys compare regardless of case. The miss on runn
    // below shows that a longer key does not match by prefix.
    for (const char* key : {"run", "RUN"}) {
        en->seek("=", Value(key));
        ASSERT_FALSE(en->noMatch()) << key;
        // Memo text comes back with its tabs and CR LF line ends kept.
        std::string text = en->field("内容").toText();
        EXPECT_NE(text.find('\t'), std::string::npos);
        EXPECT_NE(text.find("\r\n"), std::string::npos);
    }
    en->seek("=", Value("runn"));
    EXPECT_TRUE(en->noMatch());

    auto idiom = db->openTable("成语");
    idiom->setIndex("primaryKey");
    idiom->seek("=", Value("胸有成竹"));
    ASSERT_FALSE(idiom->noMatch());
    // Fields read by non-ASCII names may be Null on a row that was found.
    EXPECT_TRUE(idiom->field("拼音").isNull());
    EXPECT_TRUE(idiom->field("解释").isNull());
}

// Every write path, on the database and on a recordset, fails with ReadOnly. The index is printed
// so a failing case can be told apart.
TEST(JetDatabase, EveryWriteIsRefused) {
    auto db = open("library_basic.mdb");
    auto rs = db->openTable("tree");
    const std::vector<std::function<void()>> writes = {
        [&] { db->createTable(engine::TableDef{"x", {engine::FieldDef{.name = "id", .defaultValue = {}}}, {}}); },
        [&] { db->deleteTable("note"); },
        [&] { db->createProperty("tree", "p", DaoType::Long, Value(int32_t(1))); },
        [&] { rs->addNew(); },
        [&] { rs->edit(); },
        [&] { rs->update(); },
        [&] { rs->deleteRecord(); },
        [&] { rs->setField("bt", Value("x")); },
        [&] { rs->appendChunk("bt", {1}); },
    };
    for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(errorOf(writes[i]), ErrorCode::ReadOnly) << i;
    // The refused addNew and edit leave the recordset outside any edit mode.
    EXPECT_EQ(rs->editMode(), engine::EditMode::None);
}

// Damaged copies: a clear error, no crash, and the file left as it was.
TEST(JetDatabase, DamagedFilesGiveAClearError) {
    // Damaged copies are written into a temporary directory, so the fixture itself is never
    // touched.
    testing_support::TempDir dir;
    const std::string good = testing_support::readFile(jetFixturePath("library_basic.mdb"));
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<ErrorCode> code;  // none: garbage that may still read as a database
    };
    // Keeps half the file, rounded down to whole 4096-byte pages: a file of 40960 bytes keeps
    // 20480.
    std::string pageCut = good.substr(0, good.size() / 4096 / 2 * 4096);
    std::string catalogWiped = good;
    // Overwrites the third page, bytes 8192 to 12287, with 0xff and leaves the rest whole.
    std::fill(catalogWiped.begin() + 2 * 4096, catalogWiped.begin() + 3 * 4096, '\xff');
    std::string scrambled = good;
    // Changes every seventh byte from the fourth page on by a fixed formula. The result may still
    // open, which its empty code allows.
    for (size_t i = 3 * 4096; i < scrambled.size(); i += 7) scrambled[i] = char(scrambled[i] * 31 + 17);
    const Case cases[] = {
        {"cut_mid_page.mdb", good.substr(0, good.size() - 1000), ErrorCode::Corrupt},
        {"cut_at_page.mdb", pageCut, ErrorCode::Corrupt},
        {"catalog_wiped.mdb", catalogWiped, ErrorCode::Corrupt},
        {"scrambled.mdb", scrambled, std::nullopt},
        {"header_only.mdb", good.substr(0, 4096), ErrorCode::Corrupt},
        {"text.mdb", "just some text, not a database\n", ErrorCode::CannotOpen},
        {"empty.mdb", "", ErrorCode::CannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        testing_support::writeFile(path, c.bytes);
        // If the file opens, the case must have no expected code; otherwise EXPECT_FALSE fails
        // with "opened".
        try {
            engine::openDatabase(path, {.readOnly = true});
            EXPECT_FALSE(c.code) << "opened";
        } catch (const engine::Error& e) {
            // A case with no code still accepts only Corrupt when opening throws.
            EXPECT_EQ(e.code(), c.code.value_or(ErrorCode::Corrupt)) << e.what();
            if (e.code() == ErrorCode::Corrupt) {
                // Corrupt errors must say the file is damaged, not just fail.
                EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos);
            }
        }
        // The file on disk must keep its bytes after the attempt to open it.
        EXPECT_EQ(testing_support::readFile(path), c.bytes);
    }
    // A path with no file behind it gives CannotOpen, here with the default options.
    EXPECT_EQ(errorOf([&] { engine::openDatabase(dir.file("missing.mdb")); }), ErrorCode::CannotOpen);
}

}  // namespace

namespace {

// Inputs the fuzzer found harmful (fuzz/regressions/jet_read_fuzzer): through the real reader
// each one opens or fails with Corrupt, and none brings the caller down. That the faults
// themselves are mended shows in process: the test fuzz_replay.jet_read_fuzzer.
TEST(JetDatabase, FuzzFindingsGiveAClearError) {
    // The fuzzer's saved inputs are found relative to the fixtures directory.
    const std::filesystem::path dir = std::filesystem::path(VYNE_TEST_FIXTURES) / "../../fuzz/regressions/jet_read_fuzzer";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        try {
            auto db = engine::openDatabase(entry.path().string(), {.readOnly = true});
            // Opening every table and counting its rows reads past the header. Any engine::Error
            // must be Corrupt; any other exception escapes and fails the test.
            for (const std::string& t : db->tableNames()) db->openTable(t)->recordCount();
        } catch (const engine::Error& e) {
            EXPECT_EQ(e.code(), ErrorCode::Corrupt) << e.what();
        }
    }
    // Requires at least one input, so an empty or wrong directory cannot pass without checking
    // anything.
    EXPECT_GT(seen, 0);
}

}  // namespace
