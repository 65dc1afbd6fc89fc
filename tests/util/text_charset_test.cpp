// Telling a text's character set and reading it: Big5, GB18030, UTF-8 and UTF-16 with and
// without byte-order marks, and short GBK texts, which must stay GBK.
#include "util/codepage.h"
#include "util/text_charset.h"

#include "support/encoded_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using util::TextCharset;
// A plain alias for encodedText, so table rows can read encoded("GBK", text).
const auto encoded = testing_support::encodedText;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
// a is taken by value, so the copy is extended and returned; this is used to put byte-order marks
// in front of encoded text.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// CRLF lines of simplified prose whose characters all exist in GBK. kTraditional is encoded both
// as GBK and as Big5 below.
const std::string kSimplified =
    "第一章 风起\r\n"
    "清晨的雾气还没有散去，小镇上的人们已经开始了一天的忙碌。卖豆浆的老王早早支起了摊子。\r\n"
    "李明背着书包从巷子里走出来，他今年十二岁，在镇上的小学读六年级。\r\n"
    "“从今天开始，我来教你们语文。”她说，“我希望每个人都能喜欢读书。”\r\n";
const std::string kTraditional =
    "第一章 山中少年\r\n"
    "那年春天，山裡的雪化得特別早。少年背著柴火從後山下來，遠遠看見村口站著一個陌生人。\r\n"
    "他穿著一身青色的長衫，手裡拿著一把舊傘，正望著遠處的河水出神。\r\n"
    "「你是這個村子的人嗎？」陌生人問道。少年點了點頭，心裡卻有些害怕。\r\n";
// Characters code page 936 lacks: GB18030 gives them four bytes.
const std::string kBeyond936 = "表情😀、扩展𠀀字、한글 and ẞ in 中文的句子里。\r\n";

// Each case checks detection and decoding to UTF-8. GB18030 is reported as Ansi, just like GBK,
// and pure ASCII counts as Utf8. Only a little-endian mark gives Utf16Marked; big-endian text is
// Utf16be with or without its mark. The expected text never contains the mark, so decodeText drops
// it.
TEST(TextCharset, DetectsAndReadsEachCharacterSet) {
    const std::string french = "Café crème, naïve résumé: déjà vu à l'hôtel, où l'été est très doux.\r\n";
    struct Case {
        const char* what;
        Bytes bytes;
        TextCharset charset;
        std::string text;
    } cases[] = {
        {"GBK prose", encoded("GBK", kSimplified), TextCharset::Ansi, kSimplified},
        {"GBK of traditional characters", encoded("GBK", kTraditional), TextCharset::Ansi, kTraditional},
        {"GB18030 with four-byte characters", encoded("GB18030", kSimplified + kBeyond936), TextCharset::Ansi,
         kSimplified + kBeyond936},
        {"Big5 prose", encoded("BIG5", kTraditional), TextCharset::Big5, kTraditional},
        {"short Big5", encoded("BIG5", "你好世界，這是測試。"), TextCharset::Big5, "你好世界，這是測試。"},
        {"UTF-8 Chinese", bytesOf(kSimplified), TextCharset::Utf8, kSimplified},
        {"UTF-8 with a mark", Bytes{0xEF, 0xBB, 0xBF} + bytesOf(kTraditional), TextCharset::Utf8, kTraditional},
        {"UTF-8 with two-byte letters", bytesOf(french + french), TextCharset::Utf8, french + french},
        {"UTF-8 beyond code page 936", bytesOf(kBeyond936 + kSimplified), TextCharset::Utf8, kBeyond936 + kSimplified},
        {"ASCII", bytesOf("plain\r\n"), TextCharset::Utf8, "plain\r\n"},
        {"UTF-16 LE with a mark", Bytes{0xFF, 0xFE} + encoded("UTF-16LE", kSimplified), TextCharset::Utf16Marked,
         kSimplified},
        {"UTF-16 LE without a mark", encoded("UTF-16LE", kSimplified + kBeyond936), TextCharset::Utf16le,
         kSimplified + kBeyond936},
        {"UTF-16 BE without a mark", encoded("UTF-16BE", kTraditional), TextCharset::Utf16be, kTraditional},
        {"UTF-16 BE with a mark", Bytes{0xFE, 0xFF} + encoded("UTF-16BE", kTraditional), TextCharset::Utf16be,
         kTraditional},
        {"English UTF-16 LE without a mark", encoded("UTF-16LE", "Hello world\r\n"), TextCharset::Utf16le,
         "Hello world\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::detectTextCharset(c.bytes), c.charset) << c.what;
        EXPECT_EQ(util::decodeText(c.bytes), c.text) << c.what;
    }
}

// Inputs as short as one GBK character, and GBK mixed with ASCII, must still be reported as Ansi
// and read back exactly.
TEST(TextCharset, ShortAndMixedGbkStaysGbk) {
    const char* texts[] = {"书", "中文", "你好", "你好世界", "书名：月亮船", "第一章", "a书", "书\r\n",
                           "README 说明", "价格：100元", "ok，好的。"};
    for (const char* text : texts) {
        const Bytes gbk = encoded("GBK", text);
        EXPECT_EQ(util::detectTextCharset(gbk), TextCharset::Ansi) << text;
        EXPECT_EQ(util::decodeText(gbk), text) << text;
    }
    // Every prefix of a GBK text that ends on a character, and ASCII before GBK beyond the
    // middle of the UTF-8 sample.
    const Bytes prose = encoded("GBK", kSimplified);
    for (size_t n = 1; n <= prose.size(); n += util::ansiCharLength(prose.data() + n - 1, prose.size() - n + 1)) {
        const Bytes head(prose.begin(), prose.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(util::detectTextCharset(head), TextCharset::Ansi) << n;
    }
    // A 600-byte ASCII lead must not tip the result towards UTF-8.
    EXPECT_EQ(util::detectTextCharset(bytesOf(std::string(600, 'a')) + prose), TextCharset::Ansi);
    // Beyond the UTF-8 sample: the sampling says UTF-8, the whole text does not.
    const Bytes lateGbk = bytesOf(std::string(1200, 'a')) + prose;
    // Detection must go past the sampled head and check the whole text, and decodeText must still
    // read the GBK after 1200 ASCII bytes.
    EXPECT_EQ(util::detectTextCharset(lateGbk), TextCharset::Ansi);
    EXPECT_EQ(util::decodeText(lateGbk), std::string(1200, 'a') + kSimplified);
}

// convertTextToAnsi rewrites the buffer in place. UTF-8, unmarked UTF-16LE and marked UTF-16LE all
// become the same GB18030 bytes, with the mark dropped and the characters code page 936 lacks kept
// as four-byte forms. ansiToUtf8 then reads them back without loss.
TEST(TextCharset, ConvertingToAnsiKeepsEveryCharacter) {
    const std::string text = kSimplified + kBeyond936;
    for (const Bytes& source : {bytesOf(text), encoded("UTF-16LE", text), Bytes{0xFF, 0xFE} + encoded("UTF-16LE", text)}) {
        Bytes bytes = source;
        util::convertTextToAnsi(bytes);
        EXPECT_EQ(bytes, encoded("GB18030", text));
        EXPECT_EQ(util::ansiToUtf8(bytes), text);
    }
    Bytes big5 = encoded("BIG5", kTraditional);
    // Big5 input is re-encoded into GBK.
    util::convertTextToAnsi(big5);
    EXPECT_EQ(big5, encoded("GBK", kTraditional));
    // Text already in GBK, or plain ASCII, stays byte for byte the same.
    for (const Bytes& kept : {encoded("GBK", kSimplified), bytesOf("plain ASCII\r\nkept as it is\r\n")}) {
        Bytes same = kept;
        util::convertTextToAnsi(same);
        EXPECT_EQ(same, kept);
    }
}

}  // namespace
