// The settings store over the settings file: per-library sections for titles of any
// character, the history of two programs at once, and keys read by their rules.
#include "browser/browser_settings.h"
#include "window_fixture.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

class SettingsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<browser::SettingsStore> store() const { return browser::makeIniSettingsStore(file); }

    testing_support::TempDir dir;
    std::string file = dir.file("vyne.ini");
};

// Each title keeps a section of its own, whatever it holds; a title the file form can hold
// as it is keeps the section a settings file of before has for it.
TEST_F(SettingsStoreTest, EveryTitleKeepsItsOwnSection) {
    writeFile(file, "[\xCD\xAF\xBB\xB0]\r\nbookPos=7\r\n[50% off]\r\nbookPos=8\r\n");  // [童话], as written before
    EXPECT_EQ(store()->loadLibrary("童话").bookPos, 7);
    EXPECT_EQ(store()->loadLibrary("50% off").bookPos, 8);

    const std::vector<std::string> titles = {
        "童话",  "a]b",      "[x]",     "]",          " lead", "trail ",   "tab\t", "50%5D", "50% off", "a%5Db",
        "jörg",  "Bücher",  "한국어",  "\U0001F600", "乚乕", "line\nend", "x]]y",  "%",     "50%",     "%%41",
    };
    browser::BrowserSettings saved;
    for (size_t i = 0; i < titles.size(); ++i) saved.positions[titles[i]].bookPos = int(i) + 100;
    EXPECT_TRUE(store()->save(saved));
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_EQ(store()->loadLibrary(titles[i]).bookPos, int(i) + 100) << titles[i];
    // The plain titles are written as they are.
    EXPECT_NE(readFile(file).find("[50% off]\r\n"), std::string::npos);
    EXPECT_NE(readFile(file).find("[\xCD\xAF\xBB\xB0]\r\n"), std::string::npos);
}

// Two programs add libraries to the history at once: neither save drops the other's.
TEST_F(SettingsStoreTest, TheHistoriesOfTwoProgramsAreMerged) {
    const std::string a = dir.file("a.mdb"), b = dir.file("b.mdb"), c = dir.file("c.mdb"), gone = dir.file("gone.mdb");
    for (const std::string& name : {a, b, c}) writeFile(name, "x");
    auto first = store(), second = store();
    browser::BrowserSettings one = first->load(), two = second->load();
    one.history = {a, b};
    two.history = {a, c};
    EXPECT_TRUE(first->save(one));
    EXPECT_TRUE(second->save(two));
    EXPECT_EQ(store()->load().history, (std::vector<std::string>{a, c, b}));

    // A library that is gone is not brought back from the file.
    two.history = {a, gone};
    EXPECT_TRUE(second->save(two));
    std::filesystem::remove(b);
    one.history = {a};
    EXPECT_TRUE(first->save(one));
    EXPECT_EQ(store()->load().history, (std::vector<std::string>{a, c}));
}

TEST_F(SettingsStoreTest, ModesAndIconsAreReadByTheirRules) {
    struct Case {
        const char* key;
        const char* stored;  // nullptr: missing
        int want;
    } cases[] = {
        {"ExplainMode", "0", 0},  {"ExplainMode", "1", 1},    {"ExplainMode", "2", 2},     {"ExplainMode", "7", 2},
        {"ExplainMode", "-1", 2}, {"ExplainMode", "x", 0},    {"ExplainMode", nullptr, 0},
        {"currIconType", "1", 1}, {"currIconType", "5", 5},   {"currIconType", "0", 3},    {"currIconType", "x", 3},
        {"currIconSize", "32", 32}, {"currIconSize", "20", 20}, {"currIconSize", "0", 16}, {"currIconSize", "-8", 16},
        {"currIconSize", "99999", 16},
    };
    for (const auto& c : cases) {
        writeFile(file, "");
        if (c.stored) setIniValue(file, "System", c.key, c.stored);
        const browser::BrowserSettings s = store()->load();
        const std::string key = c.key;
        const int got = key == "ExplainMode" ? s.explainMode : key == "currIconType" ? s.currIconType : s.currIconSize;
        EXPECT_EQ(got, c.want) << c.key << "=" << (c.stored ? c.stored : "(missing)");
    }
}

}  // namespace
