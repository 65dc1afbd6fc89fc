/*
 * Byte-level string helpers: trimming and lower-casing touch only the ASCII space and letters, so
 * UTF-8 bytes above 0x7F pass unchanged, and readLong rounds what readNumber parses with
 * std::from_chars.
 */
#include "util/text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace util {

std::string trimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

void trimSpacesInPlace(std::string& text) {
    text.erase(text.find_last_not_of(' ') + 1);  // npos + 1: all spaces, all erased
    text.erase(0, text.find_first_not_of(' '));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    // The search resumes after the inserted text, so replacing "a" by "aa" in "a" gives "aa" and
    // stops instead of rescanning.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::vector<std::string> splitAll(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // An empty delimiter skips the loop, giving the whole text as one piece; "a,,b" split at ","
    // gives "a", "", "b".
    for (size_t at = text.find(delimiter, start); !delimiter.empty() && at != std::string_view::npos;
         at = text.find(delimiter, start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::optional<double> readNumber(std::string_view text) {
    std::string t = trimSpaces(text);
    // from_chars reads the same form whatever the locale says the decimal point is.
    std::string_view digits = t;
    // from_chars takes no plus sign, so one is stripped; "+-5" is refused on the next line and
    // "++5" fails in from_chars.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && t.front() == '+')) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing text ("12abc"), overflow, and the "inf" or "nan" that from_chars accepts all give
    // nothing.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int32_t> readLong(std::string_view text) {
    auto value = readNumber(text);
    if (!value) return std::nullopt;
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2, 3.5
    // gives 4.
    double rounded = std::nearbyint(*value);
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(rounded);
}

std::string singleText(float value) {
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<std::string_view> utf8Characters(std::string_view text) {
    std::vector<std::string_view> chars;
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        while (len < 4 && i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
        chars.push_back(text.substr(i, len));
        i += len;
    }
    return chars;
}

}  // namespace util
