// Over generated libraries and random keys, a content search with the index gives exactly the
// scan's rows, and the index's candidates hold every document the scan's rule matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "index_support.h"

namespace {

using namespace index_test;

// A key cut from a document at any byte (also inside a character or at odd offsets).
Bytes sliceOf(const Bytes& content, ContentMaker& maker) {
    const size_t from = maker.below(static_cast<uint32_t>(content.size()));
    const size_t length = 1 + maker.below(8);
    return Bytes(content.begin() + static_cast<long>(from),
                 content.begin() + static_cast<long>(std::min(content.size(), from + length)));
}

class Property : public ::testing::TestWithParam<size_t> {
protected:
    CacheHome cache;
};

TEST_P(Property, IndexedRowsEqualScannedRowsForRandomKeys) {
    const size_t budget = GetParam();
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ContentMaker maker(seed);
        const GeneratedLibrary lib =
            generateLibrary(cache.dir().file("lib" + std::to_string(seed) + ".mdb"), maker, 60);
        cindex::BuildOptions options;
        options.memoryBudget = budget;
        const cindex::Ensured ensured = cindex::ensureIndex(lib.file, "tree", "nr", options);
        ASSERT_EQ(ensured.result, cindex::BuildResult::Built);
        ASSERT_TRUE(ensured.index);

        store::ctreebook book;
        book.setReadOnlyOpen(true);
        ASSERT_TRUE(book.openDB(lib.file));
        std::vector<Bytes> contents;
        for (int32_t id : lib.documents) {
            Bytes b;
            book.getNR(id, b);
            contents.push_back(b);
        }

        std::vector<std::string> keys = {"中", "ab", "a", " ", "zz", "\xe6\x97\xa0\xe6\xb3\x95"};
        for (int k = 0; k < 40; ++k) {
            const Bytes& from = contents[maker.below(static_cast<uint32_t>(contents.size()))];
            keys.push_back(util::ansiToUtf8(sliceOf(from, maker)));
        }
        for (const std::string& key : keys) {
            for (const char* format : {"txt", ""}) {
                const int32_t start = lib.classes[maker.below(static_cast<uint32_t>(lib.classes.size()))];
                SCOPED_TRACE("key '" + key + "' format '" + format + "' start " + std::to_string(start));
                const Both both = searchBothWays(book, ensured.index, key, start, format);
                EXPECT_EQ(both.indexed, both.scanned);
            }
        }

        // Byte keys that no UTF-8 text gives: the candidates still hold every match. Most keys
        // narrow the search and match somewhere, so the check is proved to have been made.
        const int kKeys = 200;
        int narrowed = 0, matched = 0;
        for (int k = 0; k < kKeys; ++k) {
            const Bytes key = sliceOf(contents[maker.below(static_cast<uint32_t>(contents.size()))], maker);
            const std::optional<std::vector<int32_t>> candidates = ensured.index->candidates(key);
            if (!candidates) continue;
            ++narrowed;
            bool found = false;
            std::vector<int32_t> holding;
            for (size_t d = 0; d < contents.size(); ++d) {
                if (!store::ctreebook::containsAtCharBoundary(contents[d], key)) continue;
                found = true;
                holding.push_back(lib.documents[d]);
                EXPECT_TRUE(std::binary_search(candidates->begin(), candidates->end(), lib.documents[d]))
                    << "document " << lib.documents[d] << " missing for a key of " << key.size() << " bytes";
            }
            // A key the index answers exactly has no candidate that does not hold it.
            if (cindex::keysAreExact(key)) {
                EXPECT_EQ(*candidates, holding) << "a key of " << key.size() << " bytes";
            }
            matched += found;
        }
        EXPECT_GE(narrowed, kKeys / 2);
        EXPECT_GE(matched, kKeys / 4);
        EXPECT_FALSE(ensured.index->damaged());
    }
}

// A tiny budget writes many runs, some ending inside a document; the merged file is the same.
INSTANTIATE_TEST_SUITE_P(MemoryBudgets, Property, ::testing::Values(size_t{4} << 10, size_t{128} << 20));

// Runs of any size (documents split between runs, the key ranges merged apart parted at other
// keys) merge into the same file, and it holds every document's keys and successors.
TEST(PropertyMerge, RunsMergeIntoTheSameFileAsOneTable) {
    CacheHome cache;
    ContentMaker maker(7);
    const GeneratedLibrary lib = generateLibrary(cache.dir().file("lib.mdb"), maker, 40);
    std::vector<std::string> files;
    for (size_t budget : {size_t{4} << 10, size_t{50000}, size_t{128} << 20}) {
        files.push_back(cache.dir().file("index" + std::to_string(budget)));
        cindex::BuildOptions options;
        options.memoryBudget = budget;
        ASSERT_EQ(cindex::buildIndex(lib.file, "tree", "nr", files.back(), options), cindex::BuildResult::Built);
    }
    const std::string first = testing_support::readFile(files[0]);
    EXPECT_GT(first.size(), cindex::kHeaderSize);
    for (const std::string& f : files) EXPECT_EQ(testing_support::readFile(f), first) << f;

    store::ctreebook book;
    book.setReadOnlyOpen(true);
    ASSERT_TRUE(book.openDB(lib.file));
    std::vector<Bytes> contents;
    for (int32_t id : lib.documents) {
        Bytes& content = contents.emplace_back();
        const int32_t n = book.getNR(id, content);
        content.resize(std::min(content.size(), static_cast<size_t>(std::max(0, n))));
    }
    const std::shared_ptr<cindex::ContentIndex> index = cindex::ContentIndex::openAsBuilt(files[0]);
    ASSERT_TRUE(index);
    EXPECT_EQ(heldLists(*index), listsOfContents(lib.documents, contents));
}

TEST(PropertyKeys, KeysArePairsWithTheirNextCharacterOrOneCharacter) {
    using cindex::KeyPart;
    using cindex::pairKey;
    using cindex::singleKey;
    struct Case {
        const char* name;
        Bytes key;
        std::vector<KeyPart> parts;
        bool exact;
    } cases[] = {
        {"empty", {}, {}, false},
        {"one byte", {'a'}, {{singleKey('a')}}, true},
        {"lone lead byte", {0xB0}, {}, false},
        {"one Chinese character", {0xB0, 0xA1}, {{singleKey(0xB0A1)}}, true},
        {"character and a lead byte", {0xB0, 0xA1, 0xB2}, {{singleKey(0xB0A1)}}, false},
        {"ASCII pair", {'a', 'b'}, {{pairKey('a', 'b')}}, true},
        {"three characters", {'a', 0xB0, 0xA1, 'b'}, {{pairKey('a', 0xB0A1), true, 'b'}, {pairKey(0xB0A1, 'b')}}, true},
        {"four characters", {'a', 'b', 'c', 'd'},
         {{pairKey('a', 'b'), true, 'c'}, {pairKey('b', 'c'), true, 'd'}, {pairKey('c', 'd')}}, false},
        {"pair and a lead byte", {'a', 'b', 0xB0}, {{pairKey('a', 'b')}}, false},
        {"lead byte then ASCII is one character", {0xB0, 'a', 'c'}, {{pairKey(0xB061, 'c')}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cindex::partsOf(c.key), c.parts) << c.name;
        EXPECT_EQ(cindex::keysAreExact(c.key), c.exact) << c.name;
    }
}

// Keys of three characters are answered from a pair and what follows it, and only documents
// holding the key are candidates: the pair at a text's very end, before an ASCII byte, and a
// document that holds both pairs of the key but never the key.
TEST(PropertySuccessors, ThreeCharacterKeysHaveExactlyTheirDocuments) {
    CacheHome cache;
    const std::string file = cache.dir().file("successors.mdb");
    const std::vector<std::pair<const char*, const char*>> docs = {
        {"end", "xx中文"}, {"ascii", "中文x more"}, {"apart", "中文 and 文字 apart"}, {"whole", "中文字"}};
    std::map<std::string, int32_t> idOf;
    {
        store::ctreebook book;
        ASSERT_TRUE(book.createBookMDB(file));
        ASSERT_TRUE(book.openDB(file));
        for (const auto& [title, text] : docs) idOf[title] = book.insertNRBT(1, title, text);
    }
    struct Case {
        const char* key;
        std::vector<const char*> holding;
    } cases[] = {
        {"中文字", {"whole"}},
        {"中文x", {"ascii"}},
        {"x中文", {"end"}},
        {"文 a", {"apart"}},
        {"文字", {"apart", "whole"}},
        {"中文", {"end", "ascii", "apart", "whole"}},
        {"中文 ", {"apart"}},
        {"中文字a", {}},
        {"中文 and 文字", {"apart"}},
    };
    for (size_t budget : {size_t{64}, size_t{128} << 20}) {
        cindex::BuildOptions options;
        options.memoryBudget = budget;
        options.rebuild = true;
        const cindex::Ensured e = cindex::ensureIndex(file, "tree", "nr", options);
        ASSERT_EQ(e.result, cindex::BuildResult::Built);
        store::ctreebook book;
        book.setReadOnlyOpen(true);
        ASSERT_TRUE(book.openDB(file));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " budget " + std::to_string(budget));
            std::vector<int32_t> expected;
            for (const char* title : c.holding) expected.push_back(idOf[title]);
            std::sort(expected.begin(), expected.end());
            const Bytes key = util::utf8ToAnsi(c.key);
            if (cindex::keysAreExact(key)) {
                EXPECT_EQ(e.index->candidates(key), expected);
            }
            book.setContentCandidates(nullptr);
            EXPECT_EQ(book.contentMatches(key), expected);
            cindex::attach(book, e.index);
            EXPECT_EQ(book.contentMatches(key), expected);
        }
    }
}

}  // namespace
