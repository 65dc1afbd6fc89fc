// vlib's commands that build and keep libraries, run as the built program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "store/ctreebook.h"
#include "support/temp_dir.h"
#include "vlib_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using Outcome = vlib_test::Result;
using vlib_test::makeFiles;
using vlib_test::vlib;

// Maps each path relative to root to its file's bytes, or to "<folder>" for a folder, so two trees
// compare equal only when they have the same names, the same nesting (empty folders included) and
// the same contents, whatever order the iterator visits them in.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = e.is_directory() ? "<folder>" : readFile(e.path().string());
    return files;
}

// Each test gets a fresh temporary folder; lib is only a path there, and the commands that create
// a library make the file.
class VlibEdit : public ::testing::Test {
protected:
    TempDir dir;
    const std::string lib = dir.file("lib.mdb");
};

TEST_F(VlibEdit, ImportThenExportGivesTheSameFiles) {
    const fs::path src = fs::path(dir.path()) / "src";
    makeFiles(src / "书 Books", 3, 5000);
    // The CR LF must come back byte for byte in the export.
    writeFile((src / "note.txt").string(), "hello\r\n");
    Outcome r = vlib({"import", lib, src.string()});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "4 documents imported from " + src.string() + "\n");
    r = vlib({"check", lib});
    EXPECT_EQ(r.rc, 0) << r.out;
    const fs::path out = fs::path(dir.path()) / "out";
    ASSERT_EQ(vlib({"export", lib, "1", out.string()}).rc, 0);
    EXPECT_EQ(snapshot(out), snapshot(src));
    EXPECT_EQ(vlib({"export", lib, "1", out.string()}).rc, 1);  // not empty
    // Named by its path, the class's own documents land directly in out, so file0.dat appears at
    // the top of out rather than under "书 Books"; --force allows writing into the non-empty
    // folder.
    EXPECT_EQ(vlib({"export", lib, "书 Books", out.string(), "--force"}).rc, 0);
    EXPECT_TRUE(fs::exists(out / "file0.dat"));

    r = vlib({"import", lib, src.string(), "--under", "Again/Deeper"});
    ASSERT_EQ(r.rc, 0) << r.err;
    store::ctreebook book;
    ASSERT_TRUE(book.openDB(lib));
    // Titles drop the file's extension, so file2.dat is found as file2; --under made both missing
    // classes.
    EXPECT_NE(book.getIDByPath("Again/Deeper/书 Books/file2"), 0);
}

TEST_F(VlibEdit, ChaptersOfATextAddedInUtf16WithoutAMark) {
    // Offsets count UTF-16 code units with each CR LF as one, as the reader shows the text.
    const std::u16string text = u"書名\r\n第一章 出發\r\n他走了很遠的路，終於到了。\r\n　第二章 歸來  \r\n";
    std::string bytes;
    // Low byte first and no byte-order mark, so the file is UTF-16LE that vlib has to recognise
    // unmarked.
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const std::string file = dir.file("story.txt");
    writeFile(file, bytes);
    ASSERT_EQ(vlib({"create", lib}).rc, 0);
    ASSERT_EQ(vlib({"add", lib, "1", file}).rc, 0);
    store::ctreebook book;
    ASSERT_TRUE(book.openDB(lib));
    const int32_t id = book.getIDByPath("story");
    ASSERT_NE(id, 0);
    Outcome r = vlib({"chapters", lib, std::to_string(id)});
    EXPECT_EQ(r.rc, 0) << r.err;
    // Worked offsets: "書名" is 2 units plus CR LF as 1, giving 3. "第一章 出發" adds 6 + 1 = 7, giving
    // 10. The 13-unit sentence adds 13 + 1 = 14, giving 24. That is the start of the line with the
    // full-width space, whose title is printed without that space or the trailing spaces.
    EXPECT_EQ(r.out, "3\t第一章 出發\n24\t第二章 歸來\n");
    EXPECT_EQ(vlib({"chapters", lib, "1"}).rc, 1);  // a class
    // Without a record number it is a usage error.
    EXPECT_EQ(vlib({"chapters", lib}).rc, 2);
}

TEST_F(VlibEdit, CheckReportsADamagedDocument) {
    const fs::path src = fs::path(dir.path()) / "src";
    makeFiles(src, 2, 3000);
    ASSERT_EQ(vlib({"import", lib, src.string()}).rc, 0);
    {
        // Kept in its own scope so this handle is gone before vlib opens the library.
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(lib));
        const int32_t id = book.getIDByPath("file1");
        engine::Recordset& nr = *book.nrRS();
        // Finds file1's row by primary key and changes only the stored crc, so the content no
        // longer matches its checksum.
        nr.setIndex("primaryKey");
        nr.seek("=", engine::Value(id));
        nr.edit();
        nr.setField("crc", engine::Value(12345));
        nr.update();
    }
    const Outcome r = vlib({"check", lib});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("file1\tchecksum mismatch"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 documents checked, 1 problems"), std::string::npos) << r.out;
}

TEST_F(VlibEdit, PasswordsAreReadFromStandardInput) {
    // A class path is missing, so it is a usage error before any file is touched.
    ASSERT_EQ(vlib({"mkclass", lib + "x"}).rc, 2);
    ASSERT_EQ(vlib({"import", lib, dir.path()}).rc, 0);  // an empty library to start from
    ASSERT_EQ(vlib({"mkclass", lib, "Private/Inner"}).rc, 0);
    // Steps run in order, each depending on the last: the old password must be given before a
    // change or a removal, the padded first password is stored trimmed, and a password on
    // Private/Inner leaves Private's as it was.
    struct Step {
        std::vector<std::string> args;
        std::string input;
        int rc;
        std::string password;  // what the store reads afterwards
    } steps[] = {
        {{"passwd", lib, "Private"}, "  pw  \n", 0, "pw"},
        {{"passwd", lib, "Private"}, "wrong\nnew\n", 1, "pw"},
        {{"passwd", lib, "Private"}, "pw\nnew\n", 0, "new"},
        {{"passwd", lib, "Private", "--remove"}, "bad\n", 1, "new"},
        {{"passwd", lib, "Private", "--remove"}, "new\n", 0, "ok"},
        {{"passwd", lib, "Private"}, "", 1, "ok"},  // the input ends: nothing changes
        {{"passwd", lib, "Private/Inner"}, "x\n", 0, "ok"},
    };
    // A new book for each step, so it reads what that vlib run left on disk.
    for (const Step& s : steps) {
        const Outcome r = vlib(s.args, s.input);
        EXPECT_EQ(r.rc, s.rc) << s.input << r.err;
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(lib));
        EXPECT_EQ(book.getPasswd(book.getIDByPath("Private")), s.password) << s.input;
    }
    EXPECT_EQ(vlib({"passwd", lib, "Private/Inner/none"}).rc, 1);
}

// The steps depend on each other. The failing add with a missing file adds nothing, so the rename
// after it fails too. A class cannot move into its own child. The root (1) cannot be removed. "--"
// lets "-r" be a name, and the last rm removes both "-r" and the class 2024.
TEST_F(VlibEdit, EditingCommands) {
    const std::string file = dir.file("story.txt");
    writeFile(file, "once upon a time");
    ASSERT_EQ(vlib({"import", lib, fs::path(dir.path()).string()}).rc, 0);
    struct Step {
        std::vector<std::string> args;
        int rc;
        std::string input = "";
    } steps[] = {
        {{"mkclass", lib, "A/B"}, 0},
        {{"mkclass", lib, "C"}, 0},
        {{"add", lib, "A/B", file, dir.file("missing.txt")}, 1},  // nothing added
        {{"rename", lib, "A/B/story", "Tale"}, 1},
        {{"add", lib, "A/B", file}, 0},
        {{"add", lib, "story", file}, 1},  // a document is no class
        {{"rename", lib, "A/B/story", "Tale"}, 0},
        {{"mv", lib, "A/B/Tale", "C"}, 0},
        {{"mv", lib, "A", "A/B"}, 1},
        {{"notes", lib, "C/Tale", "--set", "read it twice"}, 0},
        {{"rm", lib, "A"}, 1},
        {{"rm", lib, "A", "-r"}, 1},  // not confirmed
        {{"rm", lib, "A", "-r"}, 0, "y\n"},
        {{"rm", lib, "1", "-r"}, 1},
        {{"rm", lib, "nothing"}, 1},
        {{"rename", lib, "C"}, 2},
        {{"mkclass", lib, "--", "-r"}, 0},
        {{"mkclass", lib, "2024"}, 0},
        {{"rm", lib, "--yes", "--", "-r", "/2024"}, 0},
    };
    for (const Step& s : steps) {
        const Outcome r = vlib(s.args, s.input);
        // Every step has at least three arguments, so args[2] exists.
        EXPECT_EQ(r.rc, s.rc) << s.args[0] << " " << s.args[2] << "\n" << r.err;
    }
    store::ctreebook book;
    ASSERT_TRUE(book.openDB(lib));
    const int32_t tale = book.getIDByPath("C/Tale");
    ASSERT_NE(tale, 0);
    EXPECT_EQ(book.getTextNR(tale), "once upon a time");
    // getNode2 returns the notes set by the notes command.
    EXPECT_EQ(book.getNode2(tale), "read it twice");
    EXPECT_EQ(book.getIDByPath("A"), 0);
    EXPECT_EQ(book.getIDByPath("-r"), 0);
    EXPECT_EQ(book.getIDByPath("2024"), 0);
    EXPECT_NE(vlib({"notes", lib, std::to_string(tale)}).out.find("read it twice"), std::string::npos);
}

TEST_F(VlibEdit, MergeAndDuplicate) {
    const fs::path src = fs::path(dir.path()) / "src";
    makeFiles(src / "X", 2, 100);
    const std::string other = dir.file("other.mdb"), copy = dir.file("copy.mdb");
    ASSERT_EQ(vlib({"import", other, src.string()}).rc, 0);
    // other holds X/file0 and X/file1, while lib holds file0 and file1 at its root; merging under
    // Merged gives Merged/X/file1 and reports 2 documents.
    ASSERT_EQ(vlib({"import", lib, (src / "X").string()}).rc, 0);
    Outcome r = vlib({"merge", lib, other, "--under", "Merged"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "2 docs imported.\n");
    ASSERT_EQ(vlib({"dup", lib, copy}).rc, 0);
    EXPECT_EQ(vlib({"dup", lib, copy}).rc, 1);  // never over an existing file
    store::ctreebook book;
    ASSERT_TRUE(book.openDB(copy));
    EXPECT_NE(book.getIDByPath("Merged/X/file1"), 0);
    EXPECT_NE(book.getIDByPath("file0"), 0);
    // The same file by any name is refused before anything is written.
    fs::create_symlink(lib, dir.file("alias.mdb"));
    // The plain path, a path through "." and a symlink all reach lib itself.
    for (const std::string& same : {lib, dir.path() + "/./lib.mdb", dir.file("alias.mdb")})
        EXPECT_EQ(vlib({"merge", lib, same}).rc, 2) << same;
}

TEST_F(VlibEdit, EveryCommandDescribesItself) {
    for (const char* name : {"import", "add", "mkclass", "rename", "mv", "rm", "export", "notes",
                             "passwd", "merge", "dup", "check"}) {
        const Outcome r = vlib({name, "--help"});
        EXPECT_EQ(r.rc, 0) << name;
        EXPECT_EQ(r.out.rfind(std::string("Usage: vlib ") + name, 0), 0u) << r.out;
        // Without arguments every command is a usage error.
        EXPECT_EQ(vlib({name}).rc, 2) << name;
    }
    EXPECT_EQ(vlib({"check", dir.file("missing.mdb")}).rc, 1);
    writeFile(dir.file("text.mdb"), "not a database");
    // A text file with a library's name is refused as a library, with status 1 rather than 2.
    EXPECT_EQ(vlib({"add", dir.file("text.mdb"), "1", dir.file("text.mdb")}).rc, 1);
}

TEST_F(VlibEdit, AnImportKilledPartWayLeavesAValidLibrary) {
    const fs::path src = fs::path(dir.path()) / "big";
    makeFiles(src, 2000, 4000);
    ASSERT_EQ(vlib({"import", lib, dir.file("none")}).rc, 1);
    ASSERT_EQ(vlib({"mkclass", lib, "Before"}).rc, 1);  // no library yet
    const fs::path small = fs::path(dir.path()) / "small";
    makeFiles(small, 1, 10);
    // The only document in lib before the killed import is file0.
    ASSERT_EQ(vlib({"import", lib, small.string()}).rc, 0);

    // A count of exactly 300 means the import was still running when it was killed.
    ASSERT_EQ(vlib_test::importKilledAfter(lib, src.string(), 300), 300);

    store::ctreebook book;
    ASSERT_TRUE(book.openDB(lib));
    EXPECT_EQ(book.countPid(1, true), 1);  // nothing of the killed import, the earlier one whole
    EXPECT_NE(book.getIDByPath("file0"), 0);
    // Closed before vlib check opens the same file.
    book.closeDB();
    const Outcome check = vlib({"check", lib});
    EXPECT_EQ(check.rc, 0) << check.out;
    // The library takes the import again from the start (file0 is rewritten, not added).
    EXPECT_EQ(vlib({"import", lib, src.string()}).rc, 0);
    // 2000, not 2001: the import's own file0 takes the place of the earlier file0.
    EXPECT_EQ(vlib({"check", lib}).out, "2000 documents checked, 0 problems\n");
}

}  // namespace
