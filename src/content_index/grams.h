// The units the content index is made of: the characters of code page 936 text, walked from
// the start by the walk the content search uses, and the keys of single characters and of
// neighbouring pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "util/codepage.h"

namespace cindex {

// A character's code: a unit of the shared code page 936 walk (util::forEachAnsiUnit); a
// two-byte unit's code is 0x8100 or above.
using CharCode = uint16_t;

// Calls visit(code) for each character of [data, data + size) in order.
template <typename Visit>
void forEachChar(const uint8_t* data, size_t size, Visit&& visit) {
    util::forEachAnsiUnit(data, size, std::forward<Visit>(visit));
}

// Index keys: a pair of neighbouring characters is first << 16 | second (below 0xFF000000,
// since no code reaches 0xFF00); a single character is kSingleKey | code.
using GramKey = uint32_t;
constexpr GramKey kSingleKey = 0xFFFF0000u;
inline GramKey pairKey(CharCode first, CharCode second) {
    return static_cast<GramKey>(first) << 16 | second;
}
inline GramKey singleKey(CharCode c) { return kSingleKey | c; }

// A pair's successor where the pair ends the text (no character code reaches it).
constexpr CharCode kEndOfText = 0xFFFF;

// What a content holding a key at a character boundary must hold: for each pair of the key's
// neighbouring characters, that pair followed by the key's next character (when the pair is
// not the key's last); for a key of one character, that character.
struct KeyPart {
    GramKey key = 0;
    bool followed = false;  // the pair's documents must have successor after it
    CharCode successor = 0;

    bool operator==(const KeyPart&) const = default;
};

// The parts of key. A lead byte that ends the key may be the start of a longer character in
// the content, so it is left out. Empty when the key has no whole character.
std::vector<KeyPart> partsOf(const std::vector<uint8_t>& key);

// Whether every content that holds partsOf(key) holds key at a character boundary: so for a
// key of one, two or three whole characters. The walk starts each character where the content
// search's does, and a character's bytes are read the same way wherever it starts, so a
// document holding the key's character, pair, or pair followed by its third character holds
// the key's bytes at a character start.
bool keysAreExact(const std::vector<uint8_t>& key);

}  // namespace cindex
