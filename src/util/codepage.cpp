/*
 * Converts between UTF-8, UTF-16, code page 936 extended by GB18030, and Big5, mostly through
 * iconv. Each function keeps its own thread_local Converter per direction, so a descriptor is
 * opened once per thread and used by that thread alone. Converter::run drives iconv over the whole
 * input and calls a per-call mend function at each sequence that cannot be converted. Mend writes
 * a replacement and says how many bytes to skip. The ANSI directions use that hook to fall back to
 * a second, GB18030 converter for characters code page 936 lacks. UTF-8 and UTF-16 strings in
 * memory are converted by hand.
 */
#include "util/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace util {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    // A copy would close the same descriptor twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input. Where a sequence cannot be converted, `mend(in, left, out)`
    // appends what stands for it to out and answers how many input bytes it took (at least 1).
    template <class Mend>
    std::string run(const uint8_t* data, size_t size, Mend mend) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
        // This resets any shift state left by an earlier call on this thread's converter.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // This is a first guess; each E2BIG below doubles the buffer.
        out.resize(size * 2 + 16);
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        size_t inLeft = size;
        size_t used = 0;
        while (inLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            // iconv advances in, inLeft and dst itself, so used counts the bytes written across
            // buffer growths.
            used = out.size() - dstLeft;
            // Any result other than -1 means all the remaining input was converted.
            if (rc != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (a truncated sequence at the end).
            out.resize(used);
            size_t n = mend(reinterpret_cast<const uint8_t*>(in), inLeft, out);
            in += n;
            inLeft -= n;
            used = out.size();
            out.resize(used + inLeft * 2 + 16);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

    // Converts [data, data + size) whole, or answers false.
    bool exact(const uint8_t* data, size_t size, std::string& out) {
        bool whole = true;
        // mend records the failure and consumes everything left, so run stops at the first
        // unconvertible sequence.
        out = run(data, size, [&whole](const uint8_t*, size_t left, std::string&) {
            whole = false;
            return left;
        });
        return whole;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at p (1 for a stray byte).
size_t utf8SequenceLength(const uint8_t* p, size_t left) {
    // The length follows the lead byte's class. A sequence longer than the bytes left, or with a
    // byte that is not 10xxxxxx, counts as one stray byte, so callers skip only that byte.
    size_t len = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 1;
    if (len > left) return 1;
    for (size_t k = 1; k < len; ++k)
        if ((p[k] & 0xC0) != 0x80) return 1;
    return len;
}

bool isDigitByte(uint8_t b) { return b >= 0x30 && b <= 0x39; }

}  // namespace

size_t ansiCharLength(const uint8_t* p, size_t left) {
    // A lead byte, a digit, a lead byte and a digit form GB18030's four-byte shape. Anything else
    // follows the two-byte or one-byte unit rule.
    if (left >= 4 && isAnsiLeadByte(p[0]) && isDigitByte(p[1]) && isAnsiLeadByte(p[2]) && isDigitByte(p[3])) return 4;
    return ansiUnitLength(p, left);
}

Bytes utf8ToAnsi(std::string_view utf8) {
    // Code page 936 first, so that its characters keep its bytes; GB18030 for the rest.
    thread_local Converter cp936("CP936", "UTF-8");
    thread_local Converter gb18030("GB18030", "UTF-8");
    std::string s = cp936.run(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(),
                              [](const uint8_t* in, size_t left, std::string& out) {
                                  // For each UTF-8 character that code page 936 lacks, GB18030 is
                                  // tried on that character's bytes alone. A stray byte, or a
                                  // character neither encoding has, becomes "?".
                                  size_t n = utf8SequenceLength(in, left);
                                  std::string wide;
                                  out += n > 1 && gb18030.exact(in, n, wide) ? wide : "?";
                                  return n;
                              });
    return Bytes(s.begin(), s.end());
}

std::string ansiToUtf8(const uint8_t* data, size_t size) {
    thread_local Converter cp936("UTF-8", "CP936");
    thread_local Converter gb18030("UTF-8", "GB18030");
    return cp936.run(data, size, [](const uint8_t* in, size_t left, std::string& out) {
        std::string text;
        // Code page 936 stops at GB18030's four-byte form, which is then converted whole. Anything
        // else becomes "?" and skips only its first byte, so the next byte starts afresh.
        if (ansiCharLength(in, left) == 4 && gb18030.exact(in, 4, text)) {
            out += text;
            return size_t{4};
        }
        out += '?';
        return size_t{1};
    });
}

std::string ansiToUtf8(const Bytes& ansi) { return ansiToUtf8(ansi.data(), ansi.size()); }

std::u16string ansiToUtf16(const uint8_t* data, size_t size) {
    thread_local Converter cp936("UTF-16LE", "CP936");
    thread_local Converter gb18030("UTF-16LE", "GB18030");
    const std::string units = cp936.run(data, size, [](const uint8_t* in, size_t left, std::string& out) {
        std::string text;
        if (ansiCharLength(in, left) == 4 && gb18030.exact(in, 4, text)) {
            out += text;
            return size_t{4};
        }
        // This is "?" as one UTF-16LE unit, the bytes 3F 00.
        out.append("?\0", 2);
        return size_t{1};
    });
    // Bytes are paired low byte first, so the units hold values in the machine's order on any
    // platform.
    std::u16string out(units.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(uint8_t(units[2 * i]) | uint8_t(units[2 * i + 1]) << 8);
    return out;
}

Bytes utf8ToUtf16le(std::string_view utf8) {
    thread_local Converter conv("UTF-16LE", "UTF-8");
    std::string s = conv.run(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(),
                             [](const uint8_t* in, size_t left, std::string& out) {
                                 // Each rejected UTF-8 sequence becomes one "?" unit, and
                                 // utf8SequenceLength decides how many bytes it covers.
                                 out.append("?\0", 2);
                                 return utf8SequenceLength(in, left);
                             });
    return Bytes(s.begin(), s.end());
}

size_t ansiPrefixLength(const Bytes& ansi, size_t limit) {
    size_t i = 0;
    // The walk stops before a character that would end past limit. For "A" followed by a two-byte
    // character with limit 2, i reaches 1, 1 + 2 > 2, and the answer is 1.
    while (i < ansi.size() && i < limit) {
        size_t len = ansiCharLength(ansi.data() + i, ansi.size() - i);
        if (i + len > limit) break;
        i += len;
    }
    return i;
}

namespace {

std::string utf16ToUtf8(Converter& conv, const uint8_t* data, size_t size) {
    // The mask drops an odd last byte. Each undecodable unit, such as a lone surrogate, becomes
    // "?" and skips two bytes.
    return conv.run(data, size & ~size_t{1}, [](const uint8_t*, size_t left, std::string& out) {
        out += '?';
        return left < 2 ? left : size_t{2};
    });
}

}  // namespace

std::string utf16leToUtf8(const uint8_t* data, size_t size) {
    thread_local Converter conv("UTF-8", "UTF-16LE");
    return utf16ToUtf8(conv, data, size);
}

std::string utf16beToUtf8(const uint8_t* data, size_t size) {
    thread_local Converter conv("UTF-8", "UTF-16BE");
    return utf16ToUtf8(conv, data, size);
}

std::string big5ToUtf8(const uint8_t* data, size_t size) {
    thread_local Converter conv("UTF-8", "BIG5-HKSCS");
    return conv.run(data, size, [](const uint8_t* in, size_t left, std::string& out) {
        out += '?';
        // A lead byte of 0x81 or above with a byte after it is skipped as a pair; anything else is
        // skipped one byte at a time.
        return in[0] >= 0x81 && left >= 2 ? size_t{2} : size_t{1};
    });
}

bool isBig5(const uint8_t* data, size_t size) {
    thread_local Converter conv("UTF-8", "BIG5-HKSCS");
    bool whole = true;
    // mend consumes all that is left, so conversion stops at the first failure.
    conv.run(data, size, [&whole](const uint8_t* in, size_t left, std::string&) {
        if (!(left == 1 && in[0] >= 0x81)) whole = false;  // only a lead byte cut off by the end
        return left;
    });
    return whole;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        size_t len = utf8SequenceLength(p + i, size - i);
        uint32_t c = p[i];
        if (len == 1 && c >= 0x80) {
            c = 0xFFFD;
        } else if (len > 1) {
            // This keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is
            // 0x07. E4 B8 AD gives 0x04, then 0x138, then 0x4E2D.
            c &= 0x7Fu >> len;
            for (size_t k = 1; k < len; ++k) c = c << 6 | (p[i + k] & 0x3Fu);
        }
        // For U+1F600, subtracting 0x10000 leaves 0xF600, which gives 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t c = utf16[i];
        // Only a high surrogate followed by a low one is combined; an unpaired surrogate becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool isValidUtf8(const uint8_t* data, size_t size, bool endMayCut) {
    size_t i = 0;
    while (i < size) {
        const uint8_t b = data[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        // The range is narrowed after E0 and F0 (overlong forms), ED (surrogates) and F4 (above
        // U+10FFFF). Leads C0, C1 and F5 to FF, and stray continuation bytes, fall to the else
        // branch.
        uint32_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        const size_t have = std::min(len, size - i);
        // A cut sequence still has its present bytes checked. With endMayCut, E4 B8 at the end
        // passes, and E4 41 fails.
        if (have < len && !endMayCut) return false;
        if (have > 1 && (data[i + 1] < low || data[i + 1] > high)) return false;
        for (size_t k = 2; k < have; ++k)
            if ((data[i + k] & 0xC0) != 0x80) return false;
        i += have;
    }
    return true;
}

}  // namespace util
