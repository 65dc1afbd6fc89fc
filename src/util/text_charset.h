// Telling the character set of a text's bytes, and reading them as text.
//
// A UTF-16 byte-order mark in the head means UTF-16 little-endian (its first character
// dropped); UTF-16 without a mark, in either byte order, is known by its zero bytes, which no
// other text holds; UTF-8 that the UTF-8 sampling accepts and that is valid throughout is
// UTF-8 (read up to its first zero byte, without a byte-order mark). Text those rules would
// read as ANSI is given to uchardet: Big5 is taken as such when it names it and the sample is
// Big5 throughout; valid UTF-8 when it names it or when the text has enough characters beyond
// ASCII to be sure. Everything else is ANSI, which reads GBK and GB18030 alike: a GBK text is
// never taken for anything else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace util {

enum class TextCharset { Ansi, Utf16Marked, Utf16le, Utf16be, Utf8, Big5 };

TextCharset detectTextCharset(const std::vector<uint8_t>& bytes);

// The bytes as UTF-8 text, read in the character set detected.
std::string decodeText(const std::vector<uint8_t>& bytes);

// Turns the bytes into the library's ANSI form; ANSI bytes are left as they are.
void convertTextToAnsi(std::vector<uint8_t>& bytes);

}  // namespace util
