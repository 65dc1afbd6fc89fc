// The content index of a library as its users see it: find the current one, make sure there
// is one, and let a store's content searches use it while the store itself writes the library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content_index/builder.h"
#include "content_index/index_file.h"
#include "store/ctreebook.h"


namespace cindex {

// The index in the cache folder when it is whole and made from the library as it is now;
// nothing otherwise. verifyAll also checks every posting list.
std::shared_ptr<ContentIndex> openCurrentIndex(const std::string& libraryFile,
                                               const std::string& contentTable,
                                               bool verifyAll = false);

struct Ensured {
    BuildResult result = BuildResult::Failed;
    bool wasCurrent = false;              // the index was there already; nothing was built
    std::shared_ptr<ContentIndex> index;  // the current index; null unless Built
};

// The current index of the library: opened when it is current, brought up to date when the
// library changed since (updateIndex), built when it is missing, damaged or foreign.
Ensured ensureIndex(const std::string& libraryFile, const std::string& treeTable,
                    const std::string& contentTable, const BuildOptions& options = {});

// Lets book's content searches take their candidates from an index (until book opens another
// library or closes), and keeps the answers right while book itself writes the library: the
// documents whose content book wrote since the index was set are candidates for every key
// (the search then checks them by its own rule), and read marks, sizes, titles and the other
// changes that leave contents alone keep the index in use. A change committed by anyone else
// makes the index answer only while the library is in the state it was indexed in.
// Used on book's thread.
class IndexFollower {
public:
    explicit IndexFollower(store::ctreebook& book);
    ~IndexFollower();
    IndexFollower(const IndexFollower&) = delete;
    IndexFollower& operator=(const IndexFollower&) = delete;

    // Answers from index (none: the scan alone) from now on; the writes told so far are
    // forgotten, so index should be current.
    void setIndex(std::shared_ptr<ContentIndex> index);
    const std::shared_ptr<ContentIndex>& index() const { return index_; }
    // Whether the index answers for the library as it is now: it was current when set and
    // nobody but book changed the library since.
    bool following();
    // While following: the library as it is now and the documents book wrote since the index
    // was set, for an update that reads those alone.
    std::optional<KnownChanges> knownChanges();
    // Called after each change book writes.
    std::function<void()> onWrite;

private:
    std::optional<store::ctreebook::CandidateDocuments> candidates(const std::vector<uint8_t>& key);

    store::ctreebook& book_;
    std::shared_ptr<ContentIndex> index_;
    std::optional<int64_t> foreignMark_;  // the library's count of others' changes when set
    bool trusted_ = false;
    std::set<int32_t> written_;  // documents whose content book wrote since
};

// Lets book's content searches take their candidates from index while the library is in the
// state it was indexed in (for stores that do not write).
void attach(store::ctreebook& book, std::shared_ptr<ContentIndex> index);

}  // namespace cindex
