// The index builder: postings walked from the contents, sorted into runs, and the runs
// merged in two key ranges side by side.
#include "content_index/builder.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <tuple>
#include <thread>
#include <utility>
#include <vector>

#include "content_index/grams.h"
#include "content_index/identity.h"
#include "content_index/index_file.h"
#include "store/ctreebook.h"
#include "store/values.h"
#include "util/crc32.h"

namespace cindex {

namespace fs = std::filesystem;

namespace {

// Above every key (no character's code is 0xFFFF): the open end of a key range.
constexpr GramKey kNoKey = 0xFFFFFFFFu;

// Documents read inside one read transaction: long enough to be cheap, short enough that a
// writer waits only briefly; the contents are held until the transaction ends, up to a bound.
constexpr int kBatch = 64;
constexpr size_t kBatchBytes = size_t{16} << 20;


// One key's documents so far: the first and last ordinal and the varint gaps in between, and
// for a pair key each document's successors as an index file's list holds them.
struct List {
    GramKey key = 0;
    uint32_t count = 0, first = 0, last = 0;
    std::vector<uint8_t> gaps;
    std::vector<uint8_t> successors;
    uint32_t lastSuccessorsAt = 0;  // where the last document's successors begin
};

// The ranks of one document's successors, read from bytes [from, to) of a successors part.
std::vector<uint16_t> readSuccessors(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
    std::vector<uint16_t> ranks;
    uint32_t rank = 0;
    uint64_t v = 0;
    for (size_t at = from; at < to && readVarint(bytes, at, to, v);) {
        rank = ranks.empty() ? static_cast<uint32_t>(v >> 1) : rank + static_cast<uint32_t>(v >> 1) + 1;
        ranks.push_back(static_cast<uint16_t>(rank));
    }
    return ranks;
}

// Where the first document's successors end in a successors part.
size_t firstSuccessorsEnd(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    for (bool more = true; more && at < bytes.size();) {
        const size_t start = at;
        while (at < bytes.size() && (bytes[at++] & 0x80)) {}
        more = (bytes[start] & 1) != 0;
    }
    return at;
}

// The characters of the texts walked, ranked: those of the first text by how often they occur
// there, the others as they are first met, so that the frequent take small ranks (rank 0 is
// the end of a text).
class CharRanks {
public:
    CharRanks() : rankOf_(size_t{1} << 16, 0) {}

    // Ranks the characters of a first text by how often they occur in it.
    void seed(const uint8_t* data, size_t size) {
        if (!ranked_.empty()) return;
        std::vector<uint32_t> counts(size_t{1} << 16, 0);
        std::vector<CharCode> met;
        forEachChar(data, size, [&](CharCode c) {
            if (counts[c]++ == 0) met.push_back(c);
        });
        std::stable_sort(met.begin(), met.end(), [&](CharCode a, CharCode b) { return counts[a] > counts[b]; });
        for (CharCode c : met) rank(c);
    }

    uint16_t rank(CharCode c) {
        uint16_t& r = rankOf_[c];
        if (r == 0) {
            ranked_.push_back(c);
            r = static_cast<uint16_t>(ranked_.size());
        }
        return r;
    }

    // The characters by rank, from rank 1.
    const std::vector<CharCode>& ranked() const { return ranked_; }

private:
    std::vector<uint16_t> rankOf_;
    std::vector<CharCode> ranked_;
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool writeAll(FILE* f, const void* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

// The postings of the documents read since the last run was written: a (key, document,
// successor) entry for each key of each document, in document order, the document counted from
// the run's first (a run holds at most 65,536 documents) and the successor the rank of the
// character after a pair (0 for a single character). Repeats in a document are mostly dropped
// at once (singles exactly, pairs with their successor through a small table of recent ones
// that stays in the processor's cache); those left are folded when the lists are read. Sorting
// by key happens once a run.
class PostingBuffer {
public:
    // Room for capacity postings (at least 4); scratch (as large) is where sort() moves them,
    // and may be shared with another buffer that is never sorted at the same time.
    PostingBuffer(size_t capacity, std::unique_ptr<uint64_t[]>& scratch)
        : capacity_(capacity),
          postings_(new uint64_t[capacity_]),
          scratch_(scratch),
          singleSeen_(size_t{1} << 16, 0),
          recent_(kRecent, kNoEntry) {}

    // Whether the document of that ordinal must begin a new run.
    bool needsNewRun(uint32_t ordinal) const { return size_ > 0 && ordinal - runFirst_ > 0xFFFF; }

    // Starts the document of that ordinal.
    void beginDocument(uint32_t ordinal) {
        if (size_ == 0) runFirst_ = ordinal;
        doc_ = ordinal;
        inRun_ = uint64_t{ordinal - runFirst_} << 16;
        stamp_ = ordinal + 1;
    }

    void addSingle(CharCode c) {
        if (singleSeen_[c] == stamp_) return;
        singleSeen_[c] = stamp_;
        postings_[size_++] = uint64_t{singleKey(c)} << 32 | inRun_;
    }

    void addPair(GramKey key, uint16_t successor) {
        const uint64_t entry = uint64_t{key} << 32 | inRun_ | successor;
        uint64_t& slot = recent_[((key ^ uint32_t{successor} * 0x85EBCA6Bu) * 0x9E3779B1u) >> (32 - kRecentBits)];
        if (slot == entry) return;
        slot = entry;
        postings_[size_++] = entry;
    }

    // Whether the next character could take the buffer past its budget.
    bool full() const { return size_ + 3 >= capacity_; }
    bool empty() const { return size_ == 0; }

    // Sorts the postings by key, keeping document order within a key (three stable passes);
    // false, the order left undone, when the stop flag rises.
    bool sort(const std::atomic<bool>* stop = nullptr) {
        constexpr size_t kChecked = size_t{1} << 20;  // entries between looks at the flag
        constexpr unsigned kShifts[] = {32u, 43u, 54u};
        // Locals, so that the compiler need not read them again after each entry stored.
        const size_t n = size_;
        uint64_t* from = postings_.get();
        uint64_t* to = scratch_.get();
        // The three digits' counts in one pass.
        std::vector<size_t> starts(3 * (size_t{1} << 11), 0);
        for (size_t i = 0; i < n; ++i)
            for (size_t d = 0; d < 3; ++d) ++starts[(d << 11) + ((from[i] >> kShifts[d]) & 0x7FF)];
        for (size_t d = 0; d < 3; ++d) {
            size_t* digitStarts = starts.data() + (d << 11);
            size_t sum = 0;
            for (size_t b = 0; b < (size_t{1} << 11); ++b) sum += std::exchange(digitStarts[b], sum);
            const unsigned shift = kShifts[d];
            for (size_t block = 0; block < n; block += kChecked) {
                if (stop && stop->load()) return false;
                const size_t end = std::min(n, block + kChecked);
                for (size_t i = block; i < end; ++i) {
                    const uint64_t p = from[i];
                    to[digitStarts[(p >> shift) & 0x7FF]++] = p;
                }
            }
            std::swap(from, to);
            std::swap(postings_, scratch_);
        }
        return true;
    }

    // A place in the sorted postings and the end of the range read from there.
    struct Cursor {
        size_t at = 0, end = 0;
        std::vector<uint16_t> ranks;  // the successors of the document being read out
    };

    // After sort(): a cursor over the lists of keys in [from, to).
    Cursor lists(GramKey from, GramKey to = kNoKey) const { return {keyStart(from), keyStart(to), {}}; }

    // After sort(): the key with as many keys below it as from it on (merging costs by the
    // list more than by the posting).
    GramKey middleKey() const {
        auto keyAt = [&](size_t i) { return static_cast<GramKey>(postings_[i] >> 32); };
        size_t keys = 0;
        for (size_t i = 0; i < size_; ++i) keys += i == 0 || keyAt(i) != keyAt(i - 1);
        for (size_t i = 0, seen = 0;; ++i)
            if ((i == 0 || keyAt(i) != keyAt(i - 1)) && seen++ == keys / 2) return keyAt(i);
    }

    // After sort(): the next key's list at c, false at the end of its range.
    bool next(List& out, Cursor& c) const {
        if (c.at == c.end) return false;
        out.key = static_cast<GramKey>(postings_[c.at] >> 32);
        out.count = 0;
        out.gaps.clear();
        out.successors.clear();
        const bool pair = out.key < kSingleKey;
        for (; c.at < c.end && (postings_[c.at] >> 32) == out.key; ++c.at) {
            const uint32_t doc = runFirst_ + static_cast<uint32_t>(postings_[c.at] >> 16 & 0xFFFF);
            if (out.count > 0 && doc == out.last) {
                if (pair) c.ranks.push_back(static_cast<uint16_t>(postings_[c.at]));
                continue;
            }
            if (out.count == 0) {
                out.first = doc;
            } else {
                appendVarint(out.gaps, doc - out.last);
                if (pair) endDocument(out, c.ranks);
            }
            out.last = doc;
            ++out.count;
            if (pair) c.ranks.push_back(static_cast<uint16_t>(postings_[c.at]));
        }
        if (pair) endDocument(out, c.ranks);
        return true;
    }

    // Lets the postings' memory go: the buffer takes no more.
    void release() {
        postings_.reset();
        size_ = capacity_ = 0;
    }

    // Forgets the postings; those of the document being walked go on from the next run.
    void clear() {
        size_ = 0;
        runFirst_ = doc_;
        inRun_ = 0;
        std::fill(recent_.begin(), recent_.end(), kNoEntry);
    }

private:
    // Where the postings of key and those above begin (kNoKey: the end).
    size_t keyStart(GramKey key) const {
        if (key == kNoKey) return size_;
        return static_cast<size_t>(std::lower_bound(postings_.get(), postings_.get() + size_, uint64_t{key} << 32) -
                                   postings_.get());
    }

    // Appends the successors gathered for the list's last document.
    static void endDocument(List& out, std::vector<uint16_t>& ranks) {
        if (ranks.size() > 1) {
            std::sort(ranks.begin(), ranks.end());
            ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
        }
        out.lastSuccessorsAt = static_cast<uint32_t>(out.successors.size());
        appendSuccessors(out.successors, ranks);
        ranks.clear();
    }

    static constexpr unsigned kRecentBits = 16;
    static constexpr size_t kRecent = size_t{1} << kRecentBits;
    static constexpr uint64_t kNoEntry = UINT64_MAX;  // no key reaches 0xFFFFFFFF
    size_t capacity_;
    std::unique_ptr<uint64_t[]> postings_;
    std::unique_ptr<uint64_t[]>& scratch_;
    size_t size_ = 0;
    std::vector<uint32_t> singleSeen_;  // the stamp of the document each character was last in
    std::vector<uint64_t> recent_;      // entries of pairs lately added
    uint32_t stamp_ = 0, doc_ = 0, runFirst_ = 0;
    uint64_t inRun_ = 0;                // the document's place in the run, << 16
};

bool stopped(const BuildOptions& options) { return options.stop && options.stop->load(); }

// Writes bytes to a file in large blocks.
class BlockWriter {
public:
    explicit BlockWriter(FILE* f) : f_(f) { block_.reserve(kBlock); }
    void putVarint(uint32_t v) { appendVarint(block_, v); }
    void put(const uint8_t* bytes, size_t size) {
        block_.insert(block_.end(), bytes, bytes + size);
        if (block_.size() >= kBlock) flush();
    }
    void put(const std::vector<uint8_t>& bytes) { put(bytes.data(), bytes.size()); }
    bool flush() {
        ok_ = ok_ && writeAll(f_, block_.data(), block_.size());
        flushed_ += block_.size();
        block_.clear();
        return ok_;
    }
    // Bytes put so far.
    uint64_t size() const { return flushed_ + block_.size(); }

    // Puts the bytes of the file from, copied by the system where it can (16 MB at a time, so
    // that the stop flag is seen often); false on a read or write error or when it rises.
    bool putFile(FILE* from, const BuildOptions& options) {
        if (!flush() || std::fflush(f_) != 0 || std::fflush(from) != 0) return false;
        const int in = fileno(from), out = fileno(f_);
        loff_t at = 0;
        for (ssize_t n = 1; n > 0; flushed_ += static_cast<uint64_t>(n)) {
            if (stopped(options)) return false;
            n = copy_file_range(in, &at, out, nullptr, size_t{16} << 20, 0);
            if (n < 0 && at == 0) return putFileByBlocks(from, options);
            if (n < 0) return false;
        }
        // The stream goes on at the end of what the system wrote.
        return std::fseek(f_, 0, SEEK_END) == 0;
    }

private:
    static constexpr size_t kBlock = size_t{1} << 20;
    // putFile on a system that cannot copy between these files.
    bool putFileByBlocks(FILE* from, const BuildOptions& options) {
        std::vector<uint8_t> bytes(kBlock);
        std::rewind(from);
        for (size_t n; (n = std::fread(bytes.data(), 1, bytes.size(), from)) > 0;) {
            if (stopped(options)) return false;
            put(bytes.data(), n);
        }
        return !std::ferror(from) && flush();
    }

    FILE* f_;
    std::vector<uint8_t> block_;
    uint64_t flushed_ = 0;
    bool ok_ = true;
};

// What work cut short ended in: the stop flag, or else a failure.
BuildResult failedOrStopped(const BuildOptions& options) {
    return stopped(options) ? BuildResult::Stopped : BuildResult::Failed;
}

void beginPhase(const BuildOptions& options, BuildPhase phase) {
    if (options.phaseBegins) options.phaseBegins(phase);
}

// A run: the lists of the keys below the build's split key in one file, those of the keys
// from it on in another (the two ranges are merged side by side), and the bytes of each.
struct Run {
    File files[2];
    uint64_t sizes[2] = {0, 0};
};

// Writes the lists of the keys in [from, to) to f as a run holds them, and sets size to its
// bytes: a list after another, as varints the key's distance from the list before's (from 0
// for the first), count, first, last - first, gap bytes, successor bytes and where the last
// document's successors begin; then the gaps and the successors. Most lists are short, so
// their heads are most of a run. False on a write error or when the stop flag rises.
bool writeLists(FILE* f, uint64_t& size, const PostingBuffer& buffer, GramKey from, GramKey to,
                const BuildOptions& options) {
    BlockWriter out(f);
    List l;
    GramKey before = 0;
    uint32_t lists = 0;
    for (PostingBuffer::Cursor c = buffer.lists(from, to); buffer.next(l, c); ++lists) {
        if ((lists & 0xFFF) == 0 && stopped(options)) return false;
        for (uint32_t v : {l.key - before, l.count, l.first, l.last - l.first, static_cast<uint32_t>(l.gaps.size()),
                           static_cast<uint32_t>(l.successors.size()), l.lastSuccessorsAt})
            out.putVarint(v);
        before = l.key;
        out.put(l.gaps);
        out.put(l.successors);
    }
    size = out.size();
    return out.flush() && std::fflush(f) == 0;
}

// Sorts the postings and writes them to the run's files, the lists of the keys below the split
// key and the others. The first run sorted sets split, so that the two key ranges hold about
// as many keys. Writing runs is the slowest work of a build, so the upper range is written
// beside on a thread of its own. False on a write error or when the stop flag rises.
bool writeRun(Run& run, PostingBuffer& buffer, std::optional<GramKey>& split, const BuildOptions& options) {
    beginPhase(options, BuildPhase::WritingRun);
    if (!buffer.sort(options.stop)) return false;
    if (!split) split = buffer.middleKey();
    bool written[2] = {false, false};
    auto write = [&](bool upper) {
        try {
            written[upper] = writeLists(run.files[upper].get(), run.sizes[upper], buffer, upper ? *split : 0,
                                        upper ? kNoKey : *split, options);
        } catch (...) {
        }
    };
    std::thread beside(write, true);
    write(false);
    beside.join();
    buffer.clear();
    return written[0] && written[1];
}

// Where the merge takes lists from: a run file, or the postings not written out.
class ListSource {
public:
    virtual ~ListSource() = default;
    // The next list in key order; false at the end or on a read error (error() tells).
    virtual bool next(List& out) = 0;
    virtual bool error() const { return false; }
};

// The lists of a run file of size bytes, read at offsets of the reader's own.
class RunReader : public ListSource {
public:
    RunReader(FILE* f, uint64_t size) : fd_(fileno(f)), end_(size) {}
    bool next(List& out) override {
        if (available() == 0) return false;  // the end of the run
        uint32_t head[7];
        for (uint32_t& v : head)
            if (!takeVarint(v)) return fail();
        out.key = key_ += head[0];
        out.count = head[1];
        out.first = head[2];
        out.last = head[2] + head[3];
        out.gaps.resize(head[4]);
        out.successors.resize(head[5]);
        out.lastSuccessorsAt = head[6];
        return (take(out.gaps.data(), out.gaps.size()) && take(out.successors.data(), out.successors.size())) ||
               fail();
    }
    bool error() const override { return error_; }

private:
    static constexpr size_t kBlock = size_t{128} << 10;
    // Bytes in the block, reading the next one when it is used up.
    size_t available() {
        if (at_ == block_.size()) {
            block_.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, end_ - offset_)));
            const ssize_t n = block_.empty() ? 0 : pread(fd_, block_.data(), block_.size(), static_cast<off_t>(offset_));
            // A run file that ends early is damaged, not done.
            if (n <= 0 && !block_.empty()) error_ = true;
            block_.resize(n > 0 ? static_cast<size_t>(n) : 0);
            offset_ += block_.size();
            at_ = 0;
        }
        return block_.size() - at_;
    }
    bool take(uint8_t* to, size_t n) {
        while (n > 0) {
            const size_t here = std::min(n, available());
            if (here == 0) return false;
            std::copy_n(block_.data() + at_, here, to);
            at_ += here;
            to += here;
            n -= here;
        }
        return true;
    }
    bool takeVarint(uint32_t& v) {
        v = 0;
        for (unsigned shift = 0; shift < 35; shift += 7) {
            if (available() == 0) return false;
            const uint8_t b = block_[at_++];
            v |= uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool fail() {
        error_ = true;
        return false;
    }
    int fd_;
    uint64_t offset_ = 0, end_;  // of the next block to read, and of the file
    GramKey key_ = 0;  // the key of the list read last
    std::vector<uint8_t> block_;
    size_t at_ = 0;
    bool error_ = false;
};

// The lists of keys in [from, to) of the last postings, not written out, once sorted.
class BufferReader : public ListSource {
public:
    BufferReader(const PostingBuffer& buffer, GramKey from, GramKey to)
        : buffer_(buffer), cursor_(buffer.lists(from, to)) {}
    bool next(List& out) override { return buffer_.next(out, cursor_); }

private:
    const PostingBuffer& buffer_;
    PostingBuffer::Cursor cursor_;
};

// Where the lists of a new index file go, one per key in ascending key order: their bytes to
// the postings, an entry each to the dictionary file, an entry per dictionary block to the
// block table.
class ListOutput {
public:
    ListOutput(FILE* postings, FILE* dict) : postings_(postings), entries_(dict) {}

    void add(GramKey key, const std::vector<uint8_t>& bytes) {
        addEntry(key, Modcrc32::updateCRC32(0, bytes.data(), bytes.size()), bytes.size());
        postings_.put(bytes);
    }
    // Adds the lists another output wrote (the keys above this one's) from its files, once
    // it is finished. False on a read or write error, or when the stop flag is raised.
    bool append(const ListOutput& part, FILE* partPostings, FILE* partDict, const BuildOptions& options) {
        std::vector<uint8_t> bytes(size_t{1} << 20);
        std::rewind(partDict);
        std::optional<DictEntry> pending;  // its length known once the next entry is read
        for (size_t n; (n = std::fread(bytes.data(), kDictEntrySize, bytes.size() / kDictEntrySize, partDict)) > 0;) {
            if (stopped(options)) return false;
            for (size_t i = 0; i < n; ++i) {
                const DictEntry e = decodeDictEntry(bytes.data() + i * kDictEntrySize);
                if (pending) addEntry(pending->key, pending->crc, e.offset - pending->offset);
                pending = e;
            }
        }
        if (pending) addEntry(pending->key, pending->crc, part.postingsLength - pending->offset);
        return !std::ferror(partDict) && postings_.putFile(partPostings, options) && postings_.size() == postingsLength;
    }
    // After the last list: false when something could not be written.
    bool finish() {
        if (keyCount > 0) appendDictEntry(blockTable, block_);
        return postings_.flush() && entries_.flush();
    }

    uint32_t keyCount = 0;
    uint64_t postingsLength = 0;
    std::vector<uint8_t> blockTable;

private:
    // A list's entry: its bytes follow the list before's in the postings.
    void addEntry(GramKey key, uint32_t crc, uint64_t length) {
        entry_.clear();
        appendDictEntry(entry_, {key, crc, postingsLength, 0});
        if (keyCount % kDictBlockEntries == 0) {
            if (keyCount > 0) appendDictEntry(blockTable, block_);
            block_ = {key, 0, postingsLength, 0};
        }
        block_.crc = Modcrc32::updateCRC32(block_.crc, entry_.data(), entry_.size());
        entries_.put(entry_);
        ++keyCount;
        postingsLength += length;
    }

    BlockWriter postings_, entries_;
    std::vector<uint8_t> entry_;
    DictEntry block_;
};

// Merges the sources (each holding later documents than the one before) into out. False on a
// read or write error, or when the stop flag is raised.
bool mergeLists(std::vector<std::unique_ptr<ListSource>>& sources, ListOutput& out, const BuildOptions& options) {
    struct Head {
        GramKey key;
        size_t source;
        bool operator>(const Head& o) const { return key != o.key ? key > o.key : source > o.source; }
    };
    std::vector<List> current(sources.size());
    std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
    for (size_t s = 0; s < sources.size(); ++s)
        if (sources[s]->next(current[s])) heads.push({current[s].key, s});
    std::vector<uint8_t> docs, successors, bytes;
    while (!heads.empty()) {
        if ((out.keyCount & 0xFFF) == 0 && stopped(options)) return false;
        const GramKey key = heads.top().key;
        docs.clear();
        successors.clear();
        bool any = false;
        uint32_t last = 0;
        size_t lastSuccessorsAt = 0;
        while (!heads.empty() && heads.top().key == key) {
            const size_t s = heads.top().source;
            heads.pop();
            const List& l = current[s];
            // A document split between two runs starts the later list where the earlier ended,
            // with the successors of both parts.
            const bool joined = any && l.first == last;
            if (!joined) appendVarint(docs, any ? l.first - last : l.first);
            docs.insert(docs.end(), l.gaps.begin(), l.gaps.end());
            size_t from = 0;
            if (joined && !l.successors.empty()) {
                from = firstSuccessorsEnd(l.successors);
                std::vector<uint16_t> ranks = readSuccessors(successors, lastSuccessorsAt, successors.size());
                const std::vector<uint16_t> more = readSuccessors(l.successors, 0, from);
                ranks.insert(ranks.end(), more.begin(), more.end());
                std::sort(ranks.begin(), ranks.end());
                ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
                successors.resize(lastSuccessorsAt);
                appendSuccessors(successors, ranks);
            }
            if (!joined || l.count > 1) lastSuccessorsAt = successors.size() + l.lastSuccessorsAt - from;
            successors.insert(successors.end(), l.successors.begin() + static_cast<std::ptrdiff_t>(from),
                              l.successors.end());
            any = true;
            last = l.last;
            if (sources[s]->next(current[s])) heads.push({current[s].key, s});
        }
        bytes.clear();
        appendList(bytes, docs, successors);
        out.add(key, bytes);
    }
    for (const auto& s : sources)
        if (s->error()) return false;
    return true;
}

// A name beside target no other builder picks.
std::string temporaryName(const std::string& target) {
    std::random_device random;
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%08x%08x.tmp", random(), random());
    return target + tail;
}

// Removes the files it still names when it goes.
struct TemporaryFiles {
    std::vector<std::string> names;
    ~TemporaryFiles() {
        std::error_code ec;
        for (const std::string& n : names) fs::remove(n, ec);
    }
};

// Contents handed from the thread that reads the library to the one that walks them, holding
// at most a budget of bytes (one content larger than that passes alone).
class ContentQueue {
public:
    explicit ContentQueue(size_t budget) : budget_(budget) {}

    // Waits for room; false once the queue is closed.
    bool push(uint32_t ordinal, store::Bytes content) {
        std::unique_lock lock(mutex_);
        roomLeft_.wait(lock, [&] { return closed_ || held_ == 0 || held_ + content.size() <= budget_; });
        if (closed_) return false;
        held_ += content.size();
        items_.push_back({ordinal, std::move(content)});
        filled_.notify_one();
        return true;
    }

    // Waits for the next content; false once the queue is closed and has given out all it held.
    bool pop(uint32_t& ordinal, store::Bytes& content) {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return false;
        ordinal = items_.front().ordinal;
        content = std::move(items_.front().content);
        items_.pop_front();
        held_ -= content.size();
        roomLeft_.notify_one();
        return true;
    }

    // No more pushes; what is held can still be popped unless it is dropped.
    void close(bool dropHeld = false) {
        std::lock_guard lock(mutex_);
        closed_ = true;
        if (dropHeld) items_.clear();
        filled_.notify_all();
        roomLeft_.notify_all();
    }

private:
    struct Item {
        uint32_t ordinal;
        store::Bytes content;
    };
    const size_t budget_;
    std::mutex mutex_;
    std::condition_variable filled_, roomLeft_;
    std::deque<Item> items_;
    size_t held_ = 0;
    bool closed_ = false;
};

// Walks the contents of a queue into postings on a thread of its own, writing a run whenever
// the postings reach their budget. Reading the library and walking its text run side by side;
// the postings are held in two halves, one filled while the other is sorted and written out on
// a thread of its own, as walking takes longest. The threads are joined when the walker goes.
class PostingWalker {
public:
    PostingWalker(const std::string& indexFile, TemporaryFiles& temporaries, const BuildOptions& options)
        : scratch_(new uint64_t[postingsPerHalf(options)]),
          postings_{PostingBuffer(postingsPerHalf(options), scratch_), PostingBuffer(postingsPerHalf(options), scratch_)},
          indexFile_(indexFile), temporaries_(temporaries), options_(options), thread_([this] { walkAll(); }) {}
    // A walker given up on drops what it has not walked yet.
    ~PostingWalker() {
        queue_.close(true);
        if (thread_.joinable()) thread_.join();
        runWritten();
    }

    // Hands over the next content; false once the walker has failed.
    bool add(uint32_t ordinal, store::Bytes content) { return queue_.push(ordinal, std::move(content)); }

    // Waits until every content handed over is walked; false when a run could not be written.
    bool finish() {
        queue_.close();
        if (thread_.joinable()) thread_.join();
        return runWritten() && written_;
    }

    // After finish(): sorts the postings left in memory and lets the memory of the other half
    // and of sorting go; false when the stop flag rose.
    bool sortHeld() {
        PostingBuffer& held = postings_[filling_];
        if (!held.empty() && !held.sort(options_.stop)) return false;
        if (!held.empty() && !split_) split_ = held.middleKey();
        postings_[filling_ ^ 1].release();
        scratch_.reset();
        return true;
    }

    // After sortHeld(): the runs written, the postings left in memory, the key that parts the
    // lists of both in two ranges (none when nothing was walked), and the characters by the
    // ranks their successors were given.
    const std::vector<std::unique_ptr<Run>>& runs() const { return runs_; }
    const PostingBuffer& postings() const { return postings_[filling_]; }
    std::optional<GramKey> splitKey() const { return split_; }
    const std::vector<CharCode>& ranked() const { return ranks_.ranked(); }

    // A new temporary file beside the index file, removed when the build ends.
    File temporaryFile() {
        temporaries_.names.push_back(temporaryName(indexFile_));
        return File(std::fopen(temporaries_.names.back().c_str(), "w+b"));
    }

private:
    static constexpr size_t kQueueBudget = size_t{16} << 20;

    void walkAll() {
        uint32_t ordinal = 0;
        store::Bytes content;
        while (queue_.pop(ordinal, content)) {
            if (!walk(ordinal, content)) {
                written_ = false;
                queue_.close();
                return;
            }
        }
    }

    bool walk(uint32_t ordinal, const store::Bytes& content) {
        if (postings_[filling_].needsNewRun(ordinal) && !writeNextRun(ordinal)) return false;
        ranks_.seed(content.data(), content.size());
        postings_[filling_].beginDocument(ordinal);
        bool written = true;
        // The last two characters; a pair is added once the character after it is known.
        size_t seen = 0;
        CharCode before = 0, previous = 0;
        forEachChar(content.data(), content.size(), [&](CharCode c) {
            // A run that was not written leaves the postings full: nothing more goes in.
            if (!written) return;
            PostingBuffer& postings = postings_[filling_];
            postings.addSingle(c);
            if (seen >= 2) postings.addPair(pairKey(before, previous), ranks_.rank(c));
            before = std::exchange(previous, c);
            ++seen;
            // A run may end inside a long document; the merge joins its two parts.
            if (postings.full()) written = writeNextRun(ordinal);
        });
        if (written && seen >= 2) postings_[filling_].addPair(pairKey(before, previous), 0);
        return written;
    }

    // Hands the postings filled to a thread that writes them as a run and goes on with the
    // document of ordinal in the other half, once that half's run is written.
    bool writeNextRun(uint32_t ordinal) {
        if (!runWritten()) return false;
        auto run = std::make_unique<Run>();
        for (File& f : run->files)
            if (!(f = temporaryFile())) return false;
        Run& written = *run;
        runs_.push_back(std::move(run));
        PostingBuffer& full = postings_[filling_];
        runWriter_ = std::thread([this, &written, &full] {
            try {
                runWritten_ = writeRun(written, full, split_, options_);
            } catch (...) {
                runWritten_ = false;
            }
        });
        filling_ ^= 1;
        postings_[filling_].beginDocument(ordinal);
        return true;
    }

    // Waits for the run being written; false when it could not be.
    bool runWritten() {
        if (runWriter_.joinable()) runWriter_.join();
        return runWritten_;
    }

    // The budget holds both halves and the one scratch array their sorts share (runs are
    // sorted one at a time).
    static size_t postingsPerHalf(const BuildOptions& options) {
        return std::max<size_t>(4, options.memoryBudget / (3 * sizeof(uint64_t)));
    }

    std::unique_ptr<uint64_t[]> scratch_;
    PostingBuffer postings_[2];
    int filling_ = 0;
    std::thread runWriter_;
    bool runWritten_ = true;
    CharRanks ranks_;
    const std::string& indexFile_;
    TemporaryFiles& temporaries_;
    const BuildOptions& options_;
    std::vector<std::unique_ptr<Run>> runs_;
    std::optional<GramKey> split_;  // set by the first sort, on the thread that sorts
    bool written_ = true;
    ContentQueue queue_{kQueueBudget};
    std::thread thread_;  // last: starts once everything it uses is made
};

// The lists of the walker's runs and of the postings it holds still, merged into out: the
// keys below the split key on this thread, those from it on beside it on another into files of
// their own, appended to out at the end.
bool mergeWalked(PostingWalker& walker, ListOutput& out, const BuildOptions& options) {
    if (!walker.sortHeld()) return false;
    const std::optional<GramKey> split = walker.splitKey();
    if (!split) return out.finish();
    auto merge = [&](bool upper, ListOutput& to) {
        try {
            std::vector<std::unique_ptr<ListSource>> sources;
            for (const auto& run : walker.runs())
                sources.push_back(std::make_unique<RunReader>(run->files[upper].get(), run->sizes[upper]));
            if (!walker.postings().empty())
                sources.push_back(std::make_unique<BufferReader>(walker.postings(), upper ? *split : 0,
                                                                 upper ? kNoKey : *split));
            return mergeLists(sources, to, options);
        } catch (...) {
            return false;
        }
    };
    File upperPostings = walker.temporaryFile(), upperDict = walker.temporaryFile();
    if (!upperPostings || !upperDict) return false;
    ListOutput upper(upperPostings.get(), upperDict.get());
    bool upperMerged = false;
    std::thread upperMerge([&] { upperMerged = merge(true, upper) && upper.finish(); });
    const bool lowerMerged = merge(false, out);
    upperMerge.join();
    return lowerMerged && upperMerged && out.append(upper, upperPostings.get(), upperDict.get(), options) &&
           out.finish();
}

// A document read from the library, waiting to be walked.
struct ReadDocument {
    DocEntry doc;
    store::Bytes content;
};

// Runs read inside one read transaction of book's, so that the rows read belong together;
// nothing else is waited for inside it.
template <typename Read>
void inReadTransaction(store::ctreebook& book, Read&& read) {
    engine::Database& db = *book.myDB();
    bool began = false;
    try {
        db.beginTrans();
        began = true;
    } catch (const engine::Error&) {
        // Engines that refuse (Jet files) read statement by statement.
    }
    try {
        read();
    } catch (...) {
        if (began) db.commitTrans();
        throw;
    }
    if (began) db.commitTrans();
}

size_t bytesHeld(const std::vector<ReadDocument>& read) {
    size_t sum = 0;
    for (const ReadDocument& r : read) sum += r.content.size();
    return sum;
}

// Hands the documents read to the walker, numbering them on from docs' end; false when the
// walker failed.
bool handOver(std::vector<ReadDocument>& read, std::vector<DocEntry>& docs, PostingWalker& walker) {
    for (ReadDocument& r : read) {
        const auto ordinal = static_cast<uint32_t>(docs.size());
        docs.push_back(r.doc);
        if (!r.doc.removed && !walker.add(ordinal, std::move(r.content))) return false;
    }
    read.clear();
    return true;
}

// The decoded content of the content row the recordset stands on, cut to its length; empty
// when it does not decode (the scan skips such a document, and so does the index).
store::Bytes currentContent(store::ctreebook& book) {
    store::Bytes content;
    const int32_t n = book.getCurrNR(content);
    if (n <= 0) return {};
    content.resize(std::min(content.size(), static_cast<size_t>(n)));
    return content;
}

DocEntry fingerprintOfCurrent(engine::Recordset& rs) {
    return {store::longOrZero(rs.field("id")), store::longOrZero(rs.field("size")),
            store::longOrZero(rs.field("crc")), store::boolOrFalse(rs.field("zed"))};
}

// Writes the index file (or, with a base checksum, the update file) at target from the docs
// and the lists writeLists gives out, through a temporary file renamed over target at the end.
BuildResult writeIndexFile(const std::string& target, Header h, const std::vector<DocEntry>& docs,
                           const std::vector<CharCode>& ranked, const std::function<bool(ListOutput&)>& writeLists, TemporaryFiles& temporaries,
                           const BuildOptions& options) {
    if (docs.size() > kMaxDocs) return BuildResult::Failed;
    beginPhase(options, BuildPhase::Merging);
    if (stopped(options)) return BuildResult::Stopped;

    h.docCount = static_cast<uint32_t>(docs.size());
    h.rankCount = static_cast<uint32_t>(ranked.size());
    std::vector<uint8_t> header = encodeHeader(h);
    std::vector<uint8_t> docBytes = encodeDocs(docs);
    // The ranks follow the documents, and the checksum runs over both alike.
    const std::vector<uint8_t> rankBytes = encodeRanks(ranked);
    docBytes.insert(docBytes.end(), rankBytes.begin(), rankBytes.end());
    const std::string temporary = temporaryName(target);
    temporaries.names.push_back(temporary);
    File out(std::fopen(temporary.c_str(), "wb"));
    if (!out || !writeAll(out.get(), header.data(), header.size()) ||
        !writeAll(out.get(), docBytes.data(), docBytes.size()))
        return BuildResult::Failed;
    temporaries.names.push_back(temporaryName(target));
    File dict(std::fopen(temporaries.names.back().c_str(), "w+b"));
    if (!dict) return BuildResult::Failed;
    ListOutput lists(out.get(), dict.get());
    if (!writeLists(lists)) return failedOrStopped(options);
    h.keyCount = lists.keyCount;
    h.postingsLength = lists.postingsLength;
    const std::vector<uint8_t>& blockTable = lists.blockTable;
    beginPhase(options, BuildPhase::Writing);
    if (stopped(options)) return BuildResult::Stopped;
    h.postingsOffset = header.size() + docBytes.size();
    h.dictOffset = h.postingsOffset + h.postingsLength;
    h.fileSize = h.dictOffset + (uint64_t{h.keyCount} + dictBlocks(h.keyCount)) * kDictEntrySize;
    BlockWriter dictionary(out.get());
    if (!dictionary.putFile(dict.get(), options) || dictionary.size() != uint64_t{h.keyCount} * kDictEntrySize)
        return failedOrStopped(options);
    if (!writeAll(out.get(), blockTable.data(), blockTable.size())) return BuildResult::Failed;
    header = encodeHeader(h);
    uint32_t crc = Modcrc32::updateCRC32(headerChecksumStart(header), docBytes.data(), docBytes.size());
    h.checksum = Modcrc32::updateCRC32(crc, blockTable.data(), blockTable.size());
    header = encodeHeader(h);
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 || !writeAll(out.get(), header.data(), header.size()) ||
        std::fclose(out.release()) != 0)
        return BuildResult::Failed;
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) return BuildResult::Failed;
    std::erase(temporaries.names, temporary);
    return BuildResult::Built;
}

// Ends the reading (the walker walks what it was handed) and writes target, an index file or
// (with the checksum of the index file it updates) an update file, when the library stayed as
// it was while it was read.
BuildResult finishBuild(store::ctreebook& book, PostingWalker& walker, const LibraryIdentity& before,
                        uint32_t baseChecksum, const std::string& target, const std::vector<DocEntry>& docs,
                        TemporaryFiles& temporaries, const BuildOptions& options) {
    book.closeDB();
    if (!walker.finish()) return failedOrStopped(options);
    if (stopped(options)) return BuildResult::Stopped;
    if (identityOf(before.path, before.contentTable) != before) return BuildResult::Changed;
    Header h;
    h.library = before;
    h.baseChecksum = baseChecksum;
    return writeIndexFile(
        target, h, docs, walker.ranked(), [&](ListOutput& out) { return mergeWalked(walker, out, options); },
        temporaries, options);
}

void prepareCacheFolder(const std::string& indexFile) {
    std::error_code ec;
    fs::create_directories(fs::path(indexFile).parent_path(), ec);
    fs::permissions(fs::path(indexFile).parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
}

// The content rows' fingerprints in id order, read without their contents; cut short when
// the stop flag rises.
std::vector<DocEntry> contentRows(store::ctreebook& book, const BuildOptions& options) {
    beginPhase(options, BuildPhase::Listing);
    std::vector<DocEntry> rows;
    engine::Recordset& rs = *book.nrRS();
    for (rs.moveFirst(); !rs.eof() && !((rows.size() & 0xFF) == 0 && stopped(options)); rs.moveNext())
        rows.push_back(fingerprintOfCurrent(rs));
    std::sort(rows.begin(), rows.end(), [](const DocEntry& a, const DocEntry& b) { return a.id < b.id; });
    return rows;
}

}  // namespace

BuildResult buildIndex(const std::string& libraryFile, const std::string& treeTable,
                       const std::string& contentTable, const std::string& indexFile,
                       const BuildOptions& options) {
    const std::optional<LibraryIdentity> before = identityOf(libraryFile, contentTable);
    if (!before) return BuildResult::Failed;
    prepareCacheFolder(indexFile);

    store::ctreebook book;
    book.setReadOnlyOpen(true);
    if (!book.openDB(libraryFile, treeTable, contentTable) || !book.nrRS()) return BuildResult::Failed;
    engine::Recordset& rs = *book.nrRS();

    TemporaryFiles temporaries;
    std::vector<DocEntry> docs;
    PostingWalker walker(indexFile, temporaries, options);
    beginPhase(options, BuildPhase::Reading);
    uint64_t done = 0, total = 0;
    try {
        total = static_cast<uint64_t>(std::max(0L, rs.recordCount()));
        rs.moveFirst();
        std::vector<ReadDocument> read;
        bool ordered = true;
        while (!rs.eof()) {
            if (stopped(options)) return BuildResult::Stopped;
            inReadTransaction(book, [&] {
                for (int i = 0; i < kBatch && !rs.eof() && ordered && bytesHeld(read) < kBatchBytes;
                     ++i, ++done, rs.moveNext()) {
                    ReadDocument r{fingerprintOfCurrent(rs), currentContent(book)};
                    // Ordinals follow ids; rows out of id order would be damage the index cannot hold.
                    const int32_t last = !read.empty() ? read.back().doc.id : !docs.empty() ? docs.back().id : 0;
                    ordered = last == 0 || r.doc.id > last;
                    r.doc.removed = r.content.empty();  // kept, so that an update knows it unchanged
                    read.push_back(std::move(r));
                }
            });
            if (!ordered) return BuildResult::Failed;
            if (!handOver(read, docs, walker)) return failedOrStopped(options);
            if (options.progress) options.progress(done, std::max(done, total));
        }
    } catch (...) {
        return BuildResult::Failed;
    }
    const BuildResult result = finishBuild(book, walker, *before, 0, indexFile, docs, temporaries, options);
    // An update made for the index file replaced is of no use any more.
    std::error_code ec;
    if (result == BuildResult::Built) fs::remove(updateFileFor(indexFile), ec);
    return result;
}

BuildResult updateIndex(const std::string& libraryFile, const std::string& treeTable,
                        const std::string& contentTable, const std::string& indexFile,
                        const BuildOptions& options) {
    const std::shared_ptr<ContentIndex> built = ContentIndex::openAsBuilt(indexFile);
    const bool known = built && options.known && options.known->indexed == built->library();
    const std::optional<LibraryIdentity> before = known ? options.known->now : identityOf(libraryFile, contentTable);
    if (!built || built->damaged() || built->checksum() == 0 || !before ||
        !(built->library().path == before->path && built->library().contentTable == contentTable))
        return buildIndex(libraryFile, treeTable, contentTable, indexFile, options);
    prepareCacheFolder(indexFile);

    store::ctreebook book;
    book.setReadOnlyOpen(true);
    if (!book.openDB(libraryFile, treeTable, contentTable) || !book.nrRS()) return BuildResult::Failed;

    // The documents to read again: those written since, or else those whose row is not as
    // indexed and those gone; and those the update file holds already (it is written anew).
    std::vector<int32_t> ids;
    if (known) {
        ids = options.known->ids;
    } else {
        std::vector<DocEntry> rows;
        try {
            inReadTransaction(book, [&] { rows = contentRows(book, options); });
        } catch (...) {
            // An engine that cannot list the rows so has the whole library read instead.
            book.closeDB();
            return buildIndex(libraryFile, treeTable, contentTable, indexFile, options);
        }
        if (stopped(options)) return BuildResult::Stopped;
        const std::vector<DocEntry> indexed = built->documents();
        std::vector<DocEntry> changed, gone;
        std::set_difference(rows.begin(), rows.end(), indexed.begin(), indexed.end(), std::back_inserter(changed),
                            [](const DocEntry& a, const DocEntry& b) {
                                return a.id != b.id ? a.id < b.id : std::tie(a.size, a.crc, a.zed) < std::tie(b.size, b.crc, b.zed);
                            });
        auto byId = [](const DocEntry& a, const DocEntry& b) { return a.id < b.id; };
        std::set_difference(indexed.begin(), indexed.end(), rows.begin(), rows.end(), std::back_inserter(gone), byId);
        for (const DocEntry& d : changed) ids.push_back(d.id);
        for (const DocEntry& d : gone) ids.push_back(d.id);
    }
    for (const DocEntry& d : built->updatedDocuments()) ids.push_back(d.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    TemporaryFiles temporaries;
    std::vector<DocEntry> docs;
    PostingWalker walker(indexFile, temporaries, options);
    beginPhase(options, BuildPhase::Reading);
    try {
        std::vector<ReadDocument> read;
        engine::Recordset& rs = *book.nrRS();
        for (size_t at = 0; at < ids.size();) {
            if (stopped(options)) return BuildResult::Stopped;
            inReadTransaction(book, [&] {
                for (int i = 0; i < kBatch && at < ids.size() && bytesHeld(read) < kBatchBytes; ++i, ++at) {
                    // A document gone, or one that no longer decodes, is taken out of the index.
                    ReadDocument r{{ids[at], 0, 0, false, true}, {}};
                    const int32_t n = book.getNR(ids[at], r.content);
                    if (!rs.noMatch() && !rs.eof() && !rs.bof() && store::longOrZero(rs.field("id")) == ids[at])
                        r.doc = fingerprintOfCurrent(rs);
                    r.doc.removed = n <= 0;
                    r.content.resize(n > 0 ? std::min(r.content.size(), static_cast<size_t>(n)) : 0);
                    read.push_back(std::move(r));
                }
            });
            if (!handOver(read, docs, walker)) return failedOrStopped(options);
            if (options.progress) options.progress(at, ids.size());
        }
    } catch (...) {
        return BuildResult::Failed;
    }
    const BuildResult result =
        finishBuild(book, walker, *before, built->checksum(), updateFileFor(indexFile), docs, temporaries, options);
    if (result != BuildResult::Built || options.mergeRatio == 0) return result;
    const std::shared_ptr<ContentIndex> updated = ContentIndex::openAsBuilt(indexFile);
    // The merge may be stopped or fail: the index and its update stay as they are, whole.
    if (updated && updated->updateFileSize() > options.mergeAbove &&
        updated->updateFileSize() * options.mergeRatio > updated->fileSize() - updated->updateFileSize())
        mergeUpdate(indexFile, options);
    return result;
}

BuildResult mergeUpdate(const std::string& indexFile, const BuildOptions& options) {
    const std::shared_ptr<ContentIndex> index = ContentIndex::openAsBuilt(indexFile);
    if (!index || index->damaged()) return BuildResult::Failed;
    Header h;
    h.library = index->library();
    TemporaryFiles temporaries;
    const std::vector<CharCode> ranked = index->rankedCharacters();
    std::vector<uint16_t> rankOf(size_t{1} << 16, 0);
    for (size_t r = 0; r < ranked.size(); ++r) rankOf[ranked[r]] = static_cast<uint16_t>(r + 1);
    std::vector<uint8_t> docs, successors, bytes;
    std::vector<uint16_t> ranks;
    const BuildResult result = writeIndexFile(
        indexFile, h, index->documents(), ranked,
        [&](ListOutput& out) {
            const bool whole = index->forEachList([&](GramKey key, const Postings& list) {
                if ((out.keyCount & 0xFFF) == 0 && stopped(options)) return false;
                docs.clear();
                successors.clear();
                for (size_t i = 0; i < list.docs.size(); ++i) {
                    appendVarint(docs, i == 0 ? list.docs[0] : list.docs[i] - list.docs[i - 1]);
                    if (list.ends.empty()) continue;
                    ranks.clear();
                    for (uint32_t at = i == 0 ? 0 : list.ends[i - 1]; at < list.ends[i]; ++at)
                        ranks.push_back(list.successors[at] == kEndOfText ? 0 : rankOf[list.successors[at]]);
                    std::sort(ranks.begin(), ranks.end());
                    appendSuccessors(successors, ranks);
                }
                bytes.clear();
                appendList(bytes, docs, successors);
                out.add(key, bytes);
                return true;
            });
            return whole && out.finish();
        },
        temporaries, options);
    std::error_code ec;
    if (result == BuildResult::Built) fs::remove(updateFileFor(indexFile), ec);
    return result;
}

}  // namespace cindex
