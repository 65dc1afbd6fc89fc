// The index follows the library: random edits (content added, replaced and removed, read marks,
// renames, moves, and now and then a change by another program) interleaved with content
// searches and updates of the index. After every step the store that writes, searching with the
// index, finds exactly what a scan finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "content_index/content_index.h"
#include "index_support.h"

namespace {

using namespace index_test;

// Keys cut from documents, and a few fixed ones.
std::vector<std::string> keysFrom(store::ctreebook& book, const std::vector<int32_t>& docs, ContentMaker& maker) {
    std::vector<std::string> keys = {"中", "ab", "a", "zz"};
    for (int k = 0; k < 4 && !docs.empty(); ++k) {
        Bytes content;
        if (book.getNR(docs[maker.below(static_cast<uint32_t>(docs.size()))], content) <= 0) continue;
        const size_t from = maker.below(static_cast<uint32_t>(content.size()));
        const size_t length = 2 + maker.below(5);
        keys.push_back(util::ansiToUtf8(Bytes(content.begin() + static_cast<long>(from),
                                              content.begin() + static_cast<long>(std::min(content.size(), from + length)))));
    }
    return keys;
}

// A generated library of that many documents, indexed.
GeneratedLibrary indexedLibrary(const CacheHome& cache, const std::string& name, ContentMaker& maker, int documents) {
    GeneratedLibrary lib = generateLibrary(cache.dir().file(name), maker, documents);
    EXPECT_EQ(cindex::ensureIndex(lib.file, "tree", "nr").result, cindex::BuildResult::Built);
    return lib;
}

TEST(FollowedIndex, RandomEditsKeepIndexedRowsEqualToScannedRows) {
    CacheHome cache;
    for (uint32_t seed : {11u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ContentMaker maker(seed);
        GeneratedLibrary lib = indexedLibrary(cache, "lib" + std::to_string(seed) + ".mdb", maker, 40);

        store::ctreebook book;
        ASSERT_TRUE(book.openDB(lib.file));
        cindex::IndexFollower follower(book);
        follower.setIndex(cindex::openCurrentIndex(lib.file, "nr"));
        ASSERT_TRUE(follower.following());
        store::ctreebook scanner;
        scanner.setReadOnlyOpen(true);
        ASSERT_TRUE(scanner.openDB(lib.file));
        // The index answers unless another program wrote since it was last brought up to date.
        bool othersWrote = false;

        for (int step = 0; step < 60; ++step) {
            std::vector<int32_t>& docs = lib.documents;
            const int32_t doc = docs.empty() ? 0 : docs[maker.below(static_cast<uint32_t>(docs.size()))];
            const int32_t cls = lib.classes[maker.below(static_cast<uint32_t>(lib.classes.size()))];
            std::string what;
            switch (maker.below(9)) {
            case 0:
                what = "add";
                docs.push_back(book.insertRec(cls, "new " + std::to_string(step), "txt", maker.any()));
                break;
            case 1:
                what = "replace";
                book.updateBinData(doc, maker.any());
                break;
            case 2:
                what = "delete";
                if (book.deleteRec(doc)) std::erase(docs, doc);
                break;
            case 3: what = "mark"; book.changeReaded(maker.below(2) ? doc : cls, maker.below(2) == 0); break;
            case 4: what = "rename"; book.changeBT(doc, "renamed " + std::to_string(step)); break;
            case 5: what = "move"; book.changePid(doc, cls); break;
            case 6: {
                what = "another program adds";
                store::ctreebook other;
                ASSERT_TRUE(other.openDB(lib.file));
                docs.push_back(other.insertRec(cls, "other " + std::to_string(step), "txt", maker.any()));
                othersWrote = true;
                break;
            }
            case 7: {
                // Told the changes (when only this store wrote) or finding them by the rows.
                const std::optional<cindex::KnownChanges> known = follower.knownChanges();
                cindex::BuildOptions options;
                options.mergeAbove = 0;  // updates past an eighth of these small indexes are merged
                if (known && maker.below(2)) options.known = &*known;
                what = options.known ? "update told its changes" : "update";
                const cindex::Ensured e = cindex::ensureIndex(lib.file, "tree", "nr", options);
                ASSERT_EQ(e.result, cindex::BuildResult::Built);
                follower.setIndex(e.index);
                othersWrote = false;
                break;
            }
            default: what = "size"; book.changeSize(doc, static_cast<int32_t>(maker.below(1000))); break;
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
            EXPECT_EQ(follower.following(), !othersWrote);
            for (const std::string& key : keysFrom(scanner, docs, maker)) {
                for (const char* format : {"txt", ""}) {
                    SCOPED_TRACE("key '" + key + "' format '" + format + "'");
                    EXPECT_EQ(contentSearch(book, key, 1, format), contentSearch(scanner, key, 1, format));
                }
            }
        }
        EXPECT_FALSE(follower.index()->damaged());
    }
}

// An update reads only the documents that changed: the update file holds those alone, and the
// answers of index and update together equal the scan's.
TEST(FollowedIndex, UpdateHoldsOnlyTheChangedDocuments) {
    CacheHome cache;
    ContentMaker maker(5);
    GeneratedLibrary lib = indexedLibrary(cache, "lib.mdb", maker, 30);
    {
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(lib.file));
        for (int32_t id : lib.documents) book.changeReaded(id, true);
        book.changeBT(lib.documents[0], "a new title");
    }
    // Marks and titles only: the update holds no document.
    cindex::BuildOptions unmerged;
    unmerged.mergeRatio = 0;
    cindex::Ensured e = cindex::ensureIndex(lib.file, "tree", "nr", unmerged);
    ASSERT_EQ(e.result, cindex::BuildResult::Built);
    EXPECT_FALSE(e.wasCurrent);
    EXPECT_TRUE(e.index->updatedDocuments().empty());

    int32_t added = 0;
    {
        store::ctreebook book;
        ASSERT_TRUE(book.openDB(lib.file));
        added = book.insertRec(1, "added", "txt", util::utf8ToAnsi("一段新的文字 fresh words"));
        ASSERT_TRUE(book.updateBinData(lib.documents[1], util::utf8ToAnsi("换了的内容 replaced")));
        ASSERT_TRUE(book.deleteRec(lib.documents[2]));
    }
    e = cindex::ensureIndex(lib.file, "tree", "nr", unmerged);
    ASSERT_EQ(e.result, cindex::BuildResult::Built);
    std::vector<int32_t> updated;
    for (const cindex::DocEntry& d : e.index->updatedDocuments()) updated.push_back(d.id);
    EXPECT_EQ(updated, (std::vector<int32_t>{lib.documents[1], lib.documents[2], added}));
    EXPECT_TRUE(e.index->updatedDocuments()[1].removed);

    store::ctreebook book;
    book.setReadOnlyOpen(true);
    ASSERT_TRUE(book.openDB(lib.file));
    for (const char* key : {"新的文字", "fresh", "换了", "replaced", "ab", "中"}) {
        SCOPED_TRACE(key);
        const Both both = searchBothWays(book, e.index, key, 1, "");
        EXPECT_EQ(both.indexed, both.scanned);
    }
    const auto found = e.index->candidates(util::utf8ToAnsi("fresh"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, std::vector<int32_t>{added});
}

// Told what the store wrote since the index, an update reads those documents alone and lists
// no rows; told changes that start from another index state, it finds them by the rows.
TEST(FollowedIndex, UpdateToldItsChangesListsNoRows) {
    CacheHome cache;
    ContentMaker maker(9);
    GeneratedLibrary lib = indexedLibrary(cache, "lib.mdb", maker, 20);
    store::ctreebook book;
    ASSERT_TRUE(book.openDB(lib.file));
    cindex::IndexFollower follower(book);
    follower.setIndex(cindex::openCurrentIndex(lib.file, "nr"));
    const int32_t added = book.insertRec(1, "added", "txt", util::utf8ToAnsi("一段新的文字 fresh words"));
    ASSERT_TRUE(book.updateBinData(lib.documents[1], util::utf8ToAnsi("换了的内容 replaced")));
    ASSERT_TRUE(book.deleteRec(lib.documents[2]));
    book.changeReaded(lib.documents[3], true);
    std::optional<cindex::KnownChanges> known = follower.knownChanges();
    ASSERT_TRUE(known);
    EXPECT_EQ(known->ids, (std::vector<int32_t>{lib.documents[1], lib.documents[2], added}));

    cindex::KnownChanges elsewhere = *known;
    elsewhere.indexed.changeCounter += 1;
    for (const cindex::KnownChanges* told : {&*known, &elsewhere}) {
        SCOPED_TRACE(told == &elsewhere ? "another state" : "this state");
        std::vector<cindex::BuildPhase> phases;
        cindex::BuildOptions options;
        options.known = told;
        options.mergeRatio = 0;
        options.phaseBegins = [&](cindex::BuildPhase p) { phases.push_back(p); };
        ASSERT_EQ(cindex::updateIndex(lib.file, "tree", "nr", cindex::indexFileFor(lib.file, "nr"), options),
                  cindex::BuildResult::Built);
        EXPECT_EQ(std::count(phases.begin(), phases.end(), cindex::BuildPhase::Listing), told == &elsewhere ? 1 : 0);
        const auto index = cindex::openCurrentIndex(lib.file, "nr");
        ASSERT_TRUE(index);
        std::vector<int32_t> updated;
        for (const cindex::DocEntry& d : index->updatedDocuments()) updated.push_back(d.id);
        EXPECT_EQ(updated, known->ids);
        follower.setIndex(index);
        store::ctreebook scanner;
        scanner.setReadOnlyOpen(true);
        ASSERT_TRUE(scanner.openDB(lib.file));
        for (const char* key : {"新的文字", "fresh", "换了", "replaced", "ab", "中"}) {
            SCOPED_TRACE(key);
            EXPECT_EQ(contentSearch(book, key, 1, ""), contentSearch(scanner, key, 1, ""));
        }
    }
}

// An update file grown past its share is merged into the index file: what is left holds what
// the index file of a full build holds (no row was deleted; the two may number characters
// differently), and with deletions it answers as the scan does.
TEST(FollowedIndex, LargeUpdateIsMergedIntoTheIndexFile) {
    CacheHome cache;
    ContentMaker maker(21);
    GeneratedLibrary lib = indexedLibrary(cache, "lib.mdb", maker, 30);
    const std::string indexFile = cindex::indexFileFor(lib.file, "nr");
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "with a deletion" : "added and replaced");
        {
            store::ctreebook book;
            ASSERT_TRUE(book.openDB(lib.file));
            for (int i = 0; i < 10; ++i) lib.documents.push_back(book.insertRec(1, "more", "txt", maker.any()));
            ASSERT_TRUE(book.updateBinData(lib.documents[4], maker.any()));
            if (deleting) {
                ASSERT_TRUE(book.deleteRec(lib.documents[5]));
            }
        }
        cindex::BuildOptions options;
        options.mergeAbove = 0;
        ASSERT_EQ(cindex::ensureIndex(lib.file, "tree", "nr", options).result, cindex::BuildResult::Built);
        EXPECT_FALSE(std::filesystem::exists(cindex::updateFileFor(indexFile)));
        const auto merged = cindex::openCurrentIndex(lib.file, "nr", true);
        ASSERT_TRUE(merged);
        EXPECT_TRUE(merged->updatedDocuments().empty());
        if (!deleting) {
            const std::string fresh = cache.dir().file("fresh.vcix");
            ASSERT_EQ(cindex::buildIndex(lib.file, "tree", "nr", fresh), cindex::BuildResult::Built);
            const auto full = cindex::ContentIndex::openAsBuilt(fresh);
            ASSERT_TRUE(full);
            EXPECT_EQ(merged->documents(), full->documents());
            EXPECT_EQ(heldLists(*merged), heldLists(*full));
        }
        store::ctreebook book;
        book.setReadOnlyOpen(true);
        ASSERT_TRUE(book.openDB(lib.file));
        for (const std::string& key : keysFrom(book, lib.documents, maker)) {
            SCOPED_TRACE(key);
            const Both both = searchBothWays(book, merged, key, 1, "");
            EXPECT_EQ(both.indexed, both.scanned);
        }
    }
}

}  // namespace
