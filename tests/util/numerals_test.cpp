/*
 * Tests clsFilePath's static helpers for Chinese numerals: Arabic digits to numerals and back,
 * replacing a numeral run inside text, and telling numeral characters. It also tests its file-name
 * sorting methods. Number input that is too large is reported through the message hook from
 * util/hooks, which the test captures instead of showing. The write-time sort uses a TempDir with
 * files whose times are set explicitly.
 */
#include "util/file_path.h"
#include "util/hooks.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Zero is written ○ and leading zeros are dropped, so 007 gives 七. A gap of zeros inside a number
// becomes one ○. A leading 十 takes no 一 (十五), but 100010 gives 一十万○一十. Digits after the point are
// read one by one after 点, and any non-digit gives an empty result.
TEST(ChineseNumerals, NumbersToNumerals) {
    struct Case {
        std::string number, numeral;
    } cases[] = {
        {"1234", "一千二百三十四"}, {"15", "十五"},      {"105", "一百○五"},        {"3.14", "三点一四"},
        {"20", "二十"},             {"100010", "一十万○一十"}, {"100000000", "一亿"}, {"100001234", "一亿○一千二百三十四"},
        {"0", "○"},                 {"007", "七"},        {"abc", ""},               {"1.x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(clsFilePath::NumToChineseNum(c.number), c.numeral) << c.number;
}

TEST(ChineseNumerals, TooLargeNumbersAreRefusedWithAMessage) {
    std::string shown;
    // The hook captures shown by reference, so it is cleared at the end of the test; otherwise it
    // would go on writing to a local that no longer exists.
    util::setMessageHook([&](const std::string& text, const std::string& title) { shown = title + ":" + text; });
    // Seventeen digits (10^16) are refused with the message, while sixteen nines are still
    // converted and show no message.
    EXPECT_EQ(clsFilePath::NumToChineseNum("10000000000000000"), "");
    EXPECT_EQ(shown, "错误提示:数目太大，无法换算！请输入一亿亿以下的数字！");
    shown.clear();
    EXPECT_EQ(clsFilePath::NumToChineseNum("9999999999999999"), "九千九百九十九万九千九百九十九亿九千九百九十九万九千九百九十九");
    EXPECT_EQ(shown, "");
    util::setMessageHook({});
}

// Both 零 and ○ are read as zero, financial forms such as 贰拾 are accepted, and a run of bare digits
// such as 二○一九 is read by position as 2019. An empty numeral gives "0", and forty 九 overflow 64
// bits and give an empty string.
TEST(ChineseNumerals, NumeralsToNumbers) {
    struct Case {
        std::string numeral, number;
    } cases[] = {
        {"一千二百三十四", "1234"}, {"二十", "20"},      {"一百零五", "105"},  {"贰拾", "20"},
        {"十五", "15"},             {"二十万", "200000"}, {"一亿二千万", "120000000"}, {"二○一九", "2019"},
        {"一十万○一十", "100010"},  {"", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(clsFilePath::ChineseNumToNum2(c.numeral), c.number) << c.numeral;
    std::string nines;
    for (int i = 0; i < 40; ++i) nines += "九";
    EXPECT_EQ(clsFilePath::ChineseNumToNum2(nines), "");  // beyond 64 bits: nothing
}

// The numeral run is replaced by its Arabic value, and the text around it is kept. isChineseNum
// accepts the digit 零 but not the unit 千 alone.
TEST(ChineseNumerals, ReplacingTheNumeralRun) {
    struct Case {
        std::string text, replaced;
    } cases[] = {
        {"第二十章", "第20章"}, {"第十五回 归来", "第15回 归来"}, {"第一百零五页", "第105页"},
        {"no numerals", "no numerals"}, {"一", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(clsFilePath::replaceChineseNUm(c.text), c.replaced) << c.text;
    EXPECT_TRUE(clsFilePath::isChineseNum("零"));
    EXPECT_FALSE(clsFilePath::isChineseNum("千"));
    EXPECT_FALSE(clsFilePath::isChineseNum("a"));
}

// The directory and extension do not take part in the ordering, and padding the titles makes 1, 9
// and 10 come out in numeric order.
TEST(NameSorting, ByPaddedTitle) {
    clsFilePath fp;
    std::vector<std::string> names{R"(c:\p\10.jpg)", R"(c:\p\9.jpg)", R"(c:\p\1.jpg)"};
    fp.sortfnamesByStr(names);
    EXPECT_EQ(names, (std::vector<std::string>{R"(c:\p\1.jpg)", R"(c:\p\9.jpg)", R"(c:\p\10.jpg)"}));

    // Case is ignored and equal keys keep their order; shorter titles carry more padding.
    std::vector<std::string> cased{"/p/ABD.txt", "/p/abc.txt", "/p/b.txt", "/p/Abc.txt"};
    fp.sortfnamesByStr(cased);
    EXPECT_EQ(cased, (std::vector<std::string>{"/p/b.txt", "/p/abc.txt", "/p/Abc.txt", "/p/ABD.txt"}));
}

TEST(NameSorting, ByCharacterCodeAndByNumbers) {
    clsFilePath fp;
    std::vector<std::string> names{"/p/b.txt", "/p/B.txt", "/p/a.txt"};
    // Character code order puts 'B' (0x42) before 'a' (0x61).
    fp.sortfnamesByChnStr(names);
    EXPECT_EQ(names, (std::vector<std::string>{"/p/B.txt", "/p/a.txt", "/p/b.txt"}));

    std::vector<std::string> numbered{"/p/ch 12 end.txt", "/p/v2 ch 3.txt", "/p/none.txt", "/p/x100.txt"};
    // A name with no digits sorts first; the rest come out in the order of the numbers in their
    // names.
    fp.sortfnamesByNum(numbered);
    EXPECT_EQ(numbered, (std::vector<std::string>{"/p/none.txt", "/p/v2 ch 3.txt", "/p/ch 12 end.txt", "/p/x100.txt"}));

    std::vector<std::string> marked{"/p/1x5.jpg", "/p/1x.jpg", "/p/2.jpg"};
    // The marker counts as a 0 digit, so 1x5 reads as 105 and 1x as 10.
    fp.sortfnames3(marked, "x");  // 105, 10, 2
    EXPECT_EQ(marked, (std::vector<std::string>{"/p/2.jpg", "/p/1x.jpg", "/p/1x5.jpg"}));

    std::vector<std::string> notNumbers{"/p/3.jpg", "/p/b.jpg", "/p/1.jpg"};
    // With an empty marker, the expected result is exactly the input order.
    fp.sortfnames3(notNumbers, "");
    EXPECT_EQ(notNumbers, (std::vector<std::string>{"/p/3.jpg", "/p/b.jpg", "/p/1.jpg"}));
}

TEST(NameSorting, ByWriteTime) {
    testing_support::TempDir dir;
    clsFilePath fp;
    std::vector<std::string> names;
    auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 3; ++i) {
        names.push_back(dir.file(std::string("f").append(std::to_string(i))));  // appended: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string
        testing_support::writeFile(names.back(), "");
        // f0 is the newest file and f2 is two hours older; the expected order puts the oldest
        // first.
        std::filesystem::last_write_time(names.back(), now - std::chrono::hours(i));
    }
    fp.sortfnamesByWriteDate(names);
    EXPECT_EQ(names, (std::vector<std::string>{dir.file("f2"), dir.file("f1"), dir.file("f0")}));
}

}  // namespace
