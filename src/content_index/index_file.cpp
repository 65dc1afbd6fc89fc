// Encoding the content index file, and opening and answering from one.
#include "content_index/index_file.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "util/codepage.h"
#include "util/crc32.h"

namespace cindex {

namespace {

// Integers are stored little-endian throughout the file.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t get32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint64_t get64(const uint8_t* p) { return uint64_t{get32(p)} | uint64_t{get32(p + 4)} << 32; }

// clear() resets the eof and fail flags left by an earlier read so the seek can take effect. A
// zero length succeeds without reading.
bool readAt(std::ifstream& in, uint64_t offset, std::vector<uint8_t>& out, size_t length) {
    out.resize(length);
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return length == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()),
                                                     static_cast<std::streamsize>(length)));
}

}  // namespace

// Reads 7 bits per byte, lowest first, while bit 0x80 is set. It stops at end or after five bytes,
// and an unfinished varint gives false. For example, 0x96 0x01 reads as 150.
bool readVarint(const std::vector<uint8_t>& bytes, size_t& at, size_t end, uint64_t& v) {
    v = 0;
    for (int shift = 0; at < end && shift < 35; shift += 7) {
        const uint8_t b = bytes[at++];
        v |= uint64_t{b & 0x7Fu} << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// For example, 300 is written as 0xAC 0x02.
void appendVarint(std::vector<uint8_t>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// The field order matches the offsets openFile reads: the magic, version at 8, checksum at 12,
// library size at 16, and so on to the rank count at 104. The path and table bytes follow, with
// their lengths kept at 44 and 48.
std::vector<uint8_t> encodeHeader(const Header& h) {
    std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
    put32(out, h.version);
    put32(out, h.checksum);
    put64(out, h.library.size);
    put64(out, static_cast<uint64_t>(h.library.mtimeNs));
    put32(out, h.library.changeCounter);
    put32(out, h.docCount);
    put32(out, h.keyCount);
    put32(out, static_cast<uint32_t>(h.library.path.size()));
    put32(out, static_cast<uint32_t>(h.library.contentTable.size()));
    put32(out, h.baseChecksum);
    put64(out, h.postingsOffset);
    put64(out, h.postingsLength);
    put64(out, h.dictOffset);
    put64(out, h.fileSize);
    put64(out, h.library.walSize);
    put64(out, static_cast<uint64_t>(h.library.walMtimeNs));
    put32(out, h.rankCount);
    out.insert(out.end(), h.library.path.begin(), h.library.path.end());
    out.insert(out.end(), h.library.contentTable.begin(), h.library.contentTable.end());
    return out;
}

std::vector<uint8_t> encodeDocs(const std::vector<DocEntry>& docs) {
    std::vector<uint8_t> out;
    out.reserve(docs.size() * kDocEntrySize);
    for (const DocEntry& d : docs) {
        put32(out, static_cast<uint32_t>(d.id));
        put32(out, static_cast<uint32_t>(d.size));
        put32(out, static_cast<uint32_t>(d.crc));
        // Each entry is four 32-bit fields; the flags hold bit 1 for zed and bit 2 for removed.
        put32(out, (d.zed ? 1u : 0u) | (d.removed ? 2u : 0u));
    }
    return out;
}

// Ranks must be strictly ascending. The first is stored as it is and each later one as its gap
// minus one, shifted left with the low bit telling whether more follow. For example, {0,3,4} is
// written as 1, 5, 0.
void appendSuccessors(std::vector<uint8_t>& out, const std::vector<uint16_t>& ranks) {
    for (size_t i = 0; i < ranks.size(); ++i) {
        const uint32_t value = i == 0 ? ranks[0] : ranks[i] - ranks[i - 1] - 1u;
        appendVarint(out, value << 1 | (i + 1 < ranks.size() ? 1u : 0u));
    }
}

// A single key's list has no successors, so readList requires its documents part to fill the rest
// of the list.
void appendList(std::vector<uint8_t>& out, const std::vector<uint8_t>& docsPart,
                const std::vector<uint8_t>& successorsPart) {
    appendVarint(out, static_cast<uint32_t>(docsPart.size()));
    out.insert(out.end(), docsPart.begin(), docsPart.end());
    out.insert(out.end(), successorsPart.begin(), successorsPart.end());
}

// A character's place in this table, plus one, is its rank; rank 0 stands for the end of the text.
std::vector<uint8_t> encodeRanks(const std::vector<CharCode>& ranked) {
    std::vector<uint8_t> out;
    out.reserve(ranked.size() * 2);
    for (CharCode c : ranked) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// The length is left 0 here; readBlock derives it from the next entry's offset.
DictEntry decodeDictEntry(const uint8_t* p) { return {get32(p), get32(p + 4), get64(p + 8), 0}; }

void appendDictEntry(std::vector<uint8_t>& out, const DictEntry& e) {
    put32(out, e.key);
    put32(out, e.crc);
    put64(out, e.offset);
}

// The checksum starts after the magic, version and checksum fields (bytes 0..15), so it covers the
// library fields, counts, offsets and names.
uint32_t headerChecksumStart(const std::vector<uint8_t>& header) {
    return Modcrc32::updateCRC32(0, header.data() + 16, header.size() - 16);
}

std::shared_ptr<ContentIndex> ContentIndex::open(const std::string& indexFile,
                                                 const LibraryIdentity& library, bool verifyAll) {
    return openWithUpdate(indexFile, &library, verifyAll);
}

std::shared_ptr<ContentIndex> ContentIndex::openAsBuilt(const std::string& indexFile) {
    return openWithUpdate(indexFile, nullptr, false);
}

std::shared_ptr<ContentIndex> ContentIndex::openWithUpdate(const std::string& indexFile,
                                                           const LibraryIdentity* library, bool verifyAll) {
    // An update file names the index file it belongs to by that file's checksum; one made for
    // another index file, or for another library state, is passed over.
    std::shared_ptr<ContentIndex> update = openFile(updateFileFor(indexFile), library, true, verifyAll);
    if (update) {
        std::shared_ptr<ContentIndex> base = openFile(indexFile, nullptr, false, verifyAll);
        if (base && base->checksum_ == update->baseChecksum_) {
            base->library_ = update->library_;
            base->update_ = std::move(update);
            return base;
        }
    }
    // With no matching update file, the index file alone must match the library.
    return openFile(indexFile, library, false, verifyAll);
}

std::shared_ptr<ContentIndex> ContentIndex::openFile(const std::string& indexFile, const LibraryIdentity* library,
                                                     bool isUpdate, bool verifyAll) {
    std::shared_ptr<ContentIndex> index(new ContentIndex);
    std::ifstream& in = index->file_;
    in.open(indexFile, std::ios::binary);
    if (!in) return nullptr;
    std::error_code ec;
    const uint64_t actualSize = std::filesystem::file_size(indexFile, ec);
    if (ec || actualSize < kHeaderSize) return nullptr;

    std::vector<uint8_t> header;
    if (!readAt(in, 0, header, kHeaderSize)) return nullptr;
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) return nullptr;
    const uint8_t* p = header.data();
    Header h;
    h.version = get32(p + 8);
    h.checksum = get32(p + 12);
    h.library.size = get64(p + 16);
    h.library.mtimeNs = static_cast<int64_t>(get64(p + 24));
    h.library.changeCounter = get32(p + 32);
    h.docCount = get32(p + 36);
    h.keyCount = get32(p + 40);
    const uint32_t pathLen = get32(p + 44), tableLen = get32(p + 48);
    h.baseChecksum = get32(p + 52);
    h.postingsOffset = get64(p + 56);
    h.postingsLength = get64(p + 64);
    h.dictOffset = get64(p + 72);
    h.fileSize = get64(p + 80);
    h.library.walSize = get64(p + 88);
    h.library.walMtimeNs = static_cast<int64_t>(get64(p + 96));
    h.rankCount = get32(p + 104);
    // A recorded size other than the actual one rejects a file written only in part. A nonzero
    // base checksum must appear in update files alone.
    if (h.version != kVersion || h.fileSize != actualSize || pathLen > kMaxPath || h.rankCount >= kEndOfText ||
        tableLen > kMaxPath || h.docCount > kMaxDocs || (h.baseChecksum != 0) != isUpdate)
        return nullptr;
    // The file is laid out as: header, names, document entries, ranks, postings, the dictionary's
    // keyCount entries, and then its block table at the end.
    const uint64_t docsOffset = kHeaderSize + pathLen + tableLen;
    const uint64_t blockCount = dictBlocks(h.keyCount);
    const uint64_t ranksOffset = docsOffset + uint64_t{h.docCount} * kDocEntrySize;
    if (h.postingsOffset != ranksOffset + uint64_t{h.rankCount} * 2 ||
        h.postingsLength > actualSize || h.dictOffset != h.postingsOffset + h.postingsLength ||
        h.dictOffset > actualSize ||
        (actualSize - h.dictOffset) != (uint64_t{h.keyCount} + blockCount) * kDictEntrySize)
        return nullptr;

    std::vector<uint8_t> names, docBytes, rankBytes, blockBytes;
    // Everything except the postings and the dictionary entries is read now; those are read
    // lazily, block by block and list by list.
    if (!readAt(in, kHeaderSize, names, pathLen + tableLen) ||
        !readAt(in, docsOffset, docBytes, size_t{h.docCount} * kDocEntrySize) ||
        !readAt(in, ranksOffset, rankBytes, size_t{h.rankCount} * 2) ||
        !readAt(in, h.dictOffset + uint64_t{h.keyCount} * kDictEntrySize, blockBytes, blockCount * kDictEntrySize))
        return nullptr;
    h.library.path.assign(names.begin(), names.begin() + pathLen);
    h.library.contentTable.assign(names.begin() + pathLen, names.end());
    // The identity is compared before the checksum is computed, so a file for another state is
    // refused cheaply.
    if (library && !(h.library == *library)) return nullptr;
    header.insert(header.end(), names.begin(), names.end());
    // The dictionary blocks are covered by the crc in their block-table entries and each list by
    // the crc in its dictionary entry. This checksum covers the rest.
    uint32_t crc = headerChecksumStart(header);
    crc = Modcrc32::updateCRC32(crc, docBytes.data(), docBytes.size());
    crc = Modcrc32::updateCRC32(crc, rankBytes.data(), rankBytes.size());
    crc = Modcrc32::updateCRC32(crc, blockBytes.data(), blockBytes.size());
    // A file has postings exactly when it has keys.
    if (crc != h.checksum || (h.keyCount == 0) != (h.postingsLength == 0)) return nullptr;

    // The block table: first keys and offsets strictly ascending from offset 0 (every list
    // holds at least one byte).
    index->blocks_.resize(blockCount);
    for (uint64_t b = 0; b < blockCount; ++b) {
        const DictEntry e = decodeDictEntry(blockBytes.data() + b * kDictEntrySize);
        const DictEntry* previous = b > 0 ? &index->blocks_[b - 1] : nullptr;
        if (previous ? e.key <= previous->key || e.offset <= previous->offset : e.offset != 0) return nullptr;
        if (e.offset >= h.postingsLength) return nullptr;
        index->blocks_[b] = e;
    }

    index->docs_.resize(h.docCount);
    for (uint32_t i = 0; i < h.docCount; ++i) {
        const uint8_t* d = docBytes.data() + size_t{i} * kDocEntrySize;
        const uint32_t flags = get32(d + 12);
        index->docs_[i] = {static_cast<int32_t>(get32(d)), static_cast<int32_t>(get32(d + 4)),
                           static_cast<int32_t>(get32(d + 8)), (flags & 1) != 0, (flags & 2) != 0};
        // Document ids must be strictly ascending. The set operations on candidate ids and the
        // merges of two files rely on this.
        if (i > 0 && index->docs_[i].id <= index->docs_[i - 1].id) return nullptr;
    }
    // Each character has one rank; the end of the text has none.
    index->rankOf_.assign(size_t{1} << 16, 0);
    index->ranked_.resize(h.rankCount);
    for (uint32_t r = 0; r < h.rankCount; ++r) {
        const auto c = static_cast<CharCode>(rankBytes[2 * r] | rankBytes[2 * r + 1] << 8);
        if (c == kEndOfText || index->rankOf_[c] != 0) return nullptr;
        index->ranked_[r] = c;
        index->rankOf_[c] = static_cast<uint16_t>(r + 1);
    }
    index->library_ = h.library;
    index->checksum_ = h.checksum;
    index->baseChecksum_ = h.baseChecksum;
    index->keyCount_ = h.keyCount;
    index->postingsOffset_ = h.postingsOffset;
    index->postingsLength_ = h.postingsLength;
    index->dictOffset_ = h.dictOffset;
    index->fileSize_ = actualSize;
    // verifyAll reads every block and every list, with successors for pairs, so any damage fails
    // the open instead of showing up later in a search.
    if (verifyAll)
        for (uint64_t b = 0; b < blockCount; ++b) {
            const std::optional<std::vector<DictEntry>> entries = index->readBlock(b);
            if (!entries) return nullptr;
            for (const DictEntry& e : *entries)
                if (!index->readList(e, e.key < kSingleKey)) return nullptr;
        }
    return index;
}

bool ContentIndex::current() const {
    const std::optional<LibraryIdentity> now = identityOf(library_.path, library_.contentTable);
    return now && *now == library_;
}

std::optional<std::vector<DictEntry>> ContentIndex::readBlock(uint64_t b) {
    // Block b holds entries from b times kDictBlockEntries onward; only the last block may be
    // shorter.
    const uint64_t first = b * kDictBlockEntries;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kDictBlockEntries, keyCount_ - first));
    std::vector<uint8_t> bytes;
    bool read = false;
    {
        // The single stream is shared, so its seek and read must happen together under the lock.
        std::lock_guard<std::mutex> hold(readLock_);
        read = readAt(file_, dictOffset_ + first * kDictEntrySize, bytes, count * kDictEntrySize);
    }
    // The block as the table describes it: its checksum, first key and offset, and keys and
    // offsets strictly ascending up to where the next block's keys and lists begin.
    if (read && Modcrc32::updateCRC32(0, bytes.data(), bytes.size()) == blocks_[b].crc) {
        std::vector<DictEntry> entries(count);
        const bool lastBlock = b + 1 == blocks_.size();
        const uint64_t end = lastBlock ? postingsLength_ : blocks_[b + 1].offset;
        bool whole = true;
        for (size_t i = 0; i < count && whole; ++i) {
            entries[i] = decodeDictEntry(bytes.data() + i * kDictEntrySize);
            whole = i == 0 ? entries[0].key == blocks_[b].key && entries[0].offset == blocks_[b].offset
                           : entries[i].key > entries[i - 1].key && entries[i].offset > entries[i - 1].offset;
            // Each length is the next offset minus this one. For example, offsets 0, 40 and 90
            // with the next block at 130 give lengths 40, 50 and 40.
            if (i > 0) entries[i - 1].length = entries[i].offset - entries[i - 1].offset;
        }
        if (whole && entries.back().offset < end && (lastBlock || entries.back().key < blocks_[b + 1].key)) {
            entries.back().length = end - entries.back().offset;
            return entries;
        }
    }
    // Damage is remembered; from then on the index gives no answers.
    damaged_ = true;
    return std::nullopt;
}

std::optional<DictEntry> ContentIndex::find(GramKey key) {
    // The block before the first one whose first key exceeds key is the only one that can hold
    // key. A key below every block's first key is absent.
    const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), key,
                                        [](GramKey k, const DictEntry& b) { return k < b.key; });
    if (after == blocks_.begin()) return std::nullopt;
    const std::optional<std::vector<DictEntry>> entries = readBlock(static_cast<uint64_t>(after - blocks_.begin() - 1));
    if (!entries) return std::nullopt;
    const auto at = std::lower_bound(entries->begin(), entries->end(), key,
                                     [](const DictEntry& e, GramKey k) { return e.key < k; });
    if (at == entries->end() || at->key != key) return std::nullopt;
    return *at;
}


std::optional<Postings> ContentIndex::readList(const DictEntry& e, bool withSuccessors) {
    std::vector<uint8_t> bytes;
    bool read = false;
    // A length past the postings is damage, and nothing is read for it.
    if (e.length <= postingsLength_) {
        std::lock_guard<std::mutex> hold(readLock_);
        read = readAt(file_, postingsOffset_ + e.offset, bytes, static_cast<size_t>(e.length));
    }
    Postings list;
    // Damage: a length past the list, an unfinished varint, a gap of 0, a place past the
    // table, a rank past the ranks, successors missing or left over.
    const bool pair = e.key < kSingleKey;
    bool whole = read && Modcrc32::updateCRC32(0, bytes.data(), bytes.size()) == e.crc;
    size_t at = 0;
    uint64_t docsLength = 0;
    // The list starts with the byte length of its documents part. For a single key, that part must
    // take up all the rest.
    whole = whole && readVarint(bytes, at, bytes.size(), docsLength) && docsLength <= bytes.size() - at &&
            (pair || docsLength == bytes.size() - at);
    const size_t docsEnd = whole ? at + static_cast<size_t>(docsLength) : 0;
    uint64_t value = 0;
    while (whole && at < docsEnd) {
        uint64_t v = 0;
        const bool first = list.docs.empty();
        // The first value is an ordinal and each later one a positive gap. For example, 2, 3, 1
        // give ordinals 2, 5 and 6, each of which must be below the document count.
        value = first ? 0 : value;
        whole = readVarint(bytes, at, docsEnd, v) && (first || v != 0) && (value += v) < docs_.size();
        if (whole) list.docs.push_back(static_cast<uint32_t>(value));
    }
    whole = whole && !list.docs.empty();
    // For each document, its successor ranks are read, and ends records the running count. The
    // document's successors are then the ones between the previous end and its own.
    if (whole && pair && withSuccessors) {
        list.ends.reserve(list.docs.size());
        for (size_t d = 0; d < list.docs.size() && whole; ++d) {
            uint64_t rank = 0, v = 0;
            bool more = true;
            for (bool first = true; more && whole; first = false) {
                whole = readVarint(bytes, at, bytes.size(), v) && (rank += (v >> 1) + (first ? 0 : 1)) <= ranked_.size();
                more = (v & 1) != 0;
                if (whole) list.successors.push_back(static_cast<uint16_t>(rank));
            }
            list.ends.push_back(static_cast<uint32_t>(list.successors.size()));
        }
        // Pair lists read without successors leave their successor bytes unchecked.
        whole = whole && at == bytes.size();
    }
    if (whole) return list;
    damaged_ = true;
    return std::nullopt;
}

std::optional<std::vector<uint32_t>> ContentIndex::partDocuments(const DictEntry& e, const KeyPart& part) {
    std::optional<Postings> list = readList(e, part.followed);
    if (!list) return std::nullopt;
    if (!part.followed) return std::move(list->docs);
    // A successor this file never ranked follows the pair in none of its documents, so the result
    // is empty.
    const uint16_t wanted = rankOf_[part.successor];
    std::vector<uint32_t> docs;
    if (wanted == 0) return docs;
    for (size_t d = 0, from = 0; d < list->docs.size(); from = list->ends[d++]) {
        const auto begin = list->successors.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = list->successors.begin() + list->ends[d];
        // A document's ranks are ascending, so a binary search finds the wanted one.
        if (std::binary_search(begin, end, wanted)) docs.push_back(list->docs[d]);
    }
    return docs;
}

std::optional<std::vector<int32_t>> ContentIndex::candidates(const std::vector<uint8_t>& key) {
    if (!current()) return std::nullopt;
    return candidatesAsIndexed(key);
}

std::optional<std::vector<int32_t>> ContentIndex::candidatesAsIndexed(const std::vector<uint8_t>& key) {
    // Damage found earlier makes every later key go unanswered.
    if (damaged()) return std::nullopt;
    const std::vector<KeyPart> parts = partsOf(key);
    // A key with no whole character gives no answer rather than an empty one.
    if (parts.empty()) return std::nullopt;
    std::optional<std::vector<int32_t>> ids = fileCandidates(parts);
    if (!ids || !update_) return ids;
    // A document the update holds is answered by the update; one it removed by neither.
    const std::optional<std::vector<int32_t>> updated = update_->fileCandidates(parts);
    if (!updated) return std::nullopt;
    std::vector<int32_t> kept;
    std::vector<int32_t> touched;
    // Every document the update holds, removed ones included, drops out of the index file's
    // answer. For example, base {2,5,9}, update documents {5,7} and update candidates {7} give
    // {2,7,9}.
    for (const DocEntry& d : update_->docs_) touched.push_back(d.id);
    std::set_difference(ids->begin(), ids->end(), touched.begin(), touched.end(), std::back_inserter(kept));
    std::vector<int32_t> both;
    std::set_union(kept.begin(), kept.end(), updated->begin(), updated->end(), std::back_inserter(both));
    return both;
}

std::optional<std::vector<int32_t>> ContentIndex::fileCandidates(const std::vector<KeyPart>& parts) {
    std::vector<std::pair<DictEntry, KeyPart>> lists;
    for (const KeyPart& part : parts) {
        const std::optional<DictEntry> e = find(part.key);
        // find gives nothing both for a missing key and for damage; the flag tells the two apart.
        if (damaged_) return std::nullopt;
        // A missing part proves no document holds the key, so the answer is empty rather than
        // none.
        if (!e) return std::vector<int32_t>{};  // a key no document holds
        lists.emplace_back(*e, part);
    }
    // The shortest lists first: the intersection shrinks soonest.
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
        return a.first.length != b.first.length ? a.first.length < b.first.length : a.first.offset < b.first.offset;
    });
    std::optional<std::vector<uint32_t>> found = partDocuments(lists.front().first, lists.front().second);
    if (!found) return std::nullopt;
    // The loop stops early once the intersection is empty, so the remaining lists are never read.
    for (size_t i = 1; i < lists.size() && !found->empty(); ++i) {
        std::optional<std::vector<uint32_t>> next = partDocuments(lists[i].first, lists[i].second);
        if (!next) return std::nullopt;
        std::vector<uint32_t> both;
        std::set_intersection(found->begin(), found->end(), next->begin(), next->end(),
                              std::back_inserter(both));
        *found = std::move(both);
    }
    std::vector<int32_t> ids;
    ids.reserve(found->size());
    // Ordinals ascend with ids, so the ids come out ascending.
    for (uint32_t ordinal : *found) ids.push_back(docs_[ordinal].id);
    return ids;
}

bool ContentIndex::forEachList(const std::function<bool(GramKey, const Postings&)>& visit) {
    // Each file's documents' places among documents(): an update's document replaces the
    // index file's of the same id (kNone).
    constexpr uint32_t kNone = UINT32_MAX;
    const std::vector<DocEntry> none;
    const std::vector<DocEntry>& updated = update_ ? update_->docs_ : none;
    std::vector<uint32_t> basePlaces(docs_.size(), kNone), updatePlaces(updated.size());
    uint32_t place = 0;
    // Walks both files' ascending ids the way documents() does. For example, base {1,4,6} and
    // update {4,5} give basePlaces {0,none,3} and updatePlaces {1,2}.
    for (size_t i = 0, j = 0; i < docs_.size() || j < updated.size();) {
        if (j < updated.size() && (i == docs_.size() || updated[j].id <= docs_[i].id)) {
            if (i < docs_.size() && docs_[i].id == updated[j].id) ++i;
            updatePlaces[j++] = place++;
        } else {
            basePlaces[i++] = place++;
        }
    }
    // A file's dictionary read block by block.
    struct Cursor {
        ContentIndex* index;
        const std::vector<uint32_t>& places;
        uint64_t block = 0;
        std::vector<DictEntry> entries;
        size_t at = 0;
        // The entry at the cursor; null at the end or on damage.
        const DictEntry* entry() {
            // A cursor without an index (no update file) is at its end at once. A block that fails
            // to read ends it too, with damaged_ set for the loop below to see.
            while (index && at == entries.size()) {
                if (block == index->blocks_.size()) return nullptr;
                std::optional<std::vector<DictEntry>> read = index->readBlock(block++);
                if (!read) return nullptr;
                entries = std::move(*read);
                at = 0;
            }
            return index ? &entries[at] : nullptr;
        }
        // Adds the places of the entry's documents and their successors when it holds key,
        // and steps past it.
        bool take(GramKey key, Postings& out) {
            const DictEntry* e = entry();
            // A cursor not at key adds nothing; that is not a failure.
            if (!e || e->key != key) return true;
            ++at;
            const bool pair = key < kSingleKey;
            const std::optional<Postings> list = index->readList(*e, pair);
            if (!list) return false;
            for (size_t d = 0; d < list->docs.size(); ++d) {
                // Base documents the update replaced are skipped.
                if (places[list->docs[d]] == kNone) continue;
                out.docs.push_back(places[list->docs[d]]);
                if (!pair) continue;
                for (uint32_t s = d == 0 ? 0 : list->ends[d - 1]; s < list->ends[d]; ++s) {
                    const uint16_t rank = list->successors[s];
                    // Ranks are turned back into character codes, so the two files' rank tables
                    // need not agree.
                    out.successors.push_back(rank == 0 ? kEndOfText : index->ranked_[rank - 1u]);
                }
                out.ends.push_back(static_cast<uint32_t>(out.successors.size()));
            }
            return true;
        }
    } base{this, basePlaces, 0, {}, 0}, update{update_.get(), updatePlaces, 0, {}, 0};
    Postings fromBase, fromUpdate, both;
    for (;;) {
        const DictEntry* a = base.entry();
        const DictEntry* b = update.entry();
        // The check comes after entry(), since a null entry may mean damage rather than the end.
        if (damaged()) return false;
        if (!a && !b) return true;
        // The smaller of the two cursors' keys is taken next.
        const GramKey key = !b || (a && a->key < b->key) ? a->key : b->key;
        fromBase = {};
        fromUpdate = {};
        if (!base.take(key, fromBase) || !update.take(key, fromUpdate)) return false;
        // The two files' documents in place order, each with its successors.
        both = {};
        for (size_t i = 0, j = 0; i < fromBase.docs.size() || j < fromUpdate.docs.size();) {
            // Places are unique across the two files, so comparing them merges the documents into
            // one ascending order.
            const bool fromB = j == fromUpdate.docs.size() ||
                               (i < fromBase.docs.size() && fromBase.docs[i] < fromUpdate.docs[j]);
            const Postings& from = fromB ? fromBase : fromUpdate;
            const size_t d = fromB ? i++ : j++;
            both.docs.push_back(from.docs[d]);
            // Single keys carry no successors.
            if (from.ends.empty()) continue;
            both.successors.insert(both.successors.end(), from.successors.begin() + (d == 0 ? 0 : from.ends[d - 1]),
                                   from.successors.begin() + from.ends[d]);
            both.ends.push_back(static_cast<uint32_t>(both.successors.size()));
        }
        // A key only replaced documents held is gone.
        if (!both.docs.empty() && !visit(key, both)) return false;
    }
}

// The index file's characters keep their ranks; characters only the update ranks are added after
// them, in the update's order.
std::vector<CharCode> ContentIndex::rankedCharacters() const {
    std::vector<CharCode> ranked = ranked_;
    if (update_)
        for (CharCode c : update_->ranked_)
            if (rankOf_[c] == 0) ranked.push_back(c);
    return ranked;
}

std::vector<DocEntry> ContentIndex::documents() const {
    if (!update_) return docs_;
    std::vector<DocEntry> all;
    all.reserve(docs_.size() + update_->docs_.size());
    auto base = docs_.begin();
    for (const DocEntry& u : update_->docs_) {
        for (; base != docs_.end() && base->id < u.id; ++base) all.push_back(*base);
        // An update's entry replaces the index file's of the same id. Entries marked removed are
        // kept with their flag.
        if (base != docs_.end() && base->id == u.id) ++base;
        all.push_back(u);
    }
    all.insert(all.end(), base, docs_.end());
    return all;
}

namespace {

// The characters of key; a lead byte that ends it is left out (cut tells).
std::vector<CharCode> wholeChars(const std::vector<uint8_t>& key, bool& cut) {
    std::vector<CharCode> chars;
    forEachChar(key.data(), key.size(), [&](CharCode c) { chars.push_back(c); });
    // cut is set when the walk gave the key's final lead byte as a unit by itself.
    cut = !key.empty() && chars.back() == key.back() && util::isAnsiLeadByte(key.back());
    if (cut) chars.pop_back();
    return chars;
}

}  // namespace

// For example, characters a b c give the part ab followed by c, then bc with no successor. One
// character gives its single key; none gives no parts.
std::vector<KeyPart> partsOf(const std::vector<uint8_t>& key) {
    bool cut = false;
    const std::vector<CharCode> chars = wholeChars(key, cut);
    std::vector<KeyPart> parts;
    if (chars.size() == 1) parts.push_back({singleKey(chars[0])});
    for (size_t i = 1; i < chars.size(); ++i) {
        const bool followed = i + 1 < chars.size();
        parts.push_back({pairKey(chars[i - 1], chars[i]), followed, followed ? chars[i + 1] : CharCode{0}});
    }
    return parts;
}

bool keysAreExact(const std::vector<uint8_t>& key) {
    bool cut = false;
    const size_t chars = wholeChars(key, cut).size();
    // Keys of up to three whole characters are matched exactly by their parts; longer ones only
    // narrow the candidates, which the search still checks.
    return !cut && chars >= 1 && chars <= 3;
}

}  // namespace cindex
