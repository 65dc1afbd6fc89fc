/*
 * Scans UTF-16 text line by line for chapter headings and maps offsets back to chapters.
 * findChapters cuts the text at '\n' with nextNewline, drops most lines by their first non-space
 * character and their length, and passes the rest to isChapterHeading. That function trims the
 * line, peels off an optional 正文 prefix and one opening bracket, and tries four matchers. A
 * matcher that recognises a heading reports where its title starts, and readsAsTitle judges that
 * tail. chapterAt binary-searches the offsets findChapters produced, which ascend because lines
 * are scanned in order.
 */
#include "util/chapters.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace util {
namespace {

// Longer lines are prose, whatever they start with.
constexpr size_t kMaxHeadingLength = 50;

// Any run of these counts as a numeral, because skipNumeral takes every character of the set
// without checking the order, so 十十 is accepted.
constexpr std::u16string_view kChineseNumerals = u"〇零一二三四五六七八九十百千万萬亿億两兩廿卅壹贰貳叁參肆伍陆陸柒捌玖拾佰仟";
constexpr std::u16string_view kUnits = u"章回节節卷部集篇话話";
// Units that are also measure words: a title may not follow them without a separator.
constexpr std::u16string_view kMeasureUnits = u"卷部";
// Words that continue a sentence right after 第…章: 第二章的内容, 第三回里.
constexpr std::u16string_view kRunOn = u"的了是和与與中里裡讲講说說也都就还還到已又在";
// isChapterHeading strips only the first of these, so 【【第一章 no longer starts with 第 and is not a
// heading.
constexpr std::u16string_view kOpeningBrackets = u"【[〔（(《「『";
// What may stand between a heading's number and its title.
constexpr std::u16string_view kSeparators = u" \t\u3000\u00A0:：、.．-－—–·_)）】]〕》」』";
// One of these anywhere in the title makes the line prose, wherever it stands.
constexpr std::u16string_view kCommas = u",，;；";
// These are checked only at the title's end, after trailing closing marks have been removed.
constexpr std::u16string_view kSentenceEnds = u"。．.？?！!…";
constexpr std::u16string_view kClosingMarks = u"”’\"'」』）)】]》";
constexpr std::array<std::u16string_view, 12> kSpecialWords = {u"序章", u"序言", u"楔子", u"引子", u"前言", u"后记",
                                                               u"後記", u"尾声", u"尾聲", u"终章", u"終章", u"番外"};
// Characters a heading line can start with, to pass over prose lines at a glance.
constexpr std::u16string_view kStarters = u"第卷序楔引前后後尾终終番正【[〔（(《「『CcPpEe";

bool in(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }
// '\r' is included so a CRLF line end trims away. U+FEFF is included so a byte-order mark does not
// hide a heading on the first line.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\u3000' || c == u'\u00A0' || c == u'\uFEFF'; }
bool isDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９'); }
bool isNumeralChar(char16_t c) { return isDigit(c) || in(kChineseNumerals, c); }
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
// Only ASCII is folded, which is all startsWithWord needs for its English words.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

size_t skipSpaces(std::u16string_view s, size_t p) {
    while (p < s.size() && isSpace(s[p])) ++p;
    return p;
}

size_t skipNumeral(std::u16string_view s, size_t p) {
    while (p < s.size() && isNumeralChar(s[p])) ++p;
    return p;
}

// Only s is folded to lower case, so word must already be lower case, as matchEnglish's words are.
// Both "CHAPTER" and "Chapter" match "chapter".
bool startsWithWord(std::u16string_view s, std::u16string_view word) {
    if (s.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (lower(s[i]) != word[i]) return false;
    return true;
}

// A Roman numeral in canonical form, all in capitals or all in small letters.
bool isRoman(std::u16string_view token) {
    // There is one row per decimal place, thousands first. Rows with fewer than ten forms are
    // padded with empty views, which never beat a real match. XIV takes "x" for the tens and "iv"
    // for the ones and leaves nothing, so it is true. IIII leaves one "i" and fails.
    static constexpr std::u16string_view kForms[4][10] = {
        {u"", u"m", u"mm", u"mmm"},
        {u"", u"c", u"cc", u"ccc", u"cd", u"d", u"dc", u"dcc", u"dccc", u"cm"},
        {u"", u"x", u"xx", u"xxx", u"xl", u"l", u"lx", u"lxx", u"lxxx", u"xc"},
        {u"", u"i", u"ii", u"iii", u"iv", u"v", u"vi", u"vii", u"viii", u"ix"},
    };
    if (token.empty()) return false;
    // The first letter fixes the case, so a mixed token such as Xiv fails in the loop below.
    const bool upper = token[0] >= u'A' && token[0] <= u'Z';
    std::u16string low;
    for (char16_t c : token) {
        if ((c >= u'A' && c <= u'Z') != upper) return false;
        low += lower(c);
    }
    std::u16string_view rest = low;
    for (const auto& place : kForms) {
        size_t best = 0;  // the longest form of this place that starts the rest
        for (const auto& form : place)
            if (form.size() > best && rest.substr(0, form.size()) == form) best = form.size();
        rest.remove_prefix(best);
    }
    return rest.empty();
}

bool isNumberWord(std::u16string_view token) {
    static constexpr std::array<std::u16string_view, 28> kWords = {
        u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten",
        u"eleven", u"twelve", u"thirteen", u"fourteen", u"fifteen", u"sixteen", u"seventeen", u"eighteen",
        u"nineteen", u"twenty", u"thirty", u"forty", u"fifty", u"sixty", u"seventy", u"eighty", u"ninety", u"hundred"};
    std::u16string low;
    for (char16_t c : token) low += lower(c);
    size_t start = 0;  // compounds: twenty-one
    // The loop runs until start passes the token's end. An empty part, as in "forty-" or an empty
    // token, is not in the list and fails.
    while (start <= low.size()) {
        const size_t dash = std::min(low.find(u'-', start), low.size());
        const std::u16string_view part = std::u16string_view(low).substr(start, dash - start);
        if (std::find(kWords.begin(), kWords.end(), part) == kWords.end()) return false;
        start = dash + 1;
    }
    return true;
}

// Where the title starts after a heading's number or word at p: the separators skipped.
size_t titleStart(std::u16string_view s, size_t p) {
    while (p < s.size() && in(kSeparators, s[p])) ++p;
    return p;
}

// 第 numeral unit; answers where the title starts, npos for no match.
size_t matchOrdinal(std::u16string_view s) {
    if (s.empty() || s[0] != u'第') return std::u16string_view::npos;
    // Spaces are allowed around the numeral, so 第 十 章 matches.
    size_t p = skipSpaces(s, 1);
    const size_t numeral = p;
    p = skipNumeral(s, p);
    if (p == numeral) return std::u16string_view::npos;
    p = skipSpaces(s, p);
    if (p == s.size() || !in(kUnits, s[p])) return std::u16string_view::npos;
    const char16_t unit = s[p++];
    // A bare 第一章 ends here, and readsAsTitle accepts its empty title.
    if (p == s.size()) return p;
    if (in(kSeparators, s[p])) return titleStart(s, p);
    // 第二章的内容 fails on the run-on 的, and 第一部手机 fails because 部 needs a separator. 第三章风起 returns the
    // offset of 风, a title with no separator.
    if (in(kMeasureUnits, unit) || in(kRunOn, s[p])) return std::u16string_view::npos;
    return p;
}

// 卷 numeral, then the line's end or a separator.
size_t matchVolume(std::u16string_view s) {
    if (s.empty() || s[0] != u'卷') return std::u16string_view::npos;
    // Unlike after 第, no space may stand between 卷 and its numeral. For 卷二 江湖远, p is 2 (a space),
    // and the title starts at 3.
    const size_t p = skipNumeral(s, 1);
    if (p == 1) return std::u16string_view::npos;
    if (p == s.size()) return p;
    return in(kSeparators, s[p]) ? titleStart(s, p) : std::u16string_view::npos;
}

// 序章, 楔子 …: alone, or a number or a separator after them.
size_t matchSpecialWord(std::u16string_view s) {
    // After a word, a numeral may run straight into the title: 番外一恋爱 gives 恋爱. Any other following
    // character must be a separator, so 序言中 is prose.
    for (std::u16string_view word : kSpecialWords) {
        if (s.substr(0, word.size()) != word) continue;
        const size_t p = word.size();
        if (p == s.size()) return p;
        if (isNumeralChar(s[p])) return titleStart(s, skipNumeral(s, p));
        return in(kSeparators, s[p]) ? titleStart(s, p) : std::u16string_view::npos;
    }
    return std::u16string_view::npos;
}

// Chapter/Part with a number; Prologue/Epilogue alone or with a title after a mark.
size_t matchEnglish(std::u16string_view s) {
    for (std::u16string_view word : {std::u16string_view(u"prologue"), std::u16string_view(u"epilogue")}) {
        if (!startsWithWord(s, word)) continue;
        const size_t p = word.size();
        if (p == s.size()) return p;
        // Only a separator that is not whitespace may follow. "Prologue: Home" matches, while
        // "Prologue at home" and "Prologues" do not.
        if (isSpace(s[p]) || !in(kSeparators, s[p])) return std::u16string_view::npos;
        return titleStart(s, p);
    }
    for (std::u16string_view word : {std::u16string_view(u"chapter"), std::u16string_view(u"part")}) {
        // Chapter and Part need whitespace right after them; otherwise the next word is tried.
        if (!startsWithWord(s, word) || s.size() == word.size() || !isSpace(s[word.size()])) continue;
        const size_t from = skipSpaces(s, word.size());
        size_t end = from;
        while (end < s.size() && (isAsciiLetter(s[end]) || isDigit(s[end]) || s[end] == u'-')) ++end;
        const std::u16string_view token = s.substr(from, end - from);
        // isDigit also accepts full-width digits.
        const bool number = !token.empty() && std::all_of(token.begin(), token.end(), isDigit);
        if (!number && !isRoman(token) && !isNumberWord(token)) return std::u16string_view::npos;
        if (end == s.size()) return end;
        return in(kSeparators, s[end]) ? titleStart(s, end) : std::u16string_view::npos;
    }
    return std::u16string_view::npos;
}

// A title reads as a title: it does not run on with commas nor end a sentence.
bool readsAsTitle(std::u16string_view title) {
    if (std::any_of(title.begin(), title.end(), [](char16_t c) { return in(kCommas, c); })) return false;
    while (!title.empty() && in(kClosingMarks, title.back())) title.remove_suffix(1);
    return title.empty() || !in(kSentenceEnds, title.back());
}

// The next '\n' from p on, or end: memchr finds the candidates byte-wise.
const char16_t* nextNewline(const char16_t* p, const char16_t* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    const auto* stop = reinterpret_cast<const unsigned char*>(end);
    while (bytes < stop) {
        const void* hit = std::memchr(bytes, '\n', static_cast<size_t>(stop - bytes));
        if (!hit) return end;
        // memchr works on bytes, so a hit can be one byte of some other code unit. The hit is
        // mapped to the unit that holds it, and only a unit equal to '\n' ends the line. Otherwise
        // the search resumes one byte after the hit.
        const size_t unit = static_cast<size_t>(static_cast<const unsigned char*>(hit) - reinterpret_cast<const unsigned char*>(p)) / 2;
        if (p[unit] == u'\n') return p + unit;
        bytes = static_cast<const unsigned char*>(hit) + 1;
    }
    return end;
}

}  // namespace

bool isChapterHeading(std::u16string_view line) {
    std::u16string_view s = trimmed(line);
    // The length is checked after trimming, so spaces and '\r' around the heading do not count
    // toward the limit of 50.
    if (s.empty() || s.size() > kMaxHeadingLength) return false;
    if (s.substr(0, 2) == u"正文") s = trimmed(s.substr(2));  // 正文 第一章: a web novel's body
    // The matching closing bracket is a separator, which the matchers skip before the title.
    if (!s.empty() && in(kOpeningBrackets, s[0])) s = trimmed(s.substr(1));
    // The matchers require different first characters, so at most one can match. Its title alone
    // decides the line.
    for (auto match : {matchOrdinal, matchVolume, matchSpecialWord, matchEnglish}) {
        const size_t title = match(s);
        if (title != std::u16string_view::npos) return readsAsTitle(s.substr(title));
    }
    return false;
}

std::vector<Chapter> findChapters(std::u16string_view text) {
    std::vector<Chapter> chapters;
    const char16_t* const begin = text.data();
    const char16_t* const end = begin + text.size();
    for (const char16_t* line = begin; line < end;) {
        const char16_t* const lineEnd = nextNewline(line, end);
        const char16_t* first = line;
        while (first < lineEnd && isSpace(*first)) ++first;
        // The cheap filters come first. The first non-space character must be able to start a
        // heading, and the untrimmed rest may be at most 100 units long. Long prose lines
        // therefore never reach isChapterHeading.
        if (first < lineEnd && in(kStarters, *first) &&
            static_cast<size_t>(lineEnd - first) <= 2 * kMaxHeadingLength &&
            isChapterHeading(std::u16string_view(first, static_cast<size_t>(lineEnd - first)))) {
            const std::u16string_view title = trimmed(std::u16string_view(first, static_cast<size_t>(lineEnd - first)));
            // offset includes the leading spaces, while the title span is trimmed. A line "  第一章
            // 风起\r" at 0 gives offset 0, titleOffset 2 and titleLength 6.
            chapters.push_back({static_cast<size_t>(line - begin), static_cast<size_t>(title.data() - begin), title.size()});
        }
        // This skips the '\n'. On the last line lineEnd is end, and the loop stops.
        line = lineEnd + 1;
    }
    return chapters;
}

long chapterAt(const std::vector<Chapter>& chapters, size_t offset) {
    // upper_bound finds the first chapter starting after offset, and the answer is the one before
    // it. With starts 0, 120 and 300, offset 150 gives 2 - 1 = 1, offset 120 also gives 1, and an
    // offset before the first start gives -1. This relies on chapters being sorted by offset.
    const auto after = std::upper_bound(chapters.begin(), chapters.end(), offset,
                                        [](size_t value, const Chapter& c) { return value < c.offset; });
    return static_cast<long>(after - chapters.begin()) - 1;
}

}  // namespace util
