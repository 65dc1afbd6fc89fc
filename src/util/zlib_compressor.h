// Whole-buffer compression into a bare zlib stream (RFC 1950) and back.
//
// The uncompressed size is not part of the stream: the caller keeps it and hands it back to
// DecompressData. Results are zlib's codes (Z_OK 0, Z_MEM_ERROR -4, Z_BUF_ERROR -5,
// Z_DATA_ERROR -3), passed through; on any nonzero code the caller's buffer is unchanged.
// Inputs of fewer than two bytes are returned unchanged with 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

// A zlib stream inflated a piece at a time into the caller's buffers. The stream's bytes are
// the caller's and must outlive the inflater.
class ZlibInflater {
public:
    ZlibInflater(const uint8_t* data, size_t size);
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    // Inflates up to `room` bytes to out and sets `produced`. Answers Z_OK while the stream goes
    // on (out was filled), Z_STREAM_END once it has ended whole (its Adler-32 checked), and
    // Z_DATA_ERROR (damaged or cut short) or Z_MEM_ERROR, which stay.
    int inflateInto(uint8_t* out, size_t room, size_t& produced);

private:
    std::unique_ptr<z_stream_s> stream_;
    bool initialised_ = false;
    int state_;
};

class ZlibCompressor {
public:
    // Replaces the bytes with their zlib stream. The output buffer holds n * 0.01 + n + 12
    // bytes (rounded half to even); a stream that does not fit fails with Z_BUF_ERROR.
    int32_t CompressData(std::vector<uint8_t>& data);
    // Replaces the stream with its inflated bytes. The output may be one byte longer than
    // originalSize; a stream that inflates to more fails with Z_BUF_ERROR. originalSize is a
    // claim: memory grows with the output actually produced, never to the claim up front.
    int32_t DecompressData(std::vector<uint8_t>& data, int32_t originalSize);

    // The same on the code page 936 bytes of a text; the resulting bytes are turned back into
    // text through the same code page, so only byte-per-character texts round-trip.
    int32_t CompressString(std::string& text);
    int32_t DecompressString(std::string& text, int32_t originalSize);

    // Counters of the last operation.
    int32_t CompressedSize() const { return compressedSize_; }
    int32_t OriginalSize() const { return originalSize_; }

    // The system's message text for an error number; "" when it has none.
    static std::string WinAPIError(int32_t errorNumber);

    // Size of the compression output buffer for n input bytes.
    static int64_t compressBound(int64_t n);

private:
    int32_t compressedSize_ = 0;
    int32_t originalSize_ = 0;
};
