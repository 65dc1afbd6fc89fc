// Finding, making and attaching the content index of a library.
#include "content_index/content_index.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "store/ctreebook.h"

namespace cindex {

// Gives null when the library file cannot be identified. Otherwise the index is opened against the
// identity read now, so an index recorded for any other state of the library is refused.
std::shared_ptr<ContentIndex> openCurrentIndex(const std::string& libraryFile,
                                               const std::string& contentTable, bool verifyAll) {
    const std::optional<LibraryIdentity> now = identityOf(libraryFile, contentTable);
    if (!now) return nullptr;
    return ContentIndex::open(indexFileFor(libraryFile, contentTable), *now, verifyAll);
}

Ensured ensureIndex(const std::string& libraryFile, const std::string& treeTable,
                    const std::string& contentTable, const BuildOptions& options) {
    Ensured out;
    const std::string file = indexFileFor(libraryFile, contentTable);
    // Both files are removed and any errors are ignored, so the update below finds no index and
    // builds the whole one.
    if (options.rebuild) {
        std::error_code ec;
        std::filesystem::remove(updateFileFor(file), ec);
        std::filesystem::remove(file, ec);
    } else if ((out.index = openCurrentIndex(libraryFile, contentTable))) {
        out.result = BuildResult::Built;
        out.wasCurrent = true;
        return out;
    }
    // A library written to while it was read is read once more, the changes found anew; a
    // second change gives up.
    BuildOptions again = options;
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.result = updateIndex(libraryFile, treeTable, contentTable, file, attempt == 0 ? options : again);
        if (out.result != BuildResult::Changed) break;
        // The known changes describe the state the library left when it changed under the read.
        // The retry therefore finds the changes by listing every row.
        again.known = nullptr;
    }
    // The index is opened once more against the library as it is now. If it was written to after
    // the build finished, the result is reported as Changed and index stays null.
    if (out.result == BuildResult::Built) {
        out.index = openCurrentIndex(libraryFile, contentTable);
        if (!out.index) out.result = BuildResult::Changed;
    }
    return out;
}

IndexFollower::IndexFollower(store::ctreebook& book) : book_(book) {
    // A zero id is not recorded, so such writes add no candidates. onWrite is still called for
    // them.
    book_.setWriteObserver([this](int32_t contentId) {
        if (contentId != 0) written_.insert(contentId);
        if (onWrite) onWrite();
    });
    // Both hooks capture this, which is why the destructor removes them before the follower goes
    // away.
    book_.setContentCandidates([this](const store::Bytes& key) { return candidates(key); });
}

IndexFollower::~IndexFollower() {
    book_.setWriteObserver(nullptr);
    book_.setContentCandidates(nullptr);
}

void IndexFollower::setIndex(std::shared_ptr<ContentIndex> index) {
    index_ = std::move(index);
    written_.clear();
    // The count first: a change by another after it shows in the next count.
    foreignMark_ = book_.foreignChanges();
    trusted_ = index_ && foreignMark_ && index_->current();
}

std::optional<KnownChanges> IndexFollower::knownChanges() {
    if (!following()) return std::nullopt;
    const LibraryIdentity& indexed = index_->library();
    std::optional<LibraryIdentity> now = identityOf(indexed.path, indexed.contentTable);
    if (!now) return std::nullopt;
    // The ids come out ascending, because written_ is a std::set.
    return KnownChanges{indexed, std::move(*now), std::vector<int32_t>(written_.begin(), written_.end())};
}

bool IndexFollower::following() {
    // Once trust is lost it stays lost until setIndex is called again.
    if (trusted_ && book_.foreignChanges() != foreignMark_) trusted_ = false;
    return trusted_;
}

namespace {

// The index's answer for key as a store takes it: every candidate holds the key for certain
// when the key is exact.
std::optional<store::ctreebook::CandidateDocuments> candidateDocuments(std::optional<std::vector<int32_t>> ids,
                                                                      const std::vector<uint8_t>& key) {
    // No ids means the index gives no answer for this key.
    if (!ids) return std::nullopt;
    store::ctreebook::CandidateDocuments out;
    out.ids = std::move(*ids);
    if (keysAreExact(key)) out.sure = out.ids;
    return out;
}

}  // namespace

std::optional<store::ctreebook::CandidateDocuments> IndexFollower::candidates(const std::vector<uint8_t>& key) {
    if (!index_) return std::nullopt;
    // When not following, index->candidates answers only while the library is in its indexed
    // state.
    if (!following()) return candidateDocuments(index_->candidates(key), key);
    std::optional<store::ctreebook::CandidateDocuments> found = candidateDocuments(index_->candidatesAsIndexed(key), key);
    if (!found || written_.empty()) return found;
    // Documents written since are checked by their content.
    std::vector<int32_t> ids, sure;
    // Both ranges are ascending, so the set algorithms hold. For example, found ids {3,7} and sure
    // {3,7}, with written {5,7}, give ids {3,5,7} and sure {3}.
    std::set_union(found->ids.begin(), found->ids.end(), written_.begin(), written_.end(), std::back_inserter(ids));
    std::set_difference(found->sure.begin(), found->sure.end(), written_.begin(), written_.end(),
                        std::back_inserter(sure));
    return store::ctreebook::CandidateDocuments{std::move(ids), std::move(sure)};
}

void attach(store::ctreebook& book, std::shared_ptr<ContentIndex> index) {
    if (!index) {
        book.setContentCandidates(nullptr);
        return;
    }
    // The lambda holds its own shared_ptr, so the index lives as long as the hook does. Each call
    // checks that the index is current.
    book.setContentCandidates(
        [index](const store::Bytes& key) { return candidateDocuments(index->candidates(key), key); });
}

}  // namespace cindex
