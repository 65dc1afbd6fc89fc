// The stored form of document content: scrambled, checksummed, compressed from 256 bytes on.
#include <zlib.h>

#include <algorithm>

#include "store/content_stream.h"
#include "store/ctreebook.h"
#include "store/values.h"
#include "util/codepage.h"
#include "util/text_charset.h"
#include "util/crc32.h"
#include "util/path_text.h"

namespace store {

namespace {

// Content shorter than this stays uncompressed: zipBin2bin refuses it, so toStoredForm leaves zed
// false.
constexpr size_t kCompressFrom = 256;
// Deflate cannot shrink data by more than about 1032:1; a larger claimed size is damage.
constexpr int64_t kMaxInflateRatio = 1032;
// Pieces of content read whole.
constexpr size_t kReadAllPiece = size_t(1) << 20;

// The scrambling of content n bytes long (total bytes as they are): bytes 1 to 20 XOR a key
// from n. Applies to the `size` bytes at data that lie at offset `at` of the content.
void scramble(uint8_t* data, size_t size, size_t at, int32_t n, size_t total) {
    // Works on content offsets: byte i of the content is data[i - at]. Zero or negative n, and
    // empty content, leave the bytes as they are.
    if (n <= 0 || total == 0) return;
    // The key depends only on n and lies in 24..222; n = 1000 gives 1000 % 199 = 5, so key 29.
    const uint8_t key = static_cast<uint8_t>(n % 199 + 24);
    // Byte 0 is never touched. For n = 1000 and total 1000, last is 20, so bytes 1..20 change; for
    // n = 5 and total 5, last is min(5, 4) = 4.
    const size_t last = std::min<size_t>(std::min(n, 20), total - 1);
    // Only the overlap of this piece with 1..last changes: a 10-byte piece at offset 16 changes
    // its first five bytes (offsets 16..20), and a piece at offset 30 changes nothing.
    for (size_t i = std::max<size_t>(at, 1); i <= last && i < at + size; ++i) data[i - at] ^= key;
}

}  // namespace

ContentStream::ContentStream(Bytes stored, int32_t size, bool zed)
    : stored_(std::move(stored)), size_(std::max(size, 0)), zed_(zed) {
    const auto storedSize = static_cast<int64_t>(stored_.size());
    // The claimed size is checked before anything is read. 10 compressed stored bytes allow at
    // most 10 * 1032 + 1024 = 11344. Uncompressed, the stored bytes must be at least size_ long;
    // next never reads past size_.
    if (zed_ ? size_ > storedSize * kMaxInflateRatio + 1024 : storedSize < size_) {
        state_ = State::Damaged;
        return;
    }
    // Empty content gets no inflater: with size_ 0 the stream is whole at once, and next never
    // inflates.
    if (zed_ && size_ > 0) inflater_ = std::make_unique<ZlibInflater>(stored_.data(), stored_.size());
    if (size_ == 0) state_ = State::Whole;
}

const ContentStream::Bytes& ContentStream::next(size_t maxBytes) {
    piece_.clear();
    if (state_ != State::Reading) return piece_;
    // want never reaches past the claimed size, so given_ stops exactly at size_.
    const size_t want = std::min(maxBytes, static_cast<size_t>(size_) - given_);
    try {
        if (zed_) {
            piece_.resize(want);
            size_t got = 0;
            const int err = inflater_->inflateInto(piece_.data(), want, got);
            piece_.resize(got);
            // Z_STREAM_END is accepted only when it comes exactly at the claimed size; an earlier
            // end means the content is shorter than its size.
            if (err != Z_OK && !(err == Z_STREAM_END && given_ + got == static_cast<size_t>(size_))) {
                state_ = State::Damaged;  // damaged, cut short, or out of memory
            }
        } else {
            piece_.assign(stored_.begin() + static_cast<std::ptrdiff_t>(given_),
                          stored_.begin() + static_cast<std::ptrdiff_t>(given_ + want));
        }
    } catch (const std::bad_alloc&) {
        state_ = State::Damaged;
    }
    if (state_ == State::Reading) {
        // Unscrambling follows inflating because toStoredForm scrambles before it compresses.
        // given_ still holds this piece's offset here, so it is advanced only afterwards.
        scramble(piece_.data(), piece_.size(), given_, size_, static_cast<size_t>(size_));
        given_ += piece_.size();
        // Reaching the size is not enough to be whole; checkEnd decides.
        if (given_ == static_cast<size_t>(size_)) checkEnd();
    }
    if (state_ != State::Reading) {
        // Nothing more is read: the stored bytes are let go.
        inflater_.reset();
        Bytes().swap(stored_);
    }
    // A damaged stream hands back nothing, not even the bytes of the piece that failed.
    if (state_ == State::Damaged) piece_.clear();
    return piece_;
}

void ContentStream::checkEnd() {
    if (zed_) {
        // The stream must end here, its checksum matching: one byte more would be too long.
        uint8_t probe = 0;
        size_t got = 0;
        if (inflater_->inflateInto(&probe, 1, got) != Z_STREAM_END || got != 0) {
            state_ = State::Damaged;
            return;
        }
    }
    state_ = State::Whole;
}

// Pieces collect in a local buffer, so out is touched only once the whole content has been read
// and checked.
bool ContentStream::readAll(Bytes& out) {
    Bytes all;
    try {
        all.reserve(static_cast<size_t>(size_) - given_);  // claimed, bounded: untouched until used
        // The loop ends when next turns the state to Whole or Damaged.
        while (state_ == State::Reading) {
            const Bytes& piece = next(kReadAllPiece);
            all.insert(all.end(), piece.begin(), piece.end());
        }
    } catch (const std::bad_alloc&) {
        state_ = State::Damaged;
    }
    if (state_ != State::Whole) return false;
    out.insert(out.end(), all.begin(), all.end());
    return true;
}

// XOR undoes itself, so the same call scrambles and unscrambles. The buffer is treated as the
// whole content, at offset 0 and with its own length as the total.
void ctreebook::encodeNr(Bytes& bytes, int32_t n) { scramble(bytes.data(), bytes.size(), 0, n, bytes.size()); }

void ctreebook::decodeNr(Bytes& bytes, int32_t n) { encodeNr(bytes, n); }

bool ctreebook::zipBin2bin(Bytes& bytes) {
    if (bytes.size() < kCompressFrom) return false;
    return zlib_.CompressData(bytes) == 0 && zlib_.CompressedSize() > 0;
}

// Answers n on success and 0 on failure, so a failure looks the same as empty content.
int32_t ctreebook::unZip2bin(Bytes& bytes, int32_t n) {
    return zlib_.DecompressData(bytes, n) == 0 ? n : 0;
}

// Empty converted text is stored as one zero byte with crc 0 and reported as length 0. The
// checksum covers the converted bytes before compression. The result is their uncompressed length,
// or -1 when compression fails.
int32_t ctreebook::zipStr2bin(const std::string& text, Bytes& bytes, int32_t& crc) {
    Bytes ansi = util::utf8ToAnsi(text);
    if (ansi.empty()) {
        bytes.assign(1, 0);
        crc = 0;
        return 0;
    }
    const int32_t n = static_cast<int32_t>(ansi.size());
    crc = Modcrc32::getCRC32(ansi);
    if (zlib_.CompressData(ansi) != 0) return -1;
    bytes = std::move(ansi);
    return n;
}

std::string ctreebook::unZip2Text(const Bytes& bytes, int32_t n) {
    // Inflates a copy, so the caller's bytes stay as given. An n of zero or less gives empty text.
    Bytes inflated = bytes;
    if (n <= 0 || zlib_.DecompressData(inflated, n) != 0) return {};
    return util::ansiToUtf8(inflated);
}

// The order is what reading relies on: scramble, checksum the scrambled but uncompressed bytes,
// then compress. zed records only whether zipBin2bin reported compressing, so content under 256
// bytes, or content whose compression fails, is stored uncompressed.
void ctreebook::toStoredForm(Bytes& bytes, int32_t n, bool compress, int32_t& crc, bool& zed) {
    encodeNr(bytes, n);
    crc = Modcrc32::getCRC32(bytes);
    zed = compress && zipBin2bin(bytes);
}

// Reads the record nrRS_ stands on. A size or stored length of zero or less gives an empty stream
// that is already whole.
std::unique_ptr<ContentStream> ctreebook::currentContent() {
    engine::Recordset& rs = *nrRS_;
    const int32_t n = longOrZero(rs.field("size"));
    const long stored = rs.fieldSize("nr");
    if (n <= 0 || stored <= 0) return std::make_unique<ContentStream>(Bytes(), 0, false);
    const bool zed = boolOrFalse(rs.field("zed"));
    // Uncompressed content beyond its size is not read.
    return std::make_unique<ContentStream>(rs.getChunk("nr", 0, zed ? stored : std::min<long>(stored, n)), n, zed);
}

// Returns 0 and leaves bytes untouched for empty or damaged content. Otherwise bytes gets the
// decoded content and its length is returned.
int32_t ctreebook::decodeCurrentNR(Bytes& bytes) {
    const std::unique_ptr<ContentStream> content = currentContent();
    Bytes whole;
    if (content->size() <= 0 || !content->readAll(whole)) return 0;
    bytes = std::move(whole);
    return content->size();
}

// gs comes back trimmed and ASCII lower-cased. A closed store, an id not found or any exception
// gives nullptr; an exception is also noted.
std::unique_ptr<ContentStream> ctreebook::openNR(int32_t id, std::string& gs) {
    if (!open_ || !nrRS_) return nullptr;
    try {
        if (!seekID(*nrRS_, id)) return nullptr;
        gs = util::asciiLower(trimNull(nrRS_->field("gs")));
        return currentContent();
    } catch (...) {
        noteFailure();
        return nullptr;
    }
}

int32_t ctreebook::getNR(int32_t id, Bytes& bytes) {
    if (!open_ || !nrRS_) return 0;
    try {
        return seekID(*nrRS_, id) ? decodeCurrentNR(bytes) : 0;
    } catch (...) {
        noteFailure();
        return 0;
    }
}

// Returns -1 when the store is closed, the id is missing from the content table or an exception is
// raised, and 0 for empty or damaged content. The tree-table lookup is optional: when it fails,
// pid, dt and readed keep the caller's values.
int32_t ctreebook::getNRfull(int32_t id, Bytes& bytes, std::string& gs, bool& readed,
                             engine::Date& dt, int32_t& pid, int32_t& crc) {
    if (!open_ || !rs_ || !nrRS_) return -1;
    try {
        if (seekID(*rs_, id)) {
            pid = longOrZero(rs_->field("pid"));
            dt = dateOrZero(rs_->field("dt"));
            readed = boolOrFalse(rs_->field("readed"));
        }
        if (!seekID(*nrRS_, id)) return -1;
        gs = util::asciiLower(trimNull(nrRS_->field("gs")));
        crc = longOrZero(nrRS_->field("crc"));
        return decodeCurrentNR(bytes);
    } catch (...) {
        noteFailure();
        return -1;
    }
}

int32_t ctreebook::getCurrNR(Bytes& bytes) {
    if (!open_ || !nrRS_) return 0;
    try {
        // At either end of the recordset there is no current record, so 0 comes back without
        // reading.
        return nrRS_->eof() || nrRS_->bof() ? 0 : decodeCurrentNR(bytes);
    } catch (...) {
        noteFailure();
        return 0;
    }
}

std::string ctreebook::getTextNR(int32_t id) {
    Bytes bytes;
    if (gsByid(id) != "txt" || getNR(id, bytes) <= 0) return {};
    return util::decodeText(bytes);
}

std::string ctreebook::getHtmNR(int32_t id) {
    const std::string gs = gsByid(id);
    Bytes bytes;
    if ((gs != "htm" && gs != "html") || getNR(id, bytes) <= 0) return {};
    // HTML is turned into text by way of a temporary file named from gs. The file is deleted after
    // loading, and a failed save gives empty text.
    const std::string file = files_.tmpFileName(gs);
    if (file.empty() || files_.saveBinFile(file, bytes) != 1) return {};
    std::string text = files_.loadHtmToTxt(file);
    files_.delFile(file, true);
    return text;
}

bool ctreebook::updateTxtNR(int32_t id, Bytes& bytes, int32_t n) {
    // n must lie between 1 and bytes.size(). bytes is cut to n, scrambled in place and handed to
    // compression, so the caller's buffer no longer holds the plain content.
    if (!open_ || !nrRS_ || n < 1 || static_cast<size_t>(n) > bytes.size()) return false;
    try {
        if (!seekID(*nrRS_, id)) return false;
        bytes.resize(static_cast<size_t>(n));
        int32_t crc = 0;
        bool zed = false;
        // Compression is tried only when the store's zed_ setting is on.
        toStoredForm(bytes, n, zed_, crc, zed);
        nrRS_->edit();
        nrRS_->setField("crc", engine::Value(crc));
        nrRS_->setField("size", engine::Value(n));
        nrRS_->setField("zed", engine::Value(zed));
        nrRS_->appendChunk("nr", bytes);
        nrRS_->update();
        wrote(id);
        return true;
    } catch (...) {
        noteFailure();
        abandonEdit(nrRS_.get());
        return false;
    }
}

bool ctreebook::putNR(int32_t id, Bytes& bytes) {
    // Stores the whole buffer; bytes is changed in place, as in updateTxtNR.
    return updateTxtNR(id, bytes, static_cast<int32_t>(bytes.size()));
}

}  // namespace store
