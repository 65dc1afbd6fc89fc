// The content index file and its reader.
//
// Layout (little-endian):
//   header     magic "VYNECIX1", version, checksum, the library identity, counts, offsets, and
//              for an update file the checksum of the index file it updates (0 in an index file)
//   documents  for each content row read, in id order: id, size, crc, flags (16 bytes; flag 1:
//              zed, flag 2: not indexed: the row holds nothing that decodes, or, in an update
//              file, it is gone)
//   ranks      the characters in the order of their ranks, from rank 1 (2 bytes each); rank 0
//              stands for the end of the text
//   postings   for each key: the length of its documents part as a varint; the documents part,
//              the ordinals (places in the document table) of the documents that hold it, the
//              first as a varint, then the gaps as varints; for a pair key, the successors part:
//              for each of those documents the ranks of the characters that follow the pair
//              there, ascending, each a varint of (rank, or its gap to the one before less 1)
//              << 1 | 1 when another of the document's follows
//   dictionary for each key, in ascending order: key, CRC-32 of its list, the list's offset in
//              the postings (16 bytes); a list ends where the next begins. It is cut into
//              blocks of kDictBlockEntries entries.
//   blocks     for each dictionary block: its first key, the CRC-32 of its bytes and its first
//              list's offset (16 bytes, laid out as a dictionary entry)
// The header checksum covers the header, the documents, the ranks and the block table; each dictionary
// block and each posting list has its own CRC-32, checked when it is read. Opening reads the
// header, the documents and the block table; a look-up finds its block in the table and reads
// that block alone; a search of a single character or a pair decodes the documents part alone. Nothing read from the file is trusted before its bounds and checksum are
// checked.
//
// An index is an index file and, when documents changed since it was built, the update file
// beside it (updateFileFor), which indexes only those documents; the library identity of the
// newer of the two is the index's.
#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content_index/grams.h"
#include "content_index/identity.h"

namespace cindex {

constexpr char kMagic[8] = {'V', 'Y', 'N', 'E', 'C', 'I', 'X', '1'};
constexpr uint32_t kVersion = 4;
constexpr size_t kHeaderSize = 108;
constexpr size_t kDocEntrySize = 16;
constexpr size_t kDictEntrySize = 16;
constexpr size_t kDictBlockEntries = 1024;
// The number of dictionary blocks for keyCount keys.
inline uint64_t dictBlocks(uint64_t keyCount) { return (keyCount + kDictBlockEntries - 1) / kDictBlockEntries; }
// Bounds on what a header may claim, far above any real library.
constexpr uint32_t kMaxDocs = 1u << 27;
constexpr uint32_t kMaxPath = 1u << 16;

// One indexed document: its id and the content row's fingerprint.
struct DocEntry {
    int32_t id = 0;
    int32_t size = 0;
    int32_t crc = 0;
    bool zed = false;
    bool removed = false;  // not indexed: nothing decodes, or (in an update file) the row is gone

    bool operator==(const DocEntry&) const = default;
};

struct DictEntry {
    GramKey key = 0;
    uint32_t crc = 0;     // CRC-32 of the list's bytes
    uint64_t offset = 0;  // from the start of the postings
    uint64_t length = 0;  // bytes (not stored: up to the next list)
};

// The fixed header fields after the magic.
struct Header {
    uint32_t version = kVersion;
    uint32_t checksum = 0;
    LibraryIdentity library;
    uint32_t docCount = 0;
    uint32_t keyCount = 0;
    uint32_t baseChecksum = 0;  // of the index file an update file updates
    uint64_t postingsOffset = 0;
    uint64_t postingsLength = 0;
    uint64_t dictOffset = 0;
    uint64_t fileSize = 0;
    uint32_t rankCount = 0;
};

// A posting list as read: the documents (as places) and, for a pair key, each document's
// successors (the successors of document i are successors[ends[i - 1]] up to
// successors[ends[i]]), characters or kEndOfText.
struct Postings {
    std::vector<uint32_t> docs;
    std::vector<uint32_t> ends;
    std::vector<CharCode> successors;
};

// Appends one document's successors (ranks, ascending, at least one) as a list holds them.
void appendSuccessors(std::vector<uint8_t>& out, const std::vector<uint16_t>& ranks);
// Appends a list: its documents part, then its successors part.
void appendList(std::vector<uint8_t>& out, const std::vector<uint8_t>& docsPart,
                const std::vector<uint8_t>& successorsPart);
std::vector<uint8_t> encodeRanks(const std::vector<CharCode>& ranked);

// The header's bytes (kHeaderSize, then the path and the table name).
std::vector<uint8_t> encodeHeader(const Header& h);
std::vector<uint8_t> encodeDocs(const std::vector<DocEntry>& docs);
void appendDictEntry(std::vector<uint8_t>& out, const DictEntry& e);
// The entry in kDictEntrySize bytes at p (its length left 0).
DictEntry decodeDictEntry(const uint8_t* p);
// The checksum of a file begins with the header bytes after the checksum field and goes on
// over the documents, the ranks and the block table.
uint32_t headerChecksumStart(const std::vector<uint8_t>& header);
// Appends v as a little-endian base-128 varint.
void appendVarint(std::vector<uint8_t>& out, uint32_t v);
// Reads a varint of up to 32 bits from bytes at at, not past end, moving at past it; false when
// it is unfinished or longer.
bool readVarint(const std::vector<uint8_t>& bytes, size_t& at, size_t end, uint64_t& v);

// An index opened for answering. Safe to use from one thread at a time for candidates(), and
// to share between threads (reads are serialised).
class ContentIndex {
public:
    // Opens indexFile, with its update file when there is a whole one made for it, when together
    // they are an undamaged index of exactly this library state; nothing otherwise. verifyAll
    // also checks every dictionary block and posting list (opening reads the header, the
    // document table and the block table; blocks and lists are checked whenever they are read).
    static std::shared_ptr<ContentIndex> open(const std::string& indexFile,
                                              const LibraryIdentity& library, bool verifyAll = false);
    // The same whatever state the library is in now.
    static std::shared_ptr<ContentIndex> openAsBuilt(const std::string& indexFile);

    // The ids (ascending) of the indexed documents whose content may hold key's bytes at a
    // character boundary: a superset of those that do. Nothing when the index cannot tell:
    // the key has no whole character, the library changed since it was indexed, or the index
    // proved damaged (it is then never used again).
    std::optional<std::vector<int32_t>> candidates(const std::vector<uint8_t>& key);
    // As candidates(), by the documents as they were indexed, whether the library changed or not.
    std::optional<std::vector<int32_t>> candidatesAsIndexed(const std::vector<uint8_t>& key);

    // Whether the library file is still in the state the index was made from.
    bool current() const;
    bool damaged() const { return damaged_ || (update_ && update_->damaged_); }
    const LibraryIdentity& library() const { return library_; }
    // The content rows read, in id order, as the update file (when there is one) left them.
    std::vector<DocEntry> documents() const;
    // The rows the update file holds (changed, added or removed since the index file).
    std::vector<DocEntry> updatedDocuments() const { return update_ ? update_->docs_ : std::vector<DocEntry>{}; }
    // The checksum of the index file (not of its update).
    uint32_t checksum() const { return checksum_; }
    // Index bytes on disk, with the update file's.
    uint64_t fileSize() const { return fileSize_ + (update_ ? update_->fileSize_ : 0); }
    // The update file's bytes (0 without one).
    uint64_t updateFileSize() const { return update_ ? update_->fileSize_ : 0; }

    // Calls visit(key, list) for every key of the index and its update file together, in
    // ascending order, with the places in documents() (ascending) of the documents that hold
    // it and their successors. False when visit returns false, or when a block or list fails
    // its checks (the index is then damaged).
    bool forEachList(const std::function<bool(GramKey, const Postings&)>& visit);
    // The characters by rank of the index file and then those only its update file holds.
    std::vector<CharCode> rankedCharacters() const;

private:
    ContentIndex() = default;
    // One file, an index file or an update file, checked against library when given.
    static std::shared_ptr<ContentIndex> openFile(const std::string& file, const LibraryIdentity* library,
                                                  bool isUpdate, bool verifyAll);
    static std::shared_ptr<ContentIndex> openWithUpdate(const std::string& indexFile,
                                                        const LibraryIdentity* library, bool verifyAll);
    // This file's candidates.
    std::optional<std::vector<int32_t>> fileCandidates(const std::vector<KeyPart>& parts);
    // One posting list, its successors as ranks and read only when withSuccessors (a pair
    // key's); nothing (and damaged) when it fails its checks.
    std::optional<Postings> readList(const DictEntry& e, bool withSuccessors);
    // The ordinals of the documents of one part; nothing when damaged.
    std::optional<std::vector<uint32_t>> partDocuments(const DictEntry& e, const KeyPart& part);
    // The entries of dictionary block b, lengths filled in; nothing (and damaged) when it fails
    // its checks.
    std::optional<std::vector<DictEntry>> readBlock(uint64_t b);
    // The dictionary entry of key; nothing when absent or unreadable (damaged tells).
    std::optional<DictEntry> find(GramKey key);

    LibraryIdentity library_;
    std::vector<DocEntry> docs_;
    uint32_t checksum_ = 0, baseChecksum_ = 0;
    uint64_t keyCount_ = 0;
    uint64_t postingsOffset_ = 0, postingsLength_ = 0, dictOffset_ = 0;
    std::vector<DictEntry> blocks_;  // each block's first key, CRC and first offset
    std::vector<CharCode> ranked_;   // the characters by rank, from rank 1
    std::vector<uint16_t> rankOf_;   // each character's rank (0: in no text)
    uint64_t fileSize_ = 0;
    std::mutex readLock_;
    std::ifstream file_;
    std::atomic<bool> damaged_{false};
    std::shared_ptr<ContentIndex> update_;
};

}  // namespace cindex
