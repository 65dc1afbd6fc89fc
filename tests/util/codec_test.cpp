/*
 * Tests ZlibCompressor (byte and string compression, its size counters and its output bound) and
 * the code page 936 / GB18030 conversion helpers from util/codepage. The program's global operator
 * new and delete are replaced with malloc-backed versions that record the largest single request
 * in gLargestAllocation, so one test can check that a forged decompressed size is never allocated.
 * Each case builds its own ZlibCompressor, and zlib's own compress and uncompress serve as the
 * reference the class is checked against.
 */
#include "util/codepage.h"
#include "util/zlib_compressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

// The largest single allocation made through operator new, so that a test can show that a
// forged size claim is not allocated. Every form is replaced so that all pairs match.
static std::atomic<size_t> gLargestAllocation{0};

// The compare-exchange loop raises the recorded maximum only when size is larger; a failed
// compare_exchange_weak reloads seen, so the loop also ends when another thread has already stored
// a larger value. A zero-byte request is given one byte, because malloc(0) may return null and
// operator new would then throw.
static void* trackedAllocation(size_t size) noexcept {
    size_t seen = gLargestAllocation.load();
    while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
    }
    return std::malloc(size ? size : 1);
}

// operator delete frees what this malloc-backed operator new returned.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    // The throwing form turns a null from malloc into std::bad_alloc, while the nothrow forms
    // below pass the null on.
    if (void* p = trackedAllocation(size)) return p;
    throw std::bad_alloc();
}
// Array, sized and nothrow forms all go through the same malloc and free, so any pairing of a new
// form with a delete form frees memory the same way.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return trackedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return trackedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// compressBound gives zlib's worst-case size; compress then lowers len to the bytes actually
// written, and the buffer is shrunk to that length. The return code is not checked.
Bytes rawCompress(const Bytes& in) {
    uLongf len = compressBound(in.size());
    Bytes out(len);
    compress(out.data(), &len, in.data(), in.size());
    out.resize(len);
    return out;
}

// 200 short CRLF lines that repeat almost exactly, so the text compresses well and runs to several
// kilobytes.
Bytes sampleText() {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "Line " + std::to_string(i) + " of a sample document.\r\n";
    return textBytes(s);
}

// Empty and one-byte inputs come back unchanged with Z_OK in both directions, and both counters
// stay zero.
TEST(ZlibCompressor, InputsBelowTwoBytesStayAsTheyAre) {
    for (const Bytes& input : {Bytes{}, Bytes{0x41}}) {
        ZlibCompressor z;
        Bytes data = input;
        EXPECT_EQ(z.CompressData(data), Z_OK);
        EXPECT_EQ(data, input);
        EXPECT_EQ(z.CompressedSize(), 0);
        EXPECT_EQ(z.OriginalSize(), 0);
        EXPECT_EQ(z.DecompressData(data, 10), Z_OK);
        EXPECT_EQ(data, input);
    }
}

// The expected bounds fit n + 12 + n/100 rounded half to even: 100 gives 100+12+1 = 113, 50 gives
// 50+12+0 = 62 (0.5 rounds down to 0), and 150 gives 150+12+2 = 164 (1.5 rounds up to 2).
TEST(ZlibCompressor, OutputBufferBoundRoundsHalfToEven) {
    struct Case {
        int64_t n, bound;
    } cases[] = {{100, 113}, {50, 62}, {150, 164}, {0, 12}, {1000, 1022}};
    for (const auto& c : cases) EXPECT_EQ(ZlibCompressor::compressBound(c.n), c.bound) << c.n;
}

// The output must be a plain zlib stream that zlib's uncompress reads, and DecompressData must
// read a stream made by zlib's compress. After compressing, OriginalSize is the input length and
// CompressedSize the packed length.
TEST(ZlibCompressor, WritesAPlainZlibStreamAndReadsAnyOne) {
    Bytes original = sampleText();
    ZlibCompressor z;
    Bytes packed = original;
    ASSERT_EQ(z.CompressData(packed), Z_OK);
    EXPECT_EQ(z.OriginalSize(), static_cast<int32_t>(original.size()));
    EXPECT_EQ(z.CompressedSize(), static_cast<int32_t>(packed.size()));

    Bytes viaZlib(original.size());
    uLongf len = viaZlib.size();
    ASSERT_EQ(uncompress(viaZlib.data(), &len, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(viaZlib, original);

    Bytes fromZlib = rawCompress(original);
    ASSERT_EQ(z.DecompressData(fromZlib, static_cast<int32_t>(original.size())), Z_OK);
    EXPECT_EQ(fromZlib, original);
    EXPECT_EQ(z.OriginalSize(), static_cast<int32_t>(original.size()));
}

// The expected size decides the outcome exactly as zlib's uncompress with a buffer of
// expected + 1 bytes; failures leave the input and zero the counters.
TEST(ZlibCompressor, DecompressResultsFollowTheExpectedSize) {
    Bytes original = sampleText();
    const int32_t n = static_cast<int32_t>(original.size());
    Bytes packed = rawCompress(original);
    // The first half of a valid stream, so the input ends before the stream does.
    Bytes truncated(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    struct Case {
        const char* what;
        Bytes input;
        int32_t expected;
        int32_t code;
    } cases[] = {
        {"exact size", packed, n, Z_OK},
        {"one byte short", packed, n - 1, Z_OK},
        {"two bytes short", packed, n - 2, Z_BUF_ERROR},
        {"larger claim", packed, n * 3, Z_OK},
        {"not a zlib stream", textBytes("this is not compressed at all"), 100, Z_DATA_ERROR},
        {"truncated stream", truncated, n, Z_DATA_ERROR},
    };
    for (const auto& c : cases) {
        ZlibCompressor z;
        Bytes data = c.input;
        Bytes reference(static_cast<size_t>(c.expected) + 1);
        uLongf len = reference.size();
        // Asserting zlib's own code first pins every row of the table to real zlib behaviour, so a
        // zlib that answers differently stops the case before the class is blamed. With n - 1 the
        // buffer is still n bytes and holds the whole text; with n - 2 it is one byte too small.
        ASSERT_EQ(uncompress(reference.data(), &len, c.input.data(), c.input.size()), c.code) << c.what;
        EXPECT_EQ(z.DecompressData(data, c.expected), c.code) << c.what;
        if (c.code == Z_OK) {
            EXPECT_EQ(data, original) << c.what;
        } else {
            EXPECT_EQ(data, c.input) << c.what;
            EXPECT_EQ(z.OriginalSize(), 0) << c.what;
            EXPECT_EQ(z.CompressedSize(), 0) << c.what;
        }
    }
}

// A record's size is a claim from outside: a tiny stream claiming about 2 GB gives the same
// code as uncompress would, without the memory being taken.
TEST(ZlibCompressor, ForgedHugeSizeIsNotAllocated) {
    Bytes original = textBytes("a short document");
    Bytes packed = rawCompress(original);
    // The stream cut short by six bytes, so it cannot reach its end.
    Bytes truncated(packed.begin(), packed.end() - 6);
    struct Case {
        Bytes input;
        int32_t code;
    } cases[] = {{packed, Z_OK}, {truncated, Z_DATA_ERROR}};
    for (const auto& c : cases) {
        ZlibCompressor z;
        Bytes data = c.input;
        // Reset right before the call, so only allocations made while decompressing are counted.
        gLargestAllocation = 0;
        EXPECT_EQ(z.DecompressData(data, std::numeric_limits<int32_t>::max() - 1), c.code);
        // The claim is close to 2 GiB, while the limit is 16 MiB (16 << 20 = 16,777,216 bytes), so
        // passing shows that the claimed size was not allocated up front.
        EXPECT_LT(gLargestAllocation.load(), size_t{16} << 20);
        EXPECT_EQ(data, c.code == Z_OK ? original : c.input);
    }
}

// A failed DecompressString leaves the string as it was and zeroes OriginalSize, even though the
// CompressString before it had set that counter.
TEST(ZlibCompressor, StringFormsWorkOnCodePageBytes) {
    ZlibCompressor z;
    std::string text = "plain ASCII text, plain ASCII text, plain ASCII text";
    std::string packed = text;
    ASSERT_EQ(z.CompressString(packed), Z_OK);
    EXPECT_EQ(z.OriginalSize(), static_cast<int32_t>(text.size()));
    // Compressed bytes are not all valid code page 936, so only check the failure path keeps text.
    std::string notStream = "not a stream";
    EXPECT_EQ(z.DecompressString(notStream, 100), Z_DATA_ERROR);
    EXPECT_EQ(notStream, "not a stream");
    EXPECT_EQ(z.OriginalSize(), 0);
}

// In code page 936, 中 is D6 D0 and 文 is CE C4. ASCII bytes map to themselves and the empty string
// maps to no bytes, in both directions.
TEST(CodePage, ConvertsBetweenUtf8AndCodePage936) {
    struct Case {
        std::string utf8;
        Bytes ansi;
    } cases[] = {
        {"abc", {'a', 'b', 'c'}},
        {"中文", {0xD6, 0xD0, 0xCE, 0xC4}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(util::ansiToUtf8(c.ansi), c.utf8) << c.utf8;
    }
}

// Characters that code page 936 lacks round-trip through GB18030 four-byte sequences, for example
// ö becomes 81 30 8B 32, while the euro sign stays the single byte 0x80.
TEST(CodePage, CharactersCodePage936LacksTakeGb18030FourByteForms) {
    struct Case {
        std::string utf8;
        Bytes ansi;
    } cases[] = {
        {"a\xF0\x9F\x98\x80" "b", {'a', 0x94, 0x39, 0xFC, 0x36, 'b'}},  // an emoji
        {"J\xC3\xB6rg", {'J', 0x81, 0x30, 0x8B, 0x32, 'r', 'g'}},         // o with umlaut
        {"\xE2\x82\xAC", {0x80}},  // the euro sign keeps its code page 936 byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util::utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
        EXPECT_EQ(util::ansiToUtf8(c.ansi), c.utf8) << c.utf8;
    }
}

// Each undecodable unit becomes one '?'. In 81 30 8B, the lead 81 cannot pair with '0', so it
// becomes '?', the '0' stays as ASCII, and the lone 8B at the end becomes another '?'.
// utf16leToUtf8 takes raw bytes and a length, and an unpaired D800 surrogate also becomes '?'.
TEST(CodePage, UndecodableBytesBecomeQuestionMarks) {
    EXPECT_EQ(util::utf8ToAnsi("a\xFF" "b"), textBytes("a?b"));                // not UTF-8
    EXPECT_EQ(util::ansiToUtf8(Bytes{'a', 0xD6}), "a?");                        // cut character
    EXPECT_EQ(util::ansiToUtf8(Bytes{0x81, 0x30, 0x8B}), "?0?");                // cut four-byte form
    const uint8_t utf16[] = {'a', 0, 0x2D, 0x4E, 0x00, 0xD8};                  // a 中 lone surrogate
    EXPECT_EQ(util::utf16leToUtf8(utf16, sizeof utf16), "a中?");
}

// The bytes are 中 (2), ö as a four-byte form (4) and x (1), seven in all. ansiPrefixLength gives
// the longest prefix of at most limit bytes that ends on a character boundary: limits 2 to 5 give
// 2, 6 gives 6 and 7 gives 7.
TEST(CodePage, PrefixesNeverCutACharacter) {
    const Bytes ansi = util::utf8ToAnsi("中\xC3\xB6x");  // 2 + 4 + 1 bytes
    const size_t expected[] = {0, 0, 2, 2, 2, 2, 6, 7};
    for (size_t limit = 0; limit < 8; ++limit) EXPECT_EQ(util::ansiPrefixLength(ansi, limit), expected[limit]) << limit;
}

}  // namespace
