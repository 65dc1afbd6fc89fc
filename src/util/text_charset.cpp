#include "util/text_charset.h"

#include "util/codepage.h"
#include "util/file_path.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace util {
namespace {

// The head that uchardet and the UTF-16 check look at: enough to judge, whatever the size.
constexpr size_t kSampleBytes = 64 * 1024;
// Characters beyond ASCII that make valid UTF-8 certain without uchardet's word.
constexpr std::ptrdiff_t kFewUtf8Characters = 8;

std::string uchardetName(const uint8_t* data, size_t size) {
    std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(data), size) != 0) return {};
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    return name ? name : "";
}

// A UTF-16 code unit that a text plausibly holds: controls of a text file, Latin, general
// punctuation, CJK punctuation and ideographs, full-width forms, and surrogates (checked by
// pairs below).
bool plausibleUnit(uint16_t u) {
    return u == 0x09 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x24F) ||
           (u >= 0x2000 && u <= 0x206F) || (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) ||
           (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xD800 && u <= 0xDFFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// BOM-less UTF-16 in the given byte order: no other text file holds zero bytes, so it needs
// some (the line ends and Latin letters give them), and 98 % of its units plausible with
// surrogates in pairs; read in the wrong order, Chinese text is not plausible.
bool looksLikeUtf16(const uint8_t* data, size_t size, bool bigEndian) {
    const size_t units = size / 2;
    // Most texts hold no zero byte at all: that settles it without a look at every unit.
    if (units < 2 || !std::memchr(data, 0, units * 2)) return false;
    size_t plausible = 0;
    for (size_t k = 0; k < units; ++k) {
        const uint8_t high = data[2 * k + (bigEndian ? 0 : 1)], low = data[2 * k + (bigEndian ? 1 : 0)];
        const uint16_t u = static_cast<uint16_t>(high << 8 | low);
        if (u >= 0xD800 && u <= 0xDBFF) {
            const bool last = k + 1 == units;
            if (!last) {
                const uint8_t h2 = data[2 * k + 2 + (bigEndian ? 0 : 1)];
                if (h2 < 0xDC || h2 > 0xDF) return false;
                ++k;
                plausible += 2;
            }
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (plausibleUnit(u)) ++plausible;
    }
    return plausible * 100 >= units * 98;
}

// What the sampling rules would read as ANSI, looked at more closely.
TextCharset beyondAnsi(const std::vector<uint8_t>& bytes, size_t sample) {
    const std::string name = uchardetName(bytes.data(), sample);
    if (name == "BIG5" && isBig5(bytes.data(), sample)) return TextCharset::Big5;
    // uchardet hesitates over short texts; valid UTF-8 with several characters beyond ASCII is
    // UTF-8 all the same, since GBK text is valid UTF-8 only by chance, for a character or two.
    const auto leads = std::count_if(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sample),
                                     [](uint8_t b) { return b >= 0xC0; });
    if ((name == "UTF-8" || leads >= kFewUtf8Characters) && isValidUtf8(bytes.data(), bytes.size()))
        return TextCharset::Utf8;
    return TextCharset::Ansi;
}

}  // namespace

TextCharset detectTextCharset(const std::vector<uint8_t>& bytes) {
    if (clsFilePath::binIsUnicode(bytes)) return TextCharset::Utf16Marked;
    // Before the UTF-8 rule, which would take English UTF-16 for UTF-8 cut at its first zero.
    const size_t sample = std::min(bytes.size(), kSampleBytes);
    if (looksLikeUtf16(bytes.data(), sample, false)) return TextCharset::Utf16le;
    if (looksLikeUtf16(bytes.data(), sample, true)) return TextCharset::Utf16be;
    if (clsFilePath::binIsUTF8(bytes) && isValidUtf8(bytes.data(), bytes.size())) return TextCharset::Utf8;
    return beyondAnsi(bytes, sample);
}

namespace {

std::string decodeAs(const std::vector<uint8_t>& bytes, TextCharset charset) {
    const uint8_t* data = bytes.data();
    switch (charset) {
    case TextCharset::Utf16Marked:
        return bytes.size() > 2 ? utf16leToUtf8(data + 2, bytes.size() - 2) : std::string();
    case TextCharset::Utf16le:
        return utf16leToUtf8(data, bytes.size());
    case TextCharset::Utf16be: {
        const size_t mark = bytes.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF ? 2 : 0;
        return utf16beToUtf8(data + mark, bytes.size() - mark);
    }
    case TextCharset::Utf8: {
        // A byte-order mark is no character of the text.
        const size_t mark = bytes.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
        const auto end = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(mark), bytes.end(), uint8_t{0});
        return std::string(reinterpret_cast<const char*>(data) + mark, end - bytes.begin() - mark);
    }
    case TextCharset::Big5:
        return big5ToUtf8(data, bytes.size());
    case TextCharset::Ansi:
        break;
    }
    return ansiToUtf8(bytes);
}

}  // namespace

std::string decodeText(const std::vector<uint8_t>& bytes) { return decodeAs(bytes, detectTextCharset(bytes)); }

void convertTextToAnsi(std::vector<uint8_t>& bytes) {
    const TextCharset charset = detectTextCharset(bytes);
    if (charset == TextCharset::Ansi) return;
    // Plain ASCII (no NUL, where a UTF-8 reading stops) is the same bytes in code page 936.
    if (charset == TextCharset::Utf8 &&
        std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0 && b < 0x80; }))
        return;
    bytes = utf8ToAnsi(decodeAs(bytes, charset));
}

}  // namespace util
