// Conversions between UTF-8 (the text of the core) and ANSI (the text of libraries, settings
// files and imported documents), plus UTF-16 little-endian input.
//
// ANSI is code page 936 extended to GB18030: every character code page 936 has keeps its code
// page 936 bytes, and any other character takes GB18030's four-byte form, so no character is
// lost on the way to ANSI and files written by code page 936 programs read as before.
//
// Every conversion is total: an undecodable byte sequence becomes "?" (the code page's default
// character), as does text that is not UTF-8 or UTF-16 on the way in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace util {

using Bytes = std::vector<uint8_t>;

// UTF-8 text -> ANSI bytes.
Bytes utf8ToAnsi(std::string_view utf8);
// ANSI bytes -> UTF-8 text.
std::string ansiToUtf8(const uint8_t* data, size_t size);
std::string ansiToUtf8(const Bytes& ansi);
// ANSI bytes -> UTF-16 code units, the same characters as ansiToUtf8 gives, without the UTF-8
// step.
std::u16string ansiToUtf16(const uint8_t* data, size_t size);
// UTF-8 text -> UTF-16 little-endian bytes, without byte-order mark.
Bytes utf8ToUtf16le(std::string_view utf8);
// UTF-16 little-endian bytes (an odd last byte is ignored) -> UTF-8 text.
std::string utf16leToUtf8(const uint8_t* data, size_t size);
// The same for UTF-16 big-endian bytes.
std::string utf16beToUtf8(const uint8_t* data, size_t size);
// Big5 bytes (with the Hong Kong extensions) -> UTF-8 text.
std::string big5ToUtf8(const uint8_t* data, size_t size);
// True if the bytes are Big5 throughout, a character cut by the end of the bytes allowed.
bool isBig5(const uint8_t* data, size_t size);
// UTF-8 text <-> UTF-16 code units in the machine's order (undecodable bytes become U+FFFD).
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);
// True if the bytes are valid UTF-8 throughout (no overlong forms, no surrogates); with
// endMayCut, a sequence cut short by the end of the bytes counts as valid.
bool isValidUtf8(const uint8_t* data, size_t size, bool endMayCut = false);

// The length in bytes of the ANSI character that starts at p, given `left` bytes from p on
// (left > 0): 4 for GB18030's four-byte form, 2 after any other lead byte 0x81..0xFE, else 1;
// never more than left.
size_t ansiCharLength(const uint8_t* p, size_t left);

// The character walk the content search and the content index share, so that both find the
// same character starts: a lead byte 0x81..0xFE followed by another byte begins a two-byte unit,
// any other byte is a unit of its own (a four-byte GB18030 character is walked as two units,
// which keeps its start among the unit starts). The units' codes: a one-byte unit is its byte,
// a two-byte one lead << 8 | trail.
inline bool isAnsiLeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
inline size_t ansiUnitLength(const uint8_t* p, size_t left) {
    return left >= 2 && isAnsiLeadByte(p[0]) ? 2 : 1;
}
// Calls visit(code) for each unit of [data, data + size) in order.
template <typename Visit>
void forEachAnsiUnit(const uint8_t* data, size_t size, Visit&& visit) {
    for (size_t at = 0; at < size;) {
        const size_t n = ansiUnitLength(data + at, size - at);
        visit(static_cast<uint16_t>(n == 2 ? data[at] << 8 | data[at + 1] : data[at]));
        at += n;
    }
}

// The length of the longest start of ANSI bytes, at most `limit` bytes long, that does not cut
// a character.
size_t ansiPrefixLength(const Bytes& ansi, size_t limit);

}  // namespace util
