// Filling the tree, list and combo controls; id collectors and subtree sums.
#include <gtest/gtest.h>

#include <limits>

#include "recorders.h"
#include "store/values.h"
#include "util/file_path.h"

namespace {

using store::ctreebook;
using store::MemoryCombo;
using store::MemoryList;
using store::MemoryTree;
using store_test::RecordingIcons;
using store_test::TestLibrary;

// Collect node or list-item keys in their order, each in the form "<id>id".
std::vector<std::string> keys(const MemoryTree& t) { return store_test::each(t.nodes, &store::TreeNode::key); }
std::vector<std::string> keys(const MemoryList& l) { return store_test::each(l.items, &store::ListItem::key); }

// root 1: class 2 "Novels" (children 9, 4, 12 added in that order: doc 9, class 4, doc 12),
// class 4 holds doc 20; doc 3 in the root.
class Tree : public ::testing::Test {
protected:
    // Icon lists for sizes 16 and 32 are registered before any data. The "s" and "l" prefixes of
    // the recorders show which list an icon key such as "s:path" came from.
    void SetUp() override {
        lib.book.addImgList(16, &small, "icon16", 0);
        lib.book.addImgList(32, &large, "icon32", 0);
        lib.addClass(2, 1, "Novels");
        lib.addDoc(9, 2, "Nine", std::string(1500, 'n'), "TXT");
        lib.addClass(4, 2, "Four", true);
        lib.addDoc(12, 2, "Twelve", "12", "jpg");
        lib.addDoc(20, 4, "Twenty", std::string(3000, 't'));
        lib.addDoc(3, 1, "Three", "333");
    }
    TestLibrary lib;
    RecordingIcons small{"s"}, large{"l"};
};

TEST_F(Tree, ChildrenComeInIdOrder) {
    std::vector<int32_t> ids;
    // Children come back in id order 4, 9, 12, not in insertion order. getLXSubID keeps only
    // classes, getNRSubID only documents (optionally of one format), the getAll variants walk the
    // whole subtree, and each call replaces the contents of ids.
    EXPECT_EQ(lib.book.getSubID(2, ids), 3);
    EXPECT_EQ(ids, (std::vector<int32_t>{4, 9, 12}));
    EXPECT_EQ(lib.book.getLXSubID(2, ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{4}));
    EXPECT_EQ(lib.book.getNRSubID(2, ids), 2);
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 12}));
    EXPECT_EQ(lib.book.getNRSubID(2, ids, "jpg"), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{12}));
    EXPECT_EQ(lib.book.getAllSubID(1, ids), 6);
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 9, 12, 20}));
    EXPECT_EQ(lib.book.getAllNRSubID(2, ids), 3);
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 12, 20}));
    EXPECT_EQ(lib.book.getAllNRID(ids), 4);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 9, 12, 20}));
}

TEST_F(Tree, SizesAndCountsOfAClass) {
    // Without subclasses, the sizes under 2 are 1500 + 2 = 1502. With them, doc 20's 3000 is added
    // for 4502. countPid(1, true) counts documents 3, 9, 12 and 20. Id 9 is a document, so both
    // calls give 0.
    EXPECT_EQ(lib.book.sizePid(2, false), 1502);
    EXPECT_EQ(lib.book.sizePid(2, true), 4502);
    EXPECT_EQ(lib.book.countPid(2, false), 2);
    EXPECT_EQ(lib.book.countPid(1, true), 4);
    EXPECT_EQ(lib.book.sizePid(9, true), 0);  // not a class
    EXPECT_EQ(lib.book.countPid(9, true), 0);
}

TEST_F(Tree, TopLevelAndOneLevelBelow) {
    MemoryTree tree;
    // The stale node shows that zlxTVW empties the tree before adding the root alone.
    tree.addNode({"", "stale", "", "", "", false, 0});
    ASSERT_TRUE(lib.book.zlxTVW(tree));
    ASSERT_EQ(keys(tree), (std::vector<std::string>{"1id"}));
    EXPECT_EQ(tree.nodes[0].tag, "zlx");
    EXPECT_TRUE(tree.nodes[0].bold);
    EXPECT_EQ(tree.nodes[0].colour, 0xFFFFC0u);
    EXPECT_EQ(tree.nodes[0].imageKey, "s:path");
    EXPECT_EQ(tree.nodes[0].text, "lib");

    // With true, the root's class 2 and document 3 are both added. With false, only class 4 is
    // added under 2 and documents 9 and 12 are skipped, leaving four keys.
    EXPECT_EQ(lib.book.book2TVWsub(tree, "1id", true), 2);
    EXPECT_EQ(lib.book.book2TVWsub(tree, "2id", false), 1);
    EXPECT_EQ(keys(tree), (std::vector<std::string>{"1id", "2id", "3id", "4id"}));
    const store::TreeColours colours;
    const auto* novels = tree.node("2id");
    EXPECT_EQ(novels->tag, "lx");
    EXPECT_EQ(novels->colour, colours.zlx);
    EXPECT_TRUE(novels->bold);
    const auto* three = tree.node("3id");
    EXPECT_EQ(three->tag, "nr");
    EXPECT_FALSE(three->bold);
    EXPECT_EQ(three->colour, colours.nr);
    EXPECT_EQ(three->imageKey, "s:txt");
    EXPECT_EQ(tree.node("4id")->colour, colours.readed);
    EXPECT_EQ(tree.node("4id")->parentKey, "2id");

    // Classes below the root's children take the deeper colour.
    lib.addClass(30, 4, "Deep");
    EXPECT_EQ(lib.book.book2TVWsub(tree, "4id", true), 2);
    EXPECT_EQ(tree.node("30id")->colour, colours.lx);
    // addNode refuses id 0 and refuses a parent key of "0id".
    EXPECT_FALSE(lib.book.addNode(tree, 0, true, "1id", "x", false));
    EXPECT_FALSE(lib.book.addNode(tree, 5, true, "0id", "x", false));
    // book2TVWzlx(tree, 2) fills the tree with class 2's three children, the class first and then
    // documents.
    EXPECT_EQ(lib.book.book2TVWzlx(tree, 2) ? tree.nodes.size() : 0u, 3u);
    EXPECT_EQ(tree.nodes[0].tag, "lx");
    EXPECT_EQ(tree.nodes[1].tag, "nr");
}

TEST_F(Tree, ListRowsShowSizeFormatDateAndCompression) {
    MemoryList list;
    // Class 2's rows come in id order and classTag records "2". The size column reads 3000 bytes
    // as "3K" and 1500 as "2K". Format "TXT" shows as "txt". The fourth column gives "Yes" for doc
    // 9 and "No" for doc 12.
    EXPECT_EQ(lib.book.btToListView(list, 2, false), 3);
    ASSERT_EQ(keys(list), (std::vector<std::string>{"4id", "9id", "12id"}));
    EXPECT_EQ(list.classTag(), "2");
    const store::ListItem& cls = list.items[0];
    EXPECT_EQ(cls.text, "Four");
    EXPECT_EQ(cls.tooltip, "Four");
    EXPECT_EQ(cls.tag, "lx");
    EXPECT_EQ(cls.icon, "l:path");
    EXPECT_EQ(cls.smallIcon, "s:path");
    EXPECT_EQ(cls.subItems[0], "3K");
    const store::ListItem& nine = list.items[1];
    EXPECT_EQ(nine.tag, "nr");
    EXPECT_EQ(nine.icon, "l:txt");
    EXPECT_EQ(nine.subItems[0], "2K");
    EXPECT_EQ(nine.subItems[1], "txt");
    EXPECT_EQ(nine.subItems[3], "Yes");
    EXPECT_EQ(list.items[2].subItems[3], "No");
    EXPECT_EQ(list.items[2].subItems[1], "jpg");

    // The date column: "YYYY/M/D H:M".
    engine::Recordset& rs = *lib.book.myRS();
    rs.setIndex("primaryKey");
    rs.seek("=", engine::Value(int32_t{9}));
    rs.edit();
    // 187 minutes over 1440 per day is the time-of-day fraction. The whole part of the Date is the
    // day count.
    rs.setField("dt", engine::Value(engine::Date{43834.0 + (3 * 60 + 7) / 1440.0}));  // 2020-01-04 03:07
    rs.update();
    lib.book.btToListView(list, 2, false);
    // No part of the shown date is zero-padded: month 1, day 4, hour 3, minute 7.
    EXPECT_EQ(list.items[1].subItems[2], "2020/1/4 3:7");

    // Appending keeps the rows there.
    EXPECT_EQ(lib.book.btToListView(list, 4, true), 1);
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.classTag(), "4");
}

// A damaged file may hold any number as a date: the row is still listed, with an empty date.
TEST_F(Tree, ListRowWithANumberThatIsNoDateShowsNoDate) {
    // Both infinities and day counts far outside any usable range.
    const double kNoDates[] = {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                               1e300, -4e6};
    engine::Recordset& rs = *lib.book.myRS();
    for (double days : kNoDates) {
        SCOPED_TRACE(days);
        rs.setIndex("primaryKey");
        rs.seek("=", engine::Value(int32_t{9}));
        rs.edit();
        rs.setField("dt", engine::Value(engine::Date{days}));
        rs.update();
        MemoryList list;
        ASSERT_EQ(lib.book.btToListView(list, 2, false), 3);
        EXPECT_EQ(list.items[1].subItems[2], "");
    }
}

// A class's documents are listed with their own content rows whether their ids run together,
// alternate with another class's or lie far apart; a document without a content row shows none.
TEST(TreeList, RowsTakeTheirOwnContentRowAmongAnotherClasssRows) {
    const char* const formats[] = {"txt", "htm", "jpg"};
    // For steps 1, 2 and 7, class 50's twenty documents get ids 100, 100+step, and so on. Each gap
    // gets min(step,4)-1 class-51 documents: none, one or three. The two classes' content rows
    // therefore interleave. Sizes are 40+150*i and formats cycle txt, htm, jpg.
    for (int32_t step : {1, 2, 7}) {
        SCOPED_TRACE(step);
        TestLibrary lib;
        lib.addClass(50, 1, "Listed");
        lib.addClass(51, 1, "Other");
        std::vector<std::string> expectedKeys;
        // All inserts of one pass run in a single transaction.
        lib.book.myDB()->beginTrans();
        for (int32_t i = 0; i < 20; ++i) {
            const int32_t id = 100 + i * step;
            lib.addDoc(id, 50, "d" + std::to_string(i), std::string(static_cast<size_t>(40 + 150 * i), 'a'),
                       formats[i % 3]);
            expectedKeys.push_back(std::to_string(id) + "id");
            for (int32_t gap = 1; gap < std::min(step, 4); ++gap)
                lib.addDoc(id + gap, 51, "o", std::string(static_cast<size_t>(10 * gap), 'o'), "pdf");
        }
        lib.book.myDB()->commitTrans();
        // Document index 3 loses its content row. List row 3 must still appear, with an empty
        // format and "No".
        const int32_t missing = 100 + 3 * step;
        engine::Recordset& nr = *lib.book.nrRS();
        nr.setIndex("primaryKey");
        nr.seek("=", engine::Value(missing));
        nr.deleteRecord();

        MemoryList list;
        ASSERT_EQ(lib.book.btToListView(list, 50, false), 20);
        EXPECT_EQ(keys(list), expectedKeys);
        // Each row's columns must equal what the single-id lookups return for that same id, so no
        // row borrows a neighbour's content row.
        for (const store::ListItem& item : list.items) {
            const int32_t id = store::keyID(item.key);
            SCOPED_TRACE(id);
            EXPECT_EQ(item.subItems[1], lib.book.gsByid(id));
            EXPECT_EQ(item.subItems[0], clsFilePath::lenKstr(lib.book.sizeByidNR(id), false));
            EXPECT_EQ(item.subItems[3], lib.book.zedByID(id) ? "Yes" : "No");
        }
        const store::ListItem& bare = list.items[3];
        EXPECT_EQ(bare.subItems[1], "");
        EXPECT_EQ(bare.subItems[3], "No");
        // Row 4 shows htm because 4 % 3 is 1. Row 19, at 40+150*19 = 2890 bytes, shows "Yes".
        EXPECT_EQ(list.items[4].subItems[1], "htm");
        EXPECT_EQ(list.items[19].subItems[3], "Yes");
    }
}

TEST_F(Tree, AClassKeepsItsComputedSize) {
    // Class 4 starts with size 0. Listing class 2 stores the computed 3000, and later listings
    // keep showing it after a 5000-byte document is added.
    EXPECT_EQ(lib.book.sizeByid(4), 0);
    MemoryList list;
    lib.book.btToListView(list, 2, false);
    EXPECT_EQ(lib.book.sizeByid(4), 3000);
    // From now on the stored size is shown, even when contents change.
    lib.addDoc(21, 4, "More", std::string(5000, 'm'));
    lib.book.btToListView(list, 2, false);
    EXPECT_EQ(list.items[0].subItems[0], clsFilePath::lenKstr(3000, false));
}

TEST_F(Tree, ComboOfClasses) {
    MemoryCombo combo;
    // Classes are listed without the root, followed by "All" with value 0, and the combo text
    // becomes the first item. A library with only its root lists "All" alone.
    EXPECT_EQ(lib.book.lxToCombo2(combo), 3);
    EXPECT_EQ(combo.items, (std::vector<std::pair<std::string, int32_t>>{{"Novels", 2}, {"Four", 4}, {"All", 0}}));
    EXPECT_EQ(combo.text, "Novels");

    TestLibrary bare("bare.mdb");
    EXPECT_EQ(bare.book.lxToCombo2(combo), 1);
    EXPECT_EQ(combo.items, (std::vector<std::pair<std::string, int32_t>>{{"All", 0}}));
    EXPECT_EQ(combo.text, "All");
}

TEST_F(Tree, OutlineIndentsEachLevelByEight) {
    std::string text;
    // Starting from an indent of 2, each level adds 8 spaces. A class's direct children come
    // first; then each subclass is printed again with its own children one level deeper, so Four
    // appears twice.
    lib.book.listLX(2, 2, text);
    EXPECT_EQ(text,
              "  Novels\r\n"
              "          Four\r\n"
              "          Nine\r\n"
              "          Twelve\r\n"
              "          Four\r\n"
              "                  Twenty\r\n");
}

TEST_F(Tree, GotoSelectedIdWalksFromTheTopDown) {
    lib.addClass(7, 4, "Seven");
    std::vector<std::string> raised;
    // The handler checks that answer arrives false and records each key it is raised with.
    lib.book.events.changeSelectID = [&](store::TreeControl&, std::string& key, bool& answer) {
        EXPECT_FALSE(answer);
        raised.push_back(key);
    };
    MemoryTree tree;
    // Selecting 7 raises the event for every ancestor from the root down (1, 2, 4) and then for 7
    // itself.
    lib.book.gotoSelectedID(tree, 7);
    EXPECT_EQ(raised, (std::vector<std::string>{"1id", "2id", "4id", "7id"}));
}

TEST_F(Tree, ChainOfThreeGivesOneThreeSeven) {
    lib.addClass(7, 3, "Seven");
    // Class 13 is its own parent. Selecting it raises only its own key and does not loop.
    lib.addClass(13, 13, "Self");
    std::vector<std::string> raised;
    lib.book.events.changeSelectID = [&](store::TreeControl&, std::string& key, bool&) { raised.push_back(key); };
    MemoryTree tree;
    lib.book.gotoSelectedID(tree, 7);
    EXPECT_EQ(raised, (std::vector<std::string>{"1id", "3id", "7id"}));
    raised.clear();
    lib.book.gotoSelectedID(tree, 13);
    EXPECT_EQ(raised, (std::vector<std::string>{"13id"}));
}

TEST_F(Tree, SubtreeWalksStopAtLoops) {
    // 40 and 41 are each other's parent; 42 is its own parent. Neither hangs a walk.
    lib.addClass(40, 41, "a");
    lib.addClass(41, 40, "b");
    lib.addDoc(43, 41, "doc", "12345");
    lib.addClass(42, 42, "self");
    std::vector<int32_t> ids;
    // The walk from 40 yields three ids and stops. Doc 43's 5 bytes are counted once,
    // self-parented 42 counts no documents, and listLX prints "self" once as heading and once as
    // child before stopping. The last call is checked only for returning.
    EXPECT_EQ(lib.book.getAllSubID(40, ids), 3);
    EXPECT_EQ(lib.book.sizePid(40, true), 5);
    EXPECT_EQ(lib.book.countPid(42, true), 0);
    std::string text;
    lib.book.listLX(42, 0, text);
    EXPECT_EQ(text, "self\r\n        self\r\n");
    MemoryTree tree;
    lib.book.gotoSelectedID(tree, 40);
}

TEST_F(Tree, IconRegistry) {
    // Without a size, the 16 list is used; 32 picks the large list and an unregistered 48 gives
    // "". useImgSize(32) changes the default. The third list registered returns 2.
    EXPECT_EQ(lib.book.iconIndex("pdf"), "s:pdf");
    EXPECT_EQ(lib.book.iconIndex("pdf", 32), "l:pdf");
    EXPECT_EQ(lib.book.iconIndex("pdf", 48), "");
    EXPECT_EQ(lib.book.getImgList(32), &large);
    EXPECT_EQ(lib.book.imgPath32(), "icon32");
    lib.book.useImgSize(32);
    EXPECT_EQ(lib.book.iconIndex("pdf"), "l:pdf");
    EXPECT_EQ(lib.book.addImgList(24, &small, "icon24", 1), 2);
}

TEST(TreeClosed, NothingHappensWithoutALibrary) {
    // With no library open, every filler returns false or 0, and getAllNRID empties ids rather
    // than keeping the old 5.
    ctreebook book;
    MemoryTree tree;
    MemoryList list;
    MemoryCombo combo;
    EXPECT_FALSE(book.zlxTVW(tree));
    EXPECT_EQ(book.btToListView(list, 1, false), 0);
    EXPECT_EQ(book.lxToCombo2(combo), 0);
    std::vector<int32_t> ids{5};
    EXPECT_EQ(book.getAllNRID(ids), 0);
    EXPECT_TRUE(ids.empty());
}

}  // namespace
