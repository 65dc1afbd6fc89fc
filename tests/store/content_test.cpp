// The stored form of document content, byte for byte, and reading damaged rows quietly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "recorders.h"
#include "store/content_stream.h"
#include "util/codepage.h"
#include "util/crc32.h"

namespace {

using store::ctreebook;
using store_test::bytesOf;
using store_test::TestLibrary;
using engine::Bytes;

// A fixed mt19937 seed makes the bytes the same on every run, giving reproducible content that
// compresses poorly.
Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(gen());
    return b;
}

// Repeating a seven-letter pattern gives content that compresses well.
Bytes textBytes(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>('a' + i % 7);
    return b;
}

struct StorageCase {
    const char* name;
    Bytes content;
    // The expected compression flag of the stored row.
    bool zed;
};

class Storage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(Storage, ScramblesChecksumsAndCompressesFrom256Bytes) {
    const StorageCase& c = GetParam();
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "bin", c.content);
    const int32_t n = static_cast<int32_t>(c.content.size());
    // The key depends on the length: n = 5 gives 5 % 199 + 24 = 29, and n = 300 gives 101 + 24 =
    // 125. Only bytes 1 to min(n - 1, 20) are XORed, so byte 0 is never changed and a one-byte row
    // is not scrambled at all.
    const uint8_t key = static_cast<uint8_t>(n % 199 + 24);
    Bytes scrambled = c.content;
    for (int32_t i = 1; i <= std::min(n - 1, 20); ++i) scrambled[static_cast<size_t>(i)] ^= key;

    EXPECT_EQ(lib.book.zedByID(2), c.zed);
    EXPECT_EQ(lib.book.sizeByidNR(2), n);
    // The checksum is taken over the scrambled bytes, not over the caller's content.
    EXPECT_EQ(lib.book.crcByid(2), Modcrc32::getCRC32(scrambled));
    Bytes stored = lib.stored(2);
    if (c.zed) {
        Bytes inflated = stored;
        ZlibCompressor z;
        // The stream is inflated with the expected plain length n; a result of 0 means success,
        // after which the bytes must equal the scrambled form.
        ASSERT_EQ(z.DecompressData(inflated, n), 0);
        EXPECT_EQ(inflated, scrambled);
    } else {
        EXPECT_EQ(stored, scrambled);
    }
    Bytes back;
    EXPECT_EQ(lib.book.getNR(2, back), n);
    EXPECT_EQ(back, c.content);
}

// The 255 and 256 cases mark the threshold: from 256 bytes rows are compressed, even the random
// 300 bytes that do not shrink.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Storage,
    ::testing::Values(StorageCase{"FiveBytes", bytesOf("abcde"), false},
                      StorageCase{"Bytes255", textBytes(255), false},
                      StorageCase{"Bytes256", textBytes(256), true},
                      StorageCase{"Incompressible300", randomBytes(300, 12), true},
                      StorageCase{"OneByte", bytesOf("q"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Storage, FiveBytesAreXoredWith29FromPositionOne) {
    Bytes b = bytesOf("abcde");
    ctreebook::encodeNr(b, 5);
    EXPECT_EQ(b, (Bytes{'a', 'b' ^ 29, 'c' ^ 29, 'd' ^ 29, 'e' ^ 29}));
    ctreebook::decodeNr(b, 5);
    EXPECT_EQ(b, bytesOf("abcde"));
    Bytes empty;
    // A zero length on an empty buffer must not touch any byte.
    ctreebook::encodeNr(empty, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(Storage, Incompressible300BytesAreStoredAsALongerStream) {
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "bin", randomBytes(300, 12));
    EXPECT_GT(lib.stored(2).size(), 300u);
}

TEST(Storage, WhatIsWrittenReadsBackForEveryLengthUpTo1000) {
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "bin", bytesOf("seed"));
    lib.book.myDB()->beginTrans();
    for (size_t n = 1; n <= 1000; ++n) {
        const Bytes content = n % 2 ? randomBytes(n, static_cast<unsigned>(n)) : textBytes(n);
        // The content is kept apart from the buffer handed to putNR, so the comparison uses the
        // original bytes whatever putNR does to its argument. Odd lengths are random and even
        // lengths patterned, crossing the 256-byte threshold along the way.
        Bytes written = content;
        ASSERT_TRUE(lib.book.putNR(2, written)) << n;
        Bytes back;
        ASSERT_EQ(lib.book.getNR(2, back), static_cast<int32_t>(n));
        ASSERT_EQ(back, content) << n;
    }
    lib.book.myDB()->commitTrans();
}

TEST(Storage, CompressionFlagAppliesToRewrites) {
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "txt", bytesOf("seed"));
    // With compression switched off, 5000 highly compressible bytes are still stored plain,
    // exactly 5000 bytes long.
    lib.book.setZed(false);
    Bytes content = textBytes(5000);
    ASSERT_TRUE(lib.book.putNR(2, content));
    EXPECT_FALSE(lib.book.zedByID(2));
    EXPECT_EQ(lib.stored(2).size(), 5000u);
    Bytes back;
    EXPECT_EQ(lib.book.getNR(2, back), 5000);
    EXPECT_EQ(back, textBytes(5000));
}

TEST(Storage, WritesNeedAnExistingRowAndAtLeastOneByte) {
    TestLibrary lib;
    Bytes b = bytesOf("abc");
    EXPECT_FALSE(lib.book.updateTxtNR(2, b, 3));  // no content row
    lib.addRow(2, 1, "doc", false, "txt", bytesOf("old"));
    Bytes none;
    EXPECT_FALSE(lib.book.putNR(2, none));
    // A length of 4 asks for more than the three bytes in the array and is refused, as is any
    // write once the database is closed.
    EXPECT_FALSE(lib.book.updateTxtNR(2, b, 4));  // more than the array holds
    lib.book.closeDB();
    EXPECT_FALSE(lib.book.updateTxtNR(2, b, 3));
}

struct DamageCase {
    const char* name;
    engine::Value zed;
    engine::Value size;
    // Together with a Null engine::Value for zed or size, this lets a case make any column of the
    // row Null.
    std::optional<Bytes> stored;  // nullopt: Null
};

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, RowsReadAsNothingWithoutCrashOrLargeAllocation) {
    const DamageCase& c = GetParam();
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "txt", bytesOf("placeholder"));
    lib.setStored(2, c.zed, c.size, c.stored ? &*c.stored : nullptr);
    Bytes bytes = bytesOf("untouched");
    // A damaged row reads as length 0 and leaves the caller's buffer exactly as it was.
    EXPECT_EQ(lib.book.getNR(2, bytes), 0);
    EXPECT_EQ(bytes, bytesOf("untouched"));
    EXPECT_EQ(lib.book.getTextNR(2), "");
    std::string gs;
    bool readed = true;
    engine::Date dt;
    int32_t pid = 0, crc = 0;
    EXPECT_EQ(lib.book.getNRfull(2, bytes, gs, readed, dt, pid, crc), 0);
    // The parent id still comes from the main row, even though the content is unreadable.
    EXPECT_EQ(pid, 1);
}

// Compresses a copy, so the damage cases can pair a genuine stream with a size claim that does not
// match it.
Bytes zlibOf(const Bytes& b) {
    Bytes z = b;
    ZlibCompressor c;
    c.CompressData(z);
    return z;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Damaged,
    ::testing::Values(
        DamageCase{"StreamDoesNotInflate", engine::Value(true), engine::Value(int32_t{400}), randomBytes(300, 3)},
        DamageCase{"NegativeSize", engine::Value(false), engine::Value(int32_t{-5}), bytesOf("abc")},
        DamageCase{"HugeClaimedSize", engine::Value(true), engine::Value(int32_t{2000000000}), zlibOf(textBytes(1000))},
        DamageCase{"SizeBeyondPlainBytes", engine::Value(false), engine::Value(int32_t{100}), bytesOf("short")},
        DamageCase{"InflatesToOtherSize", engine::Value(true), engine::Value(int32_t{900}), zlibOf(textBytes(1000))},
        DamageCase{"NullContent", engine::Value(false), engine::Value(int32_t{5}), std::nullopt},
        DamageCase{"NullSize", engine::Value(false), engine::Value(), bytesOf("abc")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Content, ReadAPieceAtATimeItIsWhatIsReadWholeAndDamageIsNeverWhole) {
    std::mt19937 gen(7);
    Bytes content(300'000);
    for (auto& b : content) b = static_cast<uint8_t>('a' + gen() % 26);
    TestLibrary lib;
    lib.addRow(2, 1, "doc", false, "txt", content);
    // The 300000 random letters compress, and this stored form is the base that each case damages.
    const Bytes intact = lib.stored(2);
    ASSERT_TRUE(lib.book.zedByID(2));
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        bool whole;
    };
    const Case cases[] = {
        {"intact", [](Bytes&) {}, true},
        {"a byte changed near the end", [](Bytes& b) { b[b.size() - 40] ^= 0x5A; }, false},
        {"its checksum changed", [](Bytes& b) { b.back() ^= 1; }, false},
        {"cut short", [](Bytes& b) { b.resize(b.size() - 10); }, false},
    };
    const auto n = static_cast<int32_t>(content.size());
    for (const Case& c : cases) {
        Bytes stored = intact;
        c.damage(stored);
        lib.setStored(2, engine::Value(true), engine::Value(n), &stored);
        std::string gs;
        const auto stream = lib.book.openNR(2, gs);
        ASSERT_TRUE(stream) << c.name;
        EXPECT_EQ(gs, "txt");
        Bytes pieces;
        // The stream is read in pieces of at most 4097 bytes. The loop stops once the stream is
        // either whole or damaged, and none of the damaged forms may ever report whole.
        while (!stream->whole() && !stream->damaged()) {
            const Bytes& piece = stream->next(4097);
            ASSERT_LE(piece.size(), 4097u);
            pieces.insert(pieces.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(stream->whole(), c.whole) << c.name;
        if (c.whole) EXPECT_EQ(pieces, content) << c.name;
        Bytes whole;
        // A whole read of the same damaged row must also fail (length 0) rather than return
        // partial content.
        EXPECT_EQ(lib.book.getNR(2, whole), c.whole ? n : 0) << c.name;
    }
}

TEST(Content, NullFormatAndMissingRows) {
    TestLibrary lib;
    lib.addDoc(2, 1, "doc", "text");
    engine::Recordset& nr = *lib.book.nrRS();
    nr.seek("=", engine::Value(int32_t{2}));
    nr.edit();
    // Only the format column becomes Null. The format then reads as empty and the text read gives
    // nothing, but the raw content, the four bytes of "text", is still returned.
    nr.setField("gs", engine::Value());
    nr.update();
    EXPECT_EQ(lib.book.gsByid(2), "");
    EXPECT_EQ(lib.book.getTextNR(2), "");
    Bytes b;
    EXPECT_EQ(lib.book.getNR(2, b), 4);  // the content itself is still readable

    lib.addClass(3, 1, "class");
    std::string gs = "kept";
    bool readed = true;
    engine::Date dt;
    int32_t pid = 0, crc = 0;
    // A class row has no content row. getNRfull returns -1, clears readed and leaves gs as it was,
    // yet still fills in pid from the main row.
    EXPECT_EQ(lib.book.getNRfull(3, b, gs, readed, dt, pid, crc), -1);
    EXPECT_EQ(pid, 1);  // the main row is read even without content
    EXPECT_FALSE(readed);
    EXPECT_EQ(gs, "kept");
    EXPECT_EQ(lib.book.getNR(3, b), 0);
}

TEST(Content, FullReadAndTextForms) {
    TestLibrary lib;
    const Bytes gbk = util::utf8ToAnsi("中文的书");
    lib.addRow(2, 1, "doc", false, "TXT", gbk, true);
    lib.addRow(3, 1, "page", false, "htm", bytesOf("<html><body>x</body></html>"));
    Bytes b;
    std::string gs;
    bool readed = false;
    engine::Date dt;
    int32_t pid = 0, crc = 0;
    // The format stored as "TXT" comes back lower case. The CRC returned matches crcByid for the
    // same row.
    EXPECT_EQ(lib.book.getNRfull(2, b, gs, readed, dt, pid, crc), static_cast<int32_t>(gbk.size()));
    EXPECT_EQ(b, gbk);
    EXPECT_EQ(gs, "txt");
    EXPECT_TRUE(readed);
    EXPECT_EQ(pid, 1);
    EXPECT_EQ(crc, lib.book.crcByid(2));
    // getTextNR converts the stored code page bytes to UTF-8. It gives nothing for an htm row,
    // just as getHtmNR gives nothing for a txt row.
    EXPECT_EQ(lib.book.getTextNR(2), "中文的书");
    EXPECT_EQ(lib.book.getTextNR(3), "");
    EXPECT_EQ(lib.book.getHtmNR(2), "");
}

TEST(Content, StringAndStreamForms) {
    ctreebook book;
    Bytes z;
    int32_t crc = 7;
    // Empty text gives length 0, a one-byte buffer and CRC 0, which overwrites the 7 placed there
    // beforehand.
    EXPECT_EQ(book.zipStr2bin("", z, crc), 0);
    EXPECT_EQ(z.size(), 1u);
    EXPECT_EQ(crc, 0);
    const std::string text = "书" + std::string(400, 'a');
    const int32_t n = book.zipStr2bin(text, z, crc);
    // The returned length and the CRC both refer to the code page bytes, not to the longer UTF-8
    // input.
    EXPECT_EQ(n, static_cast<int32_t>(util::utf8ToAnsi(text).size()));
    EXPECT_EQ(crc, Modcrc32::getCRC32(util::utf8ToAnsi(text)));
    EXPECT_EQ(book.unZip2Text(z, n), text);
    EXPECT_EQ(book.unZip2Text(bytesOf("not a stream"), 10), "");

    Bytes small = textBytes(255);
    // Below 256 bytes, zipBin2bin declines and leaves the buffer as it was. A buffer that is no
    // stream makes unZip2bin return 0 and stay unchanged.
    EXPECT_FALSE(book.zipBin2bin(small));
    EXPECT_EQ(small, textBytes(255));
    Bytes big = textBytes(256);
    EXPECT_TRUE(book.zipBin2bin(big));
    EXPECT_EQ(book.unZip2bin(big, 256), 256);
    EXPECT_EQ(big, textBytes(256));
    Bytes junk = bytesOf("junk!");
    EXPECT_EQ(book.unZip2bin(junk, 50), 0);
    EXPECT_EQ(junk, bytesOf("junk!"));
}

TEST(TextRepair, ConvertsUtf8AndUtf16ContentToTheCodePage) {
    TestLibrary lib;
    const std::string text = "中文的书，第一章。Chapter one of a book in a library.";
    lib.addDoc(2, 1, "utf8", text);
    // FF FE is the UTF-16 little-endian byte order mark, and each ASCII letter followed by a zero
    // byte is its UTF-16LE form.
    Bytes utf16{0xFF, 0xFE};
    for (unsigned char c : std::string("Plain letters in a UTF-16 file")) {
        utf16.push_back(c);
        utf16.push_back(0);
    }
    lib.addRow(3, 1, "utf16", false, "txt", utf16);
    const Bytes gbk = util::utf8ToAnsi(text);
    lib.addRow(4, 1, "gbk", false, "txt", gbk);

    EXPECT_TRUE(lib.book.uncode2ansi(2));
    EXPECT_EQ(lib.book.getTextNR(2), text);
    Bytes b;
    EXPECT_EQ(lib.book.getNR(2, b), static_cast<int32_t>(gbk.size()));
    EXPECT_TRUE(lib.book.uncode2ansi(3));
    EXPECT_EQ(lib.book.getTextNR(3), "Plain letters in a UTF-16 file");
    // Content already in the code page is not converted and returns false, as does a row id that
    // does not exist.
    EXPECT_FALSE(lib.book.uncode2ansi(4));
    EXPECT_EQ(lib.book.getTextNR(4), text);
    EXPECT_FALSE(lib.book.uncode2ansi(99));
}

}  // namespace

namespace {

TEST(TextRepair, HtmlBecomesPlainText) {
    TestLibrary lib;
    // Points VYNE_HOME at the library's temporary directory for this test; the variable is removed
    // at the end so that later tests do not see it.
    setenv("VYNE_HOME", lib.dir.path().c_str(), 1);
    lib.addRow(2, 1, "page", false, "HTML",
               bytesOf("<html><body><p>Hello <b>world</b></p><script>hidden()</script></body></html>"));
    lib.addDoc(3, 1, "text", "<p>not html</p>");
    EXPECT_NE(lib.book.getHtmNR(2).find("Hello world"), std::string::npos);
    // The HTML text keeps the words split by the bold tag as "Hello world" and drops the script's
    // contents.
    EXPECT_EQ(lib.book.getHtmNR(2).find("hidden"), std::string::npos);
    EXPECT_EQ(lib.book.getHtmNR(3), "");
    // After the conversion, the row's format is "txt", and the plain text read gives the extracted
    // words. A row stored as text yields no HTML form and cannot be converted.
    EXPECT_TRUE(lib.book.HtmToTxt(2));
    EXPECT_EQ(lib.book.gsByid(2), "txt");
    EXPECT_NE(lib.book.getTextNR(2).find("Hello world"), std::string::npos);
    EXPECT_FALSE(lib.book.HtmToTxt(3));
    unsetenv("VYNE_HOME");
}

}  // namespace
