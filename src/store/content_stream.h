// A document's content read a piece at a time, decoded as the store keeps it: inflated when it
// is stored compressed (into one buffer used again for every piece, never the whole content at
// once) and unscrambled.
//
// The content must come out exactly as long as its stored size and, compressed, end its zlib
// stream with a matching Adler-32: the checksum that decides whether content reads. Any other
// end marks the stream damaged; what it gave before must then be dropped. A size the stored
// bytes could not inflate to is damage found at once.
#pragma once

#include "util/zlib_compressor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace store {

class ContentStream {
public:
    using Bytes = std::vector<uint8_t>;
    // The stored bytes of content `size` bytes long, compressed when zed.
    ContentStream(Bytes stored, int32_t size, bool zed);

    int32_t size() const { return size_; }
    // The next piece, at most maxBytes long (maxBytes > 0); empty once the content is whole
    // or damaged. The piece is valid until the next call.
    const Bytes& next(size_t maxBytes);
    // Every byte given and the content checked.
    bool whole() const { return state_ == State::Whole; }
    bool damaged() const { return state_ == State::Damaged; }
    // The rest of the content appended to out; false (out unchanged) when damaged.
    bool readAll(Bytes& out);

private:
    enum class State { Reading, Whole, Damaged };
    // The end is reached: compressed content must end its stream right there.
    void checkEnd();

    Bytes stored_;
    int32_t size_;
    bool zed_;
    std::unique_ptr<ZlibInflater> inflater_;
    Bytes piece_;
    size_t given_ = 0;
    State state_ = State::Reading;
};

}  // namespace store
