/*
 * Checks the settings-file layer against real files: each test puts raw bytes in a temporary file,
 * then reads or changes values through cInifile handles or the free profile functions, and
 * compares the file's bytes afterwards. Reads go through value(), whose fallback makes a missing
 * key show as "(missing)". Writes go through write(), which reports the handle's Success().
 * ProfileBatch objects hold changes until commit(), and reads made meanwhile see them. Names and
 * values are given as UTF-8, while the file holds code page 936 bytes, or GB18030 four-byte forms
 * for other characters.
 */
#include "settings/ini_file.h"
#include "settings/ini_at.h"
#include "settings/profile_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// A settings file as the Windows program leaves it: code page 936, CR LF, backslash paths,
// the font keys in lower case, a per-library section, a section of another program with a
// comment, and a line end missing at the very end.
const std::string kWindowsFile =
    "[System]\r\n"
    "myDBName=D:\\Books\\\xCD\xAF\xBB\xB0.mdb\r\n"  // D:\Books\童话.mdb
    "wSleep=9\r\n"
    "\r\n"
    "[mainWinTextFont]\r\n"
    "name=\xCB\xCE\xCC\xE5\r\n"  // 宋体
    "size=10.5\r\n"
    "bold=0\r\n"
    "\r\n"
    "[\xCD\xAF\xBB\xB0]\r\n"  // [童话]
    "Left=1500\r\n"
    "bookPos=42\r\n"
    "\r\n"
    "; written by another program\r\n"
    "[Other]\r\n"
    "x = \"quoted value\" \r\n"
    "last=1";

// Every helper addresses the same path in the test's own temporary directory, so a raw writeFile
// and the settings calls that follow it meet in one file.
class ProfileFile : public ::testing::Test {
public:
    // An empty key gives a handle for section-level calls such as loadFont, DeleteSection, and
    // Sections with an empty section.
    cInifile at(const std::string& section, const std::string& key = "") const {
        return testing_support::iniAt(file, section, key);
    }
    std::string value(const std::string& section, const std::string& key) const {
        cInifile ini = at(section, key);
        // Without a fallback, a missing key could not be told apart from an empty value in the
        // expectations.
        ini.Default = "(missing)";
        return ini.Value();
    }
    // The result comes from Success() after setValue, so a refused name or value shows up here as
    // false.
    bool write(const std::string& section, const std::string& key, const std::string& text) const {
        cInifile ini = at(section, key);
        ini.setValue(text);
        return ini.Success();
    }
    testing_support::TempDir dir;
    std::string file = dir.file("vyne.ini");
};

TEST_F(ProfileFile, AWindowsFileReadsIntoItsValues) {
    writeFile(file, kWindowsFile);
    // The lookups use other letter cases than the file, so these checks prove that section and key
    // names match without regard to ASCII case.
    EXPECT_EQ(value("system", "MYDBNAME"), "D:\\Books\\童话.mdb");
    EXPECT_EQ(value("mainWinTextFont", "Name"), "宋体");
    EXPECT_EQ(value("童话", "bookpos"), "42");
    // The stored line has spaces around "=" and the value, plus double quotes; the read returns
    // only the text inside the quotes.
    EXPECT_EQ(value("other", "x"), "quoted value");
    EXPECT_EQ(value("Other", "last"), "1");
    IniFont font;
    // The section is asked for as "MainWinTextFont" while the file spells it "mainWinTextFont",
    // and its keys are lower case, yet loadFont still fills the name and the fractional size.
    at("MainWinTextFont").loadFont(font);
    EXPECT_EQ(font.name, "宋体");
    EXPECT_FLOAT_EQ(font.size, 10.5f);
    // The names come back NUL-separated, in file order and stored spelling. The explicit length is
    // needed because the literal holds NULs: 6 + 1 + 15 + 1 + 6 (two three-byte UTF-8 characters)
    // + 1 + 5 = 35.
    EXPECT_EQ(at("").Sections(), std::string("System\0mainWinTextFont\0童话\0Other", 35));
}

TEST_F(ProfileFile, ChangesLeaveEveryOtherByteAsItWas) {
    writeFile(file, kWindowsFile);
    EXPECT_TRUE(write("SYSTEM", "wsleep", "3"));         // in place, stored spelling kept
    EXPECT_TRUE(write("system", "ddScale", "1.5"));      // new key after the section's last line
    EXPECT_TRUE(write("童话", "Top", "900"));            // Chinese section name
    EXPECT_TRUE(write("Other", "added", "한"));          // no code page 936 character: four bytes
    EXPECT_TRUE(write("History", "DBNum", "0"));         // new section at the end
    // The unterminated "last=1" gains a CR LF before the appended key, and every added line ends
    // in CR LF. All bytes outside the changed and added lines match the input.
    const std::string expected =
        "[System]\r\n"
        "myDBName=D:\\Books\\\xCD\xAF\xBB\xB0.mdb\r\n"
        "wSleep=3\r\n"
        "ddScale=1.5\r\n"
        "\r\n"
        "[mainWinTextFont]\r\n"
        "name=\xCB\xCE\xCC\xE5\r\n"
        "size=10.5\r\n"
        "bold=0\r\n"
        "\r\n"
        "[\xCD\xAF\xBB\xB0]\r\n"
        "Left=1500\r\n"
        "bookPos=42\r\n"
        "Top=900\r\n"
        "\r\n"
        "; written by another program\r\n"
        "[Other]\r\n"
        "x = \"quoted value\" \r\n"
        "last=1\r\n"
        "added=\x83\x36\x84\x33\r\n"
        "[History]\r\n"
        "DBNum=0\r\n";
    EXPECT_EQ(readFile(file), expected);
}

// All cases share one fixture instance, so each case starts by overwriting the file. The third
// case shows that added lines use CR LF even in a file that uses LF only.
TEST_F(ProfileFile, EditsOfKeysAndSections) {
    struct Case {
        const char* what;
        std::string before;
        std::function<void(ProfileFile&)> change;
        std::string after;
    } cases[] = {
        {"a value written again unchanged leaves the file alone", "[a]\nk = v\n",
         [](ProfileFile& t) { t.write("a", "k", "v"); }, "[a]\nk = v\n"},
        {"the first of two sections of a name takes the change", "[a]\nk=1\n[A]\nk=2\n",
         [](ProfileFile& t) { t.write("a", "K", "3"); }, "[a]\nk=3\n[A]\nk=2\n"},
        {"a new key goes before the blank lines and comments ending its section", "[a]\nk=1\n\n; b\n[b]\n",
         [](ProfileFile& t) { t.write("a", "n", "2"); }, "[a]\nk=1\nn=2\r\n\n; b\n[b]\n"},
        {"a new key in an empty last section without a line end", "[a]",
         [](ProfileFile& t) { t.write("a", "n", "2"); }, "[a]\r\nn=2\r\n"},
        {"a new key after a last line that ends in a CR only", "[a]\r\nk=1\r",
         [](ProfileFile& t) {
             // The reads after the append show that the lone CR was completed to CR LF and treated
             // as a line end, so k keeps the value 1.
             t.write("a", "n", "2");
             EXPECT_EQ(t.value("a", "n"), "2");
             EXPECT_EQ(t.value("a", "k"), "1");
         },
         "[a]\r\nk=1\r\nn=2\r\n"},
        {"a new section after a last line that ends in a CR only", "[a]\r\nk=v\r",
         [](ProfileFile& t) { t.write("b", "n", "2"); }, "[a]\r\nk=v\r\n[b]\r\nn=2\r\n"},
        {"a key is deleted with its line end", "[a]\r\nk=1\r\nm=2\r\n",
         [](ProfileFile& t) { t.at("a", "K").DeleteKey(); }, "[a]\r\nm=2\r\n"},
        {"a section is deleted up to the next one", "; top\r\n[a]\r\nk=1\r\n\r\n[b]\r\nm=2\r\n",
         [](ProfileFile& t) { t.at("A").DeleteSection(); }, "; top\r\n[b]\r\nm=2\r\n"},
        {"NUL characters are taken out of a written value", "",
         [](ProfileFile& t) { t.write("a", "k", std::string("x\0y", 3)); }, "[a]\r\nk=xy\r\n"},
        {"names that would break the form are refused", "[a]\r\n",
         [](ProfileFile& t) {
             // Each refused write returns false and leaves "[a]\r\n" untouched. The refusals cover
             // an "=" in a key, a "]" in a section, a key starting with "[", a line break in a
             // value, and an empty section name.
             EXPECT_FALSE(t.write("a", "k=v", "1"));
             EXPECT_FALSE(t.write("a]b", "k", "1"));
             EXPECT_FALSE(t.write("a", "[k", "1"));
             EXPECT_FALSE(t.write("a", "k", "line\r\nbreak"));
             EXPECT_FALSE(t.write("", "k", "1"));
         },
         "[a]\r\n"},
    };
    for (const auto& c : cases) {
        writeFile(file, c.before);
        c.change(*this);
        // c.what labels a failure with its case, because the loop reports every mismatch under the
        // same test.
        EXPECT_EQ(readFile(file), c.after) << c.what;
    }
}

// Every character keeps its bytes: code page 936's own (even a second byte that is "]" or "["),
// and GB18030's four-byte form for the others, whose bytes are never folded or split.
TEST_F(ProfileFile, NamesAndValuesKeepEveryCharacter) {
    struct Case {
        const char* what;
        std::string section, key, value;
        std::string stored;  // the section's lines as the file holds them
    } cases[] = {
        {"a path with letters code page 936 lacks", "Bücher", "myDBName", "/home/jörg/Bücher",
         "[B\xA8\xB9" "cher]\r\nmyDBName=/home/j\x81\x30\x8B\x32rg/B\xA8\xB9" "cher\r\n"},
        {"second bytes that are brackets", "\u4e5a\u4e55", "\u4e5a", "\u4e55",
         "[\x81]\x81[]\r\n\x81]=\x81[\r\n"},
        {"a four-byte character before letters", "\U0001F600Ab", "\U0001F600K", "v",
         "[\x94\x39\xFC\x36" "Ab]\r\n\x94\x39\xFC\x36" "K=v\r\n"},
    };
    // Each case begins with an empty file. It checks the stored bytes, the value read back, and
    // that profileSections gives the name back in the same UTF-8 spelling it was written with.
    for (const auto& c : cases) {
        writeFile(file, "");
        EXPECT_TRUE(write(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(readFile(file), c.stored) << c.what;
        EXPECT_EQ(value(c.section, c.key), c.value) << c.what;
        EXPECT_EQ(settings::profileSections(file), std::vector<std::string>{c.section}) << c.what;
    }
    // ASCII letters after a four-byte character still match without regard to case; a name
    // that differs in a character code page 936 lacks is another name.
    writeFile(file, "");
    // The read uses a different case for the two ASCII letters after the four-byte character, and
    // for the key.
    write("\U0001F600Ab", "k", "1");
    EXPECT_EQ(value("\U0001F600aB", "K"), "1");
    // These two names differ only in one character, and each keeps its own section and value. So
    // those characters are stored distinctly, not folded into a shared replacement.
    write("j\u00f6rg", "k", "2");
    write("j\u00e4rg", "k", "3");
    EXPECT_EQ(value("j\u00f6rg", "k"), "2");
    EXPECT_EQ(value("j\u00e4rg", "k"), "3");
}

// A change a batch refuses (a name the file cannot hold) makes the batch report failure; the
// changes it took are written all the same.
TEST_F(ProfileFile, ABatchReportsARefusedChangeAndWritesTheRest) {
    writeFile(file, "[a]\r\n");
    settings::ProfileBatch batch(file);
    EXPECT_TRUE(write("a", "k", "1"));
    EXPECT_FALSE(write("a]b", "k", "2"));
    // commit() returns false because of the earlier refused write. The accepted k=1 is still on
    // disk afterwards.
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(readFile(file), "[a]\r\nk=1\r\n");
}

TEST_F(ProfileFile, BadFilesReadAsMissingKeysAndKeepTheirBytesWhenWritten) {
    std::string garbage;
    // 131 is odd, so i * 131 + 7 modulo 256 passes through all 256 byte values in every run of 256
    // steps (i = 0 gives 7, i = 1 gives 138). The 4096 bytes therefore hold every byte value 16
    // times, NUL, brackets, "=", CR and LF included.
    for (int i = 0; i < 4096; ++i) garbage += char((i * 131 + 7) % 256);
    std::string big;
    // 10 MiB / 16 gives 655360 lines. Section names repeat every 97 lines, so "s5" first appears
    // at i = 5 and already holds key=v there.
    for (int i = 0; i < 10 * 1024 * 1024 / 16; ++i) big += "[s" + std::to_string(i % 97) + "]\nkey=v\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::string section, key, want;
    } cases[] = {
        {"binary garbage", garbage, "System", "wSleep", "(missing)"},
        {"NUL bytes end a value", std::string("[System]\r\nwSleep=4\0\x39\r\n", 19), "System", "wSleep", "4"},
        {"keys without =", "[System]\r\nwSleep\r\n=5\r\nwSleep 6\r\n", "System", "wSleep", "(missing)"},
        {"repeated sections: the first one", "[System]\r\na=1\r\n[System]\r\nwSleep=7\r\n", "System", "wSleep",
         "(missing)"},
        {"no final line end", "[System]\r\nwSleep=8", "System", "wSleep", "8"},
        {"a 10 MB file", big, "s5", "key", "v"},
    };
    for (const auto& c : cases) {
        writeFile(file, c.bytes);
        EXPECT_EQ(value(c.section, c.key), c.want) << c.what;
        EXPECT_TRUE(write("Added", "k", "1")) << c.what;
        const std::string after = readFile(file);
        // The original bytes must remain an unchanged prefix, so the added section can only have
        // been appended after them.
        EXPECT_EQ(after.substr(0, c.bytes.size()), c.bytes) << c.what;
        EXPECT_EQ(value("Added", "k"), "1") << c.what;
    }
}

// Lists name only what a read can find: a name with a byte that is no code page 936 character
// would come out with "?" in its place.
TEST_F(ProfileFile, ListedNamesAreNamesAReadFinds) {
    writeFile(file, "[\xff]\r\nk=1\r\n[\xd6\xd0]\r\n\x9a=2\r\n\xce\xc4=3\r\nplain=4\r\n");
    const std::vector<std::string> sections = settings::profileSections(file);
    EXPECT_EQ(sections, std::vector<std::string>{"\u4e2d"});
    EXPECT_EQ(settings::profileKeys(file, "\u4e2d"), (std::vector<std::string>{"\u6587", "plain"}));
    for (const std::string& section : sections)
        for (const std::string& key : settings::profileKeys(file, section))
            EXPECT_TRUE(settings::profileRead(file, section, key).has_value()) << key;
}

TEST_F(ProfileFile, AFileThatCannotBeReadIsNeverTakenForAnEmptyOne) {
    // A folder where the file should be, and a file too large to be a settings file.
    std::filesystem::create_directory(file);
    EXPECT_EQ(value("a", "k"), "(missing)");
    // The write fails and the folder is still there afterwards: a path that cannot be read is not
    // treated as an empty file and replaced.
    EXPECT_FALSE(write("a", "k", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(file));

    const std::string huge = dir.file("huge.ini");
    writeFile(huge, "[a]\r\nk=1\r\n");
    // truncate extends the small file with zero bytes to one byte past the limit, so only its size
    // makes it unacceptable.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(settings::kMaxProfileBytes + 1)), 0);
    EXPECT_FALSE(settings::profileRead(huge, "a", "k"));
    EXPECT_FALSE(settings::profileWrite(huge, "a", "k", std::string("2")));
    // The unchanged size shows that the refused write did not rewrite or shorten the file.
    EXPECT_EQ(std::filesystem::file_size(huge), settings::kMaxProfileBytes + 1);
}

TEST_F(ProfileFile, AReadOnlyFileOrAFolderWithoutRoomIsNotChanged) {
    writeFile(file, "[a]\r\nk=1\r\n");
    ::chmod(file.c_str(), 0444);
    EXPECT_FALSE(write("a", "k", "2"));
    EXPECT_EQ(value("a", "k"), "1");
    // With the file read-only, the batch's commit fails as well, and the bytes on disk stay the
    // original ones.
    settings::ProfileBatch batch(file);
    write("a", "k", "3");
    EXPECT_FALSE(batch.commit());
    EXPECT_EQ(readFile(file), "[a]\r\nk=1\r\n");
    // Nothing can be made in /proc, the lock file included.
    EXPECT_FALSE(settings::profileWrite("/proc/vyne-test.ini", "a", "k", std::string("1")));
}

TEST_F(ProfileFile, ABatchWritesOnceAndReadsItsOwnChanges) {
    writeFile(file, "; kept\r\n[a]\r\nk=1\r\n");
    {
        settings::ProfileBatch batch(file);
        EXPECT_TRUE(write("a", "k", "2"));
        {
            // The inner batch on the same file closes without a commit. The checks that follow
            // show its change visible to reads, yet not on disk until the outer commit.
            settings::ProfileBatch inner(file);
            EXPECT_TRUE(write("b", "m", "3"));
        }
        EXPECT_EQ(value("A", "K"), "2");
        EXPECT_EQ(value("b", "m"), "3");
        EXPECT_EQ(readFile(file), "; kept\r\n[a]\r\nk=1\r\n");  // nothing written yet
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(readFile(file), "; kept\r\n[a]\r\nk=2\r\n[b]\r\nm=3\r\n");
    // The replacement leaves no temporary file behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        files += entry.path().extension() != ".lock";
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileFile, TwoProgramsWritingAtOnceKeepEachOthersKeys) {
    writeFile(file, "[shared]\r\n");
    constexpr int kKeys = 30;
    std::vector<pid_t> children;
    for (int program = 0; program < 2; ++program) {
        // Each child makes 30 separate profileWrite calls, so the two processes interleave their
        // read-modify-write cycles on the same file.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kKeys; ++i)
                ok = settings::profileWrite(file, "shared", "p" + std::to_string(program) + "k" + std::to_string(i),
                                            std::to_string(i)) && ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 60 keys must be present with their values; a write that replaced the file from a stale
    // read would have dropped keys written by the other process.
    for (int program = 0; program < 2; ++program)
        for (int i = 0; i < kKeys; ++i)
            // appended: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string
            EXPECT_EQ(value("shared", std::string("p").append(std::to_string(program)).append("k").append(std::to_string(i))),
                      std::to_string(i));
}

TEST_F(ProfileFile, AFileChangedByAnotherProgramIsReadAgain) {
    writeFile(file, "[a]\r\nk=1\r\n");
    EXPECT_EQ(value("a", "k"), "1");
    // The byte count stays the same, so the second read must notice the change by something other
    // than the file size.
    writeFile(file, "[a]\r\nk=2\r\n");  // same size, written in place
    EXPECT_EQ(value("a", "k"), "2");
}

TEST_F(ProfileFile, NumberedKeysAreReadAsTheyAreNotAsTheCountClaims) {
    writeFile(file,
              "[BookLibHistory]\r\nDBNum=2000000000\r\nDBFIleName3=c\r\ndbfilename1=a\r\nDBFIleName01=x\r\n"
              "DBFIleName1=second a\r\nDBFIleNameX=y\r\n");
    cInifile ini = at("BookLibHistory");
    // The result is ordered by number (1 before 3), although the file lists 3 first. "01" and "X"
    // are not taken as numbers, and for the duplicate 1 the first line's value, "a", wins. The
    // count stored under DBNum plays no part.
    const auto values = ini.numberedValues("DBFIleName", "", 2000000000);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], (std::pair<int32_t, std::string>{1, "a"}));
    EXPECT_EQ(values[1], (std::pair<int32_t, std::string>{3, "c"}));
    // With an upper bound of 2, only number 1 qualifies; 3 lies beyond the limit.
    EXPECT_TRUE(ini.numberedValues("DBFIleName", "", 2).size() == 1);
}

}  // namespace
