// Finding, making and attaching the content index of a library.
#include "content_index/content_index.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "store/ctreebook.h"

namespace cindex {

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
    if (options.rebuild) {
        std::error_code ec;
        std::filesystem::remove(updateFileFor(file), ec);
        std::filesystem::remove(file, ec);
    } else if ((out.index = openCurrentIndex(libraryFile, contentTable))) {
        out.result = BuildResult::Built;
        out.wasCurrent = true;
        return out;
    }
    // A library written to while it was read is read once more; a second change gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        out.result = updateIndex(libraryFile, treeTable, contentTable, file, options);
        if (out.result != BuildResult::Changed) break;
    }
    if (out.result == BuildResult::Built) {
        out.index = openCurrentIndex(libraryFile, contentTable);
        if (!out.index) out.result = BuildResult::Changed;
    }
    return out;
}

IndexFollower::IndexFollower(store::ctreebook& book) : book_(book) {
    book_.setWriteObserver([this](int32_t contentId) {
        if (contentId != 0) written_.insert(contentId);
        if (onWrite) onWrite();
    });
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

bool IndexFollower::following() {
    if (trusted_ && book_.foreignChanges() != foreignMark_) trusted_ = false;
    return trusted_;
}

std::optional<std::vector<int32_t>> IndexFollower::candidates(const std::vector<uint8_t>& key) {
    if (!index_) return std::nullopt;
    if (!following()) return index_->candidates(key);
    std::optional<std::vector<int32_t>> ids = index_->candidatesAsIndexed(key);
    if (!ids || written_.empty()) return ids;
    std::vector<int32_t> both;
    std::set_union(ids->begin(), ids->end(), written_.begin(), written_.end(), std::back_inserter(both));
    return both;
}

void attach(store::ctreebook& book, std::shared_ptr<ContentIndex> index) {
    if (!index) {
        book.setContentCandidates(nullptr);
        return;
    }
    book.setContentCandidates([index](const store::Bytes& key) { return index->candidates(key); });
}

}  // namespace cindex
