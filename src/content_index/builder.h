// Building the content index of a library: every document's decoded content, read as the
// content search reads it, walked character by character into posting lists (the walking on a
// thread of its own, beside the reading). Lists are held
// in memory up to a budget, written out as sorted runs when it is reached, and merged into
// the index file at the end; the file is written under a temporary name and renamed over the
// old one, so a reader never sees half an index and two builders never mix their files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content_index/identity.h"

namespace cindex {

// The phases of a build, in order.
enum class BuildPhase {
    Listing,     // an update lists every content row's fingerprint (when changes are not known)
    Reading,     // the library's documents are read and walked
    WritingRun,  // lists held in memory are sorted and written out as a run (on the walker's thread)
    Merging,     // the lists are merged into the index file
    Writing,     // the dictionary is written and the file put in place
};

// The content rows a store wrote itself since an index was made, when nobody else wrote: an
// update then reads those rows alone instead of every row's fingerprint.
struct KnownChanges {
    LibraryIdentity indexed;   // the library state the index answers for
    LibraryIdentity now;       // the state once the rows below were written
    std::vector<int32_t> ids;  // every content row written, added or deleted in between
};

struct BuildOptions {
    // Bytes of postings held in memory (both halves and their sorting space).
    size_t memoryBudget = size_t{160} << 20;
    // Called now and then with the documents read so far and the number there are.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // Checked often in every phase (at least every few milliseconds of work): when it turns
    // true the build ends, leaving nothing behind.
    const std::atomic<bool>* stop = nullptr;
    // For ensureIndex: build anew even when a current index is there (it proved damaged).
    bool rebuild = false;
    // Called as each phase begins, on the thread that runs it (tests hold a phase there).
    std::function<void(BuildPhase)> phaseBegins;
    // For updateIndex: the changes since the index, when they are known. Used only while the
    // index on disk is the one they start from and the library is still in their end state.
    const KnownChanges* known = nullptr;
    // For updateIndex: an update file grown past 1/mergeRatio of its index file and past
    // mergeAbove bytes is merged into the index file (mergeRatio 0: never). A small one costs
    // a search next to nothing.
    uint32_t mergeRatio = 8;
    uint64_t mergeAbove = uint64_t{1} << 20;
};

enum class BuildResult {
    Built,    // the index file is in place
    Stopped,  // the stop flag ended the build
    Changed,  // the library changed while it was read: nothing was kept
    Failed,   // the library could not be read or the index could not be written
};

// Builds the index of libraryFile (tables treeTable and contentTable) into indexFile. Reads
// are made in short read transactions; none is held while a thread of the build waits.
BuildResult buildIndex(const std::string& libraryFile, const std::string& treeTable,
                       const std::string& contentTable, const std::string& indexFile,
                       const BuildOptions& options = {});

// Brings the index in indexFile up to date with the library: finds the content rows that are
// not as indexed (options.known's, or else by every row's id, size, crc and zed, read without
// their contents), and indexes those documents alone into the update file beside it, in time
// proportional to what changed (plus one pass over the rows when the changes are not known).
// An update file grown large is then merged into the index file (mergeUpdate). Builds the
// whole index instead when there is none to update (missing, damaged, another library's).
BuildResult updateIndex(const std::string& libraryFile, const std::string& treeTable,
                        const std::string& contentTable, const std::string& indexFile,
                        const BuildOptions& options = {});

// Writes the index file in indexFile anew from it and its update file together, reading no
// content, and removes the update file: the index file a full build would make, but for the
// entries of rows gone, which it keeps as not indexed.
BuildResult mergeUpdate(const std::string& indexFile, const BuildOptions& options = {});

}  // namespace cindex
