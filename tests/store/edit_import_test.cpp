// Importing folder trees and exporting them again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>

#include "recorders.h"

namespace {

namespace fs = std::filesystem;
using store::ctreebook;
using store_test::TestLibrary;
using testing_support::readFile;
using testing_support::writeFile;

// Every file below root by its relative path, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        files[fs::relative(e.path(), root).string()] = e.is_directory() ? "<folder>" : readFile(e.path().string());
    return files;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

TEST(EditImport, AFolderTreeComesBackByteForByte) {
    TestLibrary lib;
    const fs::path src = fs::path(lib.dir.path()) / "src";
    fs::create_directories(src / "Stories 故事" / "Deeper");
    fs::create_directories(src / "Empty");
    writeFile((src / "readme.txt").string(), "plain ASCII text\r\n");
    writeFile((src / "Stories 故事" / "noise.bin").string(), randomBytes(70000, 1));
    writeFile((src / "Stories 故事" / "tiny.dat").string(), "x");
    writeFile((src / "Stories 故事" / "zero.txt").string(), "");
    writeFile((src / "Stories 故事" / "Deeper" / "repeat.htm").string(), std::string(100000, 'a'));
    writeFile((src / "Stories 故事" / "Deeper" / "repeat.txt").string(), "same title, other format");

    std::vector<ctreebook::ImportProblem> problems;
    std::vector<std::string> messages;
    int32_t finished = -1;
    lib.book.events.showMsg = [&](int32_t&, const std::string& m, bool&) { messages.push_back(m); };
    lib.book.events.importFinished = [&](int32_t& n) { finished = n; };
    EXPECT_EQ(lib.book.insertOrUpdateDirs(src.string(), 1, &problems), 6);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(finished, 6);
    ASSERT_EQ(messages.size(), 6u);
    // Sub-folders come before the files of a folder, names in order.
    EXPECT_EQ(messages.front(), "Importing: " + (src / "Stories 故事" / "Deeper" / "repeat.htm").string());
    EXPECT_EQ(messages.back(), "Importing: " + (src / "readme.txt").string());

    const fs::path out = fs::path(lib.dir.path()) / "out";
    EXPECT_EQ(lib.book.saveToFileLX(1, out.string()), 6);
    EXPECT_EQ(snapshot(out), snapshot(src));

    // Importing again rewrites instead of adding.
    writeFile((src / "tiny.dat").string(), "new");
    const int32_t last = lib.book.lastID();
    EXPECT_EQ(lib.book.insertOrUpdateDirs(src.string(), 1, &problems), 7);
    EXPECT_EQ(lib.book.lastID(), last + 1);
}

TEST(EditImport, WhatCannotBeReadIsListedAndTheRestImported) {
    TestLibrary lib;
    const fs::path src = fs::path(lib.dir.path()) / "src";
    fs::create_directories(src / "sub");
    writeFile((src / "good.txt").string(), "good");
    fs::create_directory_symlink(src, src / "sub" / "loop");
    fs::create_symlink(src / "nowhere", src / "broken.txt");
    ASSERT_EQ(mkfifo((src / "pipe").c_str(), 0600), 0);
    writeFile((src / ".hidden").string(), "left out");
    // A name in code page 936, as archives made on Chinese Windows hold them.
    const std::string gbkName = "\xD6\xD0\xCE\xC4.txt";  // 中文.txt
    writeFile((src / gbkName).string(), "gbk name");

    std::vector<ctreebook::ImportProblem> problems;
    EXPECT_EQ(lib.book.insertOrUpdateDirs(src.string(), 1, &problems), 2);
    std::map<std::string, std::string> reasons;
    for (const auto& p : problems) reasons[fs::path(p.path).filename().string()] = p.reason;
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {"broken.txt", "broken symbolic link"},
                           {"loop", "imported already (a symbolic link leads back to it)"},
                           {"pipe", "not a regular file"}}));
    EXPECT_NE(lib.book.getIDByPath("中文"), 0);
    EXPECT_NE(lib.book.getIDByPath("good"), 0);
    EXPECT_NE(lib.book.getIDByPath("sub"), 0);
    EXPECT_EQ(lib.book.insertOrUpdateDirs((src / "good.txt").string(), 1, &problems), -1);
}

// The titles below pid with their decoded text, "title.gs=text", in id order.
std::vector<std::string> documentsOf(ctreebook& book, int32_t pid) {
    std::vector<std::string> out;
    std::vector<int32_t> ids;
    book.getNRSubID(pid, ids);
    for (int32_t id : ids) {
        store::Bytes bytes;
        const int32_t n = book.getNR(id, bytes);
        out.push_back(book.BTByID(id) + "." + book.gsByid(id) + "=" + std::string(bytes.begin(), bytes.begin() + n));
    }
    return out;
}

// Files and a folder into a class that holds two of their titles already: the question comes
// once, and its answer holds for both.
TEST(EditImport, ExistingTitlesFollowTheOneAnswer) {
    using Existing = ctreebook::ExistingTitle;
    struct Case {
        Existing answer;
        std::vector<std::string> documents;
    };
    const std::vector<Case> cases = {
        {Existing::Replace, {"a.txt=new a", "b.txt=new b", "c.txt=new c"}},
        {Existing::Skip, {"a.txt=old a", "b.txt=old b", "c.txt=new c"}},
        {Existing::KeepBoth, {"a.txt=old a", "b.txt=old b", "a (2).txt=new a", "b (2).txt=new b", "c.txt=new c"}},
    };
    for (const Case& c : cases) {
        TestLibrary lib;
        const int32_t cls = lib.book.insertPathBT("Class", 1);
        lib.book.insertNRBT(cls, "a", "old a");
        lib.book.insertNRBT(cls, "b", "old b");
        const fs::path src = fs::path(lib.dir.path()) / "src";
        fs::create_directories(src / "Folder");
        for (const char* name : {"a", "b", "c"}) writeFile((src / (std::string(name) + ".txt")).string(), std::string("new ") + name);
        writeFile((src / "Folder" / "a.txt").string(), "in folder");
        std::vector<std::string> asked;
        ctreebook::ImportOptions options;
        options.onExisting = [&](const std::string& title) {
            asked.push_back(title);
            return c.answer;
        };
        const std::vector<std::string> paths = {(src / "a.txt").string(), (src / "b.txt").string(),
                                                (src / "c.txt").string(), (src / "Folder").string()};
        EXPECT_EQ(ctreebook::countImportFiles(paths), 4u);
        const int32_t stored = lib.book.importPaths(paths, cls, options);
        EXPECT_EQ(stored, c.answer == Existing::Skip ? 2 : 4);
        EXPECT_EQ(asked, std::vector<std::string>{"a"});
        EXPECT_EQ(documentsOf(lib.book, cls), c.documents);
        EXPECT_EQ(documentsOf(lib.book, lib.book.getIDByPath("Class/Folder")), std::vector<std::string>{"a.txt=in folder"});
        for (int32_t id : std::vector<int32_t>{lib.book.getIDByPath("Class/a"), lib.book.getIDByPath("Class/c")})
            EXPECT_EQ(lib.book.checkNR(id), "");
    }
}

// Titles that come out the same (cut to the title limit, or a name repeated in one import)
// are all kept, and a document the import made is never overwritten by a later one.
TEST(EditImport, TitlesThatMeetAreAllKept) {
    TestLibrary lib;
    const fs::path src = fs::path(lib.dir.path()) / "src";
    fs::create_directories(src);
    const std::string stem(lib.book.titleLimit(), 'x');
    writeFile((src / (stem + "1.txt")).string(), "first");
    writeFile((src / (stem + "2.txt")).string(), "second");
    EXPECT_EQ(lib.book.insertOrUpdateDirs(src.string(), 1), 2);
    const std::vector<std::string> kept = documentsOf(lib.book, 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], stem + ".txt=first");
    EXPECT_EQ(kept[1], stem.substr(0, stem.size() - 4) + " (2).txt=second");
    // The same file named twice in one import.
    const int32_t cls = lib.book.insertPathBT("Twice", 1);
    const std::string file = (src / (stem + "1.txt")).string();
    EXPECT_EQ(lib.book.importPaths({file, file}, cls, {}), 2);
    EXPECT_EQ(documentsOf(lib.book, cls).size(), 2u);
}

// A folder that holds the library imports everything but the library and its journal (which
// the import's own transaction has made by the time the folder is read).
TEST(EditImport, TheLibraryItselfIsNeverImported) {
    TestLibrary lib;
    writeFile(lib.dir.file("book.txt"), "a book");
    EXPECT_EQ(lib.book.importPaths({lib.dir.path(), lib.file}, 1, {}), 1);
    const int32_t folder = lib.book.getIDByPath(fs::path(lib.dir.path()).filename().string());
    EXPECT_EQ(documentsOf(lib.book, folder), std::vector<std::string>{"book.txt=a book"});
    EXPECT_TRUE(documentsOf(lib.book, 1).empty());
}

// Stopped at the second file, or refused by a read-only library: nothing of the import is
// kept and the file is byte for byte what it was.
TEST(EditImport, AStoppedImportLeavesTheFileAsItWas) {
    TestLibrary lib;
    lib.book.insertNRBT(1, "kept", "kept text");
    const fs::path src = fs::path(lib.dir.path()) / "src";
    fs::create_directories(src / "sub");
    for (int i = 0; i < 5; ++i) writeFile((src / "sub" / (std::to_string(i) + ".txt")).string(), "text " + std::to_string(i));
    lib.book.closeDB();
    const std::string before = readFile(lib.file);
    ASSERT_TRUE(lib.book.openDB(lib.file));
    int asked = 0;
    ctreebook::ImportOptions options;
    options.cancelled = [&] { return ++asked > 1; };
    int32_t finished = -1;
    lib.book.events.importFinished = [&](int32_t& n) { finished = n; };
    EXPECT_EQ(lib.book.importPaths({src.string()}, 1, options), -1);
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(lib.book.getIDByPath("src"), 0);
    lib.book.closeDB();
    EXPECT_EQ(readFile(lib.file), before);
}

TEST(EditImport, AFolderAsANewClass) {
    TestLibrary lib;
    const fs::path src = fs::path(lib.dir.path()) / "Poems";
    fs::create_directories(src);
    writeFile((src / "a.txt").string(), "a");
    const int32_t id = lib.book.loadFromFileLX(src.string() + "/", 1);
    EXPECT_EQ(lib.book.BTByID(id), "Poems");
    EXPECT_NE(lib.book.getIDByPath("Poems/a"), 0);
    lib.book.closeDB();
    EXPECT_EQ(lib.book.loadFromFileLX(src.string(), 1), 0);
}

}  // namespace
