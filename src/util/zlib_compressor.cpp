/*
 * Compresses whole buffers into bare zlib streams with zlib's compress, and inflates them back
 * through ZlibInflater, which wraps one z_stream and hands out its output a piece at a time.
 * inflateBounded drives the inflater into a vector that grows as output arrives, capped one byte
 * past the caller's claimed size. CompressData and DecompressData keep the two size counters and
 * replace the caller's buffer only on success. The String variants run the same steps on code-page
 * bytes converted from and back to UTF-8 text.
 */
#include "util/zlib_compressor.h"

#include "util/codepage.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

// First output allocation of an inflate: enough for ordinary text in one step, bounded by
// the input so that a forged size claim costs nothing.
constexpr size_t kInitialInflateFactor = 8;
constexpr size_t kInitialInflateMinimum = size_t{1} << 20;

// Inflates a zlib stream into `out`, which grows with the output up to `limit` (at least 1)
// bytes. Gives the same codes as zlib's uncompress with a buffer of `limit` bytes.
int inflateBounded(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
    ZlibInflater inflater(in.data(), in.size());
    size_t produced = 0;
    int err = Z_OK;
    try {
        // The first allocation is min(limit, max(1 MiB, 8 × input)). For example, a 300 KiB stream
        // claiming 10 MB starts at 2.4 MB, and a 100-byte stream claiming 10000 bytes starts at
        // its limit of 10001.
        out.resize(std::min(limit, std::max(kInitialInflateMinimum, in.size() * kInitialInflateFactor)));
        while (err == Z_OK && produced < limit) {
            // The buffer doubles only once it is full and never grows past limit, so memory tracks
            // real output rather than the claim.
            if (produced == out.size()) out.resize(std::min(limit, out.size() * 2));
            size_t got = 0;
            err = inflater.inflateInto(out.data() + produced, out.size() - produced, got);
            produced += got;
        }
    } catch (const std::bad_alloc&) {
        err = Z_MEM_ERROR;
    }
    // On every path, including errors and bad_alloc, out is shrunk to the bytes actually produced.
    out.resize(produced);
    if (err == Z_STREAM_END) return Z_OK;
    return err == Z_OK ? Z_BUF_ERROR : err;  // Z_OK: the output would exceed the limit
}

}  // namespace

ZlibInflater::ZlibInflater(const uint8_t* data, size_t size) : stream_(new (std::nothrow) z_stream{}) {
    // avail_in is a uInt, so an input longer than it can count is refused before inflateInit.
    // initialised_ then stays false and the destructor skips inflateEnd.
    if (!stream_ || size > std::numeric_limits<uInt>::max()) {
        state_ = Z_MEM_ERROR;
        return;
    }
    state_ = inflateInit(stream_.get());
    // If inflateInit fails, state_ is left nonzero, so inflateInto returns that code at once
    // without touching the stream.
    initialised_ = state_ == Z_OK;
    stream_->next_in = const_cast<Bytef*>(data);
    stream_->avail_in = static_cast<uInt>(size);
}

ZlibInflater::~ZlibInflater() {
    if (initialised_) inflateEnd(stream_.get());
}

int ZlibInflater::inflateInto(uint8_t* out, size_t room, size_t& produced) {
    produced = 0;
    while (state_ == Z_OK && produced < room) {
        stream_->next_out = out + produced;
        // avail_out is a uInt, so one inflate call gets at most its maximum; the loop keeps
        // calling until room is filled or state_ leaves Z_OK.
        stream_->avail_out = static_cast<uInt>(std::min<size_t>(room - produced, std::numeric_limits<uInt>::max()));
        const uInt offered = stream_->avail_out;
        const int err = inflate(stream_.get(), Z_NO_FLUSH);
        produced += offered - stream_->avail_out;
        // Only Z_STREAM_END and Z_MEM_ERROR are kept as they are. Any other non-Z_OK code, such as
        // Z_BUF_ERROR from input running out, becomes Z_DATA_ERROR, and state_ then stays fixed
        // for later calls.
        if (err == Z_STREAM_END || err == Z_MEM_ERROR) state_ = err;
        // No progress with room left: the stream stops short of its end.
        else if (err != Z_OK) state_ = Z_DATA_ERROR;
    }
    return state_;
}

int64_t ZlibCompressor::compressBound(int64_t n) {
    // Computes n + n/100 + 12, rounded by nearbyint; for example, n = 1000 gives 1022.
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(n) * 0.01 + static_cast<double>(n) + 12.0));
}

int32_t ZlibCompressor::CompressData(std::vector<uint8_t>& data) {
    compressedSize_ = 0;
    originalSize_ = 0;
    // A buffer of 0 or 1 bytes stays as it is, with both counters zeroed.
    if (data.size() < 2) return Z_OK;
    // Sizes are capped at the int32 maximum so that both counters can hold them.
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return Z_MEM_ERROR;
    originalSize_ = static_cast<int32_t>(data.size());
    std::vector<uint8_t> scratch;
    try {
        scratch.resize(static_cast<size_t>(compressBound(static_cast<int64_t>(data.size()))));
    } catch (const std::bad_alloc&) {
        return Z_MEM_ERROR;
    }
    // length is in/out: the scratch capacity going in, and the compressed length coming back.
    uLongf length = scratch.size();
    int err = compress(scratch.data(), &length, data.data(), data.size());
    if (err != Z_OK) return err;
    compressedSize_ = static_cast<int32_t>(length);
    data.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(length));
    return Z_OK;
}

int32_t ZlibCompressor::DecompressData(std::vector<uint8_t>& data, int32_t originalSize) {
    if (data.size() < 2) return Z_OK;
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return Z_MEM_ERROR;
    originalSize_ = 0;
    compressedSize_ = static_cast<int32_t>(data.size());
    std::vector<uint8_t> out;
    int err = originalSize < 0 ? Z_BUF_ERROR
                               : inflateBounded(data, static_cast<size_t>(originalSize) + 1, out);
    if (err != Z_OK) {
        compressedSize_ = 0;
        return err;
    }
    originalSize_ = static_cast<int32_t>(out.size());
    data.swap(out);
    return Z_OK;
}

int32_t ZlibCompressor::CompressString(std::string& text) {
    // The text is converted to ANSI bytes, compressed, then turned back into text through the same
    // conversion.
    std::vector<uint8_t> bytes = util::utf8ToAnsi(text);
    int32_t err = CompressData(bytes);
    if (err != Z_OK) {
        // CompressData has already set originalSize_ before a failing compress, so it is cleared
        // here.
        originalSize_ = 0;
        return err;
    }
    text = util::ansiToUtf8(bytes);
    return Z_OK;
}

int32_t ZlibCompressor::DecompressString(std::string& text, int32_t originalSize) {
    std::vector<uint8_t> bytes = util::utf8ToAnsi(text);
    int32_t err = DecompressData(bytes, originalSize);
    if (err != Z_OK) return err;
    text = util::ansiToUtf8(bytes);
    return Z_OK;
}

std::string ZlibCompressor::WinAPIError(int32_t errorNumber) {
    const char* text = std::strerror(errorNumber);
    std::string message = text ? text : "";
    // A message starting with "Unknown error" counts as none and gives ""; any other message is
    // cut to 255 bytes.
    if (message.rfind("Unknown error", 0) == 0) return "";
    return message.substr(0, 255);
}
