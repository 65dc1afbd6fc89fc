// Adding, rewriting, moving, deleting, joining and copying records.
#include <gtest/gtest.h>

#include <filesystem>

#include "recorders.h"
#include "util/codepage.h"

namespace {

using store::ctreebook;
using store_test::Bytes;
using store_test::bytesOf;
using store_test::TestLibrary;
using testing_support::writeFile;

// Builds the bytes the store is expected to hold for a text by running the UTF-8 string through
// util::utf8ToAnsi; the cases below compare stored content against it.
Bytes gbk(const std::string& utf8) { return util::utf8ToAnsi(utf8); }
// Reads a record's content through getNR and drops the returned length, so a test compares the
// whole buffer as getNR filled it.
Bytes content(ctreebook& b, int32_t id) {
    Bytes bytes;
    b.getNR(id, bytes);
    return bytes;
}

TEST(EditRecords, NewRecordsTakeTheNextIdAndStoreContentAsContentIsStored) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const int32_t cls = b.insertPathBT("Class", 1);
    // A fresh library holds only the root, id 1, so the first new class takes 2 and the document
    // below it takes 3.
    EXPECT_EQ(cls, 2);
    Bytes big(5000, 'a');
    // The 120-character title is cut to 100 characters and the format "TXT" is stored lower case,
    // as the next checks show.
    const int32_t doc = b.insertRec(cls, std::string(120, 'x'), "TXT", big);
    EXPECT_EQ(doc, 3);
    EXPECT_EQ(b.BTByID(doc), std::string(100, 'x'));
    EXPECT_EQ(b.gsByid(doc), "txt");
    EXPECT_EQ(b.sizeByid(doc), 5000);
    EXPECT_EQ(b.sizeByidNR(doc), 5000);
    // zedByID reports true for this run of 5000 equal bytes, while sizeByid and sizeByidNR both
    // give the plain length.
    EXPECT_TRUE(b.zedByID(doc));
    EXPECT_EQ(content(b, doc), big);
    // Only a class takes new records: a document id or an id that does not exist as parent returns
    // 0 and uses no id, so lastID stays 3.
    EXPECT_EQ(b.insertRec(doc, "under a document", "txt", big), 0);
    EXPECT_EQ(b.insertRec(999, "under nothing", "txt", big), 0);
    EXPECT_EQ(b.lastID(), 3);

    // updateRec sets title, attribute, format and content in one call; the new size 10 is the
    // length of "<p>new</p>".
    EXPECT_TRUE(b.updateRec(doc, "renamed", 5, "htm", bytesOf("<p>new</p>")));
    EXPECT_EQ(b.BTByID(doc), "renamed");
    EXPECT_EQ(b.attrByid(doc), 5);
    EXPECT_EQ(b.gsByid(doc), "htm");
    EXPECT_EQ(b.sizeByid(doc), 10);
    EXPECT_EQ(content(b, doc), bytesOf("<p>new</p>"));
    // updateRec refuses a class id and returns false.
    EXPECT_FALSE(b.updateRec(cls, "a class", 0, "txt", bytesOf("x")));
    // Emptying the content with updateBinData leaves size 0, and getNR then returns length 0 even
    // into a buffer that held data.
    EXPECT_TRUE(b.updateBinData(doc, {}));
    EXPECT_EQ(b.sizeByid(doc), 0);
    EXPECT_EQ(b.getNR(doc, big), 0);
}

TEST(EditRecords, FilesBecomeDocumentsInCodePage936) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const std::string chinese = "中文的故事";
    // Little-endian UTF-16 with its FF FE mark: each char16_t is pushed low byte first.
    Bytes utf16 = {0xFF, 0xFE};
    for (char16_t c : std::u16string(u"中文的故事")) {
        utf16.push_back(static_cast<uint8_t>(c & 0xFF));
        utf16.push_back(static_cast<uint8_t>(c >> 8));
    }
    // The same text without the mark, plus CR LF as UTF-16 units, so the file must be recognized
    // as UTF-16 from its content; the stored form keeps the line end.
    Bytes utf16NoMark(utf16.begin() + 2, utf16.end());
    utf16NoMark.insert(utf16NoMark.end(), {'\r', 0, '\n', 0});
    // 中文的故事 in Big5, as texts from Taiwan come.
    const Bytes big5 = {0xA4, 0xA4, 0xA4, 0xE5, 0xAA, 0xBA, 0xAC, 0x47, 0xA8, 0xC6, 0xA1, 0x41,
                        0xB3, 0x6F, 0xAC, 0x4F, 0xA4, 0xA4, 0xA4, 0xE5, 0xAA, 0xBA, 0xAC, 0x47, 0xA8, 0xC6, 0xA1, 0x43};
    // Bytes with a zero and an FF FE pair; the .bin and .jpeg cases expect them stored exactly as
    // read.
    const Bytes binary = {0, 1, 2, 0xFF, 0xFE, 0xE4, 0xB8};
    // name is the file written, file its bytes, gs the expected format and stored the bytes the
    // library is expected to hold.
    struct Case {
        std::string name;
        Bytes file;
        std::string gs;
        Bytes stored;
    } cases[] = {
        {"utf8.txt", bytesOf(chinese), "txt", gbk(chinese)},
        {"utf16.TXT", utf16, "txt", gbk(chinese)},
        {"ansi.txt", gbk(chinese), "txt", gbk(chinese)},
        {"utf16-no-mark.txt", utf16NoMark, "txt", gbk(chinese + "\r\n")},
        {"big5.txt", big5, "txt", gbk("中文的故事，這是中文的故事。")},
        {"short-gbk.txt", gbk("书"), "txt", gbk("书")},
        {"plain.txt", bytesOf("just ASCII"), "txt", bytesOf("just ASCII")},
        {"data.bin", binary, "bin", binary},
        {"empty.txt", {}, "txt", {}},
        {"12.story.jpeg", binary, "jpeg", binary},
    };
    // Each case is imported into the root; the format comes from the last extension, lower-cased,
    // and sizeByid is the length of the stored bytes, not of the file.
    for (const Case& c : cases) {
        const std::string file = lib.dir.file(c.name);
        writeFile(file, std::string(c.file.begin(), c.file.end()));
        const int32_t id = b.insertFile(1, file);
        ASSERT_NE(id, 0) << c.name;
        EXPECT_EQ(b.gsByid(id), c.gs) << c.name;
        EXPECT_EQ(content(b, id), c.stored) << c.name;
        EXPECT_EQ(b.sizeByid(id), static_cast<int32_t>(c.stored.size())) << c.name;
    }
    // The last case names the title: the final extension is dropped and the remaining dot becomes
    // an underscore, so "12.story.jpeg" gives "12_story".
    EXPECT_EQ(b.BTByID(b.lastID()), "12_story");

    const std::string page = lib.dir.file("page.htm");
    writeFile(page, "<p>x</p>");
    // With the fourth argument true the file is stored as a link: format "lnk", and the content is
    // the absolute path instead of the page.
    const int32_t link = b.insertFile(1, page, "", true);
    EXPECT_EQ(b.gsByid(link), "lnk");
    EXPECT_EQ(content(b, link), bytesOf(std::filesystem::absolute(page).string()));
    const std::string url = lib.dir.file("site.url");
    writeFile(url, "[InternetShortcut]\r\nURL=https://example.org/\r\n");
    // A .url file is stored as just the address that follows "URL=".
    EXPECT_EQ(content(b, b.insertFile(1, url)), bytesOf("https://example.org/"));
    // A path that does not exist and a folder both return 0 instead of an id.
    EXPECT_EQ(b.insertFile(1, lib.dir.file("missing.txt")), 0);
    EXPECT_EQ(b.insertFile(1, lib.dir.path()), 0);  // a folder is no file
}

TEST(EditRecords, UnicodeTextKeepsEveryCharacterThroughImportShowAndExport) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    // Characters code page 936 lacks: an emoji, a rare given name, Korean, a French accent mark.
    const std::string text = "Chapitre 1 — Noël 😀\r\n王𠀀的故事，한글，ẞ。\r\n";
    const std::string file = lib.dir.file("rare.txt");
    writeFile(file, text);
    const int32_t id = b.insertFile(1, file);
    ASSERT_NE(id, 0);
    // Characters outside code page 936 still come back exactly: getTextNR returns the original
    // UTF-8.
    EXPECT_EQ(b.getTextNR(id), text);
    const std::string out = lib.dir.file("out.txt");
    ASSERT_TRUE(b.saveToFile(id, out));
    const std::string exported = testing_support::readFile(out);
    // saveToFile writes bytes that util::ansiToUtf8 turns back into the original text, so the
    // comparison decodes them first.
    EXPECT_EQ(util::ansiToUtf8(reinterpret_cast<const uint8_t*>(exported.data()), exported.size()), text);
}

TEST(EditRecords, InsertOrUpdateRewritesTheDocumentOfTheSameTitleAndFormat) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const std::string file = lib.dir.file("a.txt");
    writeFile(file, "first");
    const int32_t id = b.insertOrUpdateFile(1, file);
    writeFile(file, "second");
    // The match is on title and format in the same class, so importing a.txt again rewrites the
    // same id.
    EXPECT_EQ(b.insertOrUpdateFile(1, file), id);
    EXPECT_EQ(content(b, id), bytesOf("second"));
    const int32_t other = b.insertOrUpdateBin(1, "a", "htm", bytesOf("<p>"));
    EXPECT_NE(other, id);  // another format is another document
    EXPECT_EQ(b.insertOrUpdateBin(1, "a", "htm", bytesOf("<b>")), other);
    // Rewriting the htm record "a" leaves the txt record of the same title untouched.
    EXPECT_EQ(content(b, id), bytesOf("second"));
}

TEST(EditRecords, ClassesAlongPathsMovesAndLookUps) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    // Both slashes and backslashes split the path and each part is trimmed, so "A\\B/ C " makes A,
    // A/B and A/B/C.
    const int32_t c = b.insertPath("A\\B/ C ", 1);
    const int32_t a = b.getIDByPath("A");
    const int32_t ab = b.getIDByPath("A/B");
    EXPECT_EQ(b.getIDByPath("A\\B\\C"), c);
    // Leading, trailing and doubled separators add no class; lastID 4 means the root plus the
    // three classes.
    EXPECT_EQ(b.insertPath("/A//B/C/", 1), c);  // nothing new
    EXPECT_EQ(b.lastID(), 4);
    EXPECT_EQ(b.getIDByPath("A/X"), 0);
    // A title made only of spaces is refused with 0.
    EXPECT_EQ(b.insertPathBT("  ", 1), 0);

    const int32_t doc = b.insertNRBT(c, "doc", "text");
    EXPECT_EQ(b.getIDByPath("A/B/C/doc"), doc);
    EXPECT_TRUE(b.isMyChild(doc, a));
    EXPECT_FALSE(b.isMyChild(a, doc));
    EXPECT_TRUE(b.btExist(c, "doc"));
    // btExist finds any title in the class, pathExist only classes: doc is a document, B is a
    // class.
    EXPECT_FALSE(b.pathExist(c, "doc"));
    EXPECT_TRUE(b.pathExist(a, "B"));

    // A class never moves into itself or below itself; the root never moves.
    EXPECT_FALSE(b.changePid(a, c));
    EXPECT_FALSE(b.changePid(a, a));
    EXPECT_FALSE(b.changePid(1, a));
    EXPECT_FALSE(b.changePid(doc, doc));
    // Moving C to the root makes it a sibling of A.
    EXPECT_TRUE(b.changePid(c, 1));
    EXPECT_EQ(b.pidByID(c), 1);
    EXPECT_TRUE(b.isMyBrother(c, a));
    // changeToSubPath puts doc into a new class Sub inside its current class C, which now lies
    // under the root.
    EXPECT_TRUE(b.changeToSubPath(doc, "Sub"));
    EXPECT_EQ(b.getIDByPath("C/Sub/doc"), doc);
    EXPECT_TRUE(b.renamePathBT(ab, "Bee"));
    // renamePathBT renames classes only; a document id returns false.
    EXPECT_FALSE(b.renamePathBT(doc, "not a class"));
    EXPECT_EQ(b.getIDByPath("A/Bee"), ab);
}

TEST(EditRecords, DeletingKeepsTheRootAndTakesSubtreesWhole) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const int32_t a = b.insertPath("A", 1);
    const int32_t doc = b.insertNRBT(b.insertPath("A/B", 1), "doc", "x");
    const int32_t empty = b.insertPath("A/E1/E2", 1);
    b.insertPath("F", 1);
    std::vector<std::string> reports;
    b.events.showMsg = [&](int32_t&, const std::string& m, bool&) { reports.push_back(m); };
    // delNullPath removes classes with no documents below them and counts each removed top class
    // once: E1 goes with E2, F goes, and A stays because A/B holds doc.
    EXPECT_EQ(b.delNullPath(1), 2);  // A/E1 (with E2) and F
    EXPECT_EQ(reports, (std::vector<std::string>{"E1 deleted.", "F deleted."}));
    // A deleted id reads back as an empty title.
    EXPECT_EQ(b.BTByID(empty), "");

    // Neither deleteRec nor deletePath removes the root, id 1.
    EXPECT_FALSE(b.deleteRec(1));
    EXPECT_FALSE(b.deletePath(1));
    EXPECT_FALSE(b.deleteRec(a));  // not empty
    EXPECT_TRUE(b.deleteNRRecWithBT(b.getIDByPath("A/B"), "doc"));
    // After deleteNRRecWithBT the old id reports content size 0 and its path no longer resolves.
    EXPECT_EQ(b.sizeByidNR(doc), 0);
    EXPECT_EQ(b.getIDByPath("A/B/doc"), 0);
    b.insertNRBT(b.getIDByPath("A/B"), "doc2", "y");
    // deletePath removes a class that still holds records, with its whole subtree, leaving nothing
    // under the root, so deleteRecPid on it returns 0.
    EXPECT_TRUE(b.deletePath(a));
    std::vector<int32_t> left;
    EXPECT_EQ(b.getAllSubID(1, left), 0);
    EXPECT_EQ(b.deleteRecPid(1), 0);
}

TEST(EditRecords, CombineJoinsTheTextsUnderTitleLines) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const int32_t c = b.insertPathBT("C", 1);
    b.insertNRBT(c, "one", "First.");
    // A jpg record sits between the two texts and does not appear in the joined text.
    b.insertRec(c, "pic", "jpg", bytesOf("xx"));
    b.insertNRBT(c, "two", "第二。");
    // The joined document is made in C as "all": each text document gives a "~~~《  title  》" line
    // and then its text, every line ended by CR LF, in insertion order.
    const int32_t all = b.combineNR(c, "all");
    ASSERT_NE(all, 0);
    EXPECT_EQ(b.getTextNR(all), "~~~《  one  》\r\nFirst.\r\n~~~《  two  》\r\n第二。\r\n");
    bool asked = false;
    // The overwrite question goes through seams.askYesNo; answering no makes combineNR return 0
    // and leaves the existing "all" as it is.
    b.seams.askYesNo = [&](const std::string& q) {
        asked = q == "New Doc Existed, Overwrite It?";
        return false;
    };
    EXPECT_EQ(b.combineNR(c, "all"), 0);
    EXPECT_TRUE(asked);
    // Answering yes keeps the same id, and the unchanged text shows "all" itself is left out of
    // the join.
    b.seams.askYesNo = [](const std::string&) { return true; };
    EXPECT_EQ(b.combineNR(c, "all"), all);  // the joined document is not joined into itself
    EXPECT_EQ(b.getTextNR(all), "~~~《  one  》\r\nFirst.\r\n~~~《  two  》\r\n第二。\r\n");
}

TEST(EditRecords, ReplacementRulesRewriteTheTextsOfAClass) {
    TestLibrary lib;
    ctreebook& b = lib.book;
    const int32_t c = b.insertPathBT("C", 1);
    const int32_t one = b.insertNRBT(c, "one", "colour and colour");
    const int32_t deep = b.insertNRBT(b.insertPathBT("D", c), "deep", "colour");
    const int32_t page = b.insertRec(c, "page", "htm", bytesOf("colour"));
    // setSrcRep takes the rule as one string, with \#/ between the text to find and its
    // replacement.
    b.setSrcRep("colour\\#/color");
    // replaceStrLX rewrites only text documents directly in C: both matches in one change, deep in
    // C/D does not; replaceStrLXsub then reaches the subclass, and each call returns 1 here.
    EXPECT_EQ(b.replaceStrLX(c), 1);
    EXPECT_EQ(b.getTextNR(one), "color and color");
    EXPECT_EQ(b.getTextNR(deep), "colour");
    EXPECT_EQ(b.replaceStrLXsub(c), 1);
    EXPECT_EQ(b.getTextNR(deep), "color");
    EXPECT_EQ(content(b, page), bytesOf("colour"));  // only text documents
}

TEST(EditRecords, NotesAndCopiesBetweenLibraries) {
    TestLibrary lib, other("other.mdb");
    ctreebook& b = lib.book;
    const int32_t c = b.insertPath("A/B", 1);
    const int32_t doc = b.insertRec(c, "doc", "txt", Bytes(3000, 'z'));
    // The password on class A lets the check below show that it travels with the copy.
    ASSERT_TRUE(b.putPasswd("pw", b.getIDByPath("A")));
    // insertNode1 attaches a note with its own format, insertNode2 a text; a record that does not
    // exist refuses the note.
    EXPECT_TRUE(b.insertNode1(doc, bytesOf("note one"), "txt"));
    EXPECT_TRUE(b.insertNode2(doc, "笔记"));
    EXPECT_FALSE(b.insertNode2(999, "no record"));
    Bytes note;
    std::string gs;
    ASSERT_TRUE(b.getNode1(doc, note, gs));
    EXPECT_EQ(note, bytesOf("note one"));
    EXPECT_EQ(gs, "txt");
    EXPECT_EQ(b.getNode2(doc), "笔记");

    const int32_t target = other.book.insertPathBT("Into", 1);
    // pasteLXTo copies class A with its subtree into Into of the other library, returns the
    // document count and sets Msg.
    EXPECT_EQ(b.pasteLXTo(b.getIDByPath("A"), other.book, target), 1);
    EXPECT_EQ(b.Msg(), "1 docs imported.");
    const int32_t copied = other.book.getIDByPath("Into/A/B/doc");
    ASSERT_NE(copied, 0);
    EXPECT_EQ(content(other.book, copied), Bytes(3000, 'z'));
    EXPECT_EQ(other.book.getPasswd(other.book.getIDByPath("Into/A")), "pw");
    // mergeBookTo copies the whole library under the root of the other one, returning its one
    // document.
    EXPECT_EQ(b.mergeBookTo(other.book, 1), 1);
    EXPECT_NE(other.book.getIDByPath("A/B/doc"), 0);
    // A class pasted into itself copies what it held before.
    EXPECT_EQ(b.pasteLXTo(c, b, c), 1);
    EXPECT_NE(b.getIDByPath("A/B/B/doc"), 0);

    const std::string part = lib.dir.file("part.mdb");
    EXPECT_EQ(b.saveToDBLX(c, part), 2);  // B holds doc, and its pasted copy B/doc
    ctreebook partBook;
    ASSERT_TRUE(partBook.openDB(part));
    EXPECT_NE(partBook.getIDByPath("B/B/doc"), 0);

    const std::string copy = lib.dir.file("copy.mdb");
    // dupicateDB writes a copy of the library that keeps ids, titles, content and notes, as the
    // checks on dup show.
    ASSERT_TRUE(b.dupicateDB(copy));
    ctreebook dup;
    ASSERT_TRUE(dup.openDB(copy));
    EXPECT_EQ(dup.lastID(), b.lastID());
    EXPECT_EQ(dup.BTByID(doc), "doc");
    EXPECT_EQ(content(dup, doc), Bytes(3000, 'z'));
    EXPECT_EQ(dup.getNode2(doc), "笔记");
}

}  // namespace
