/*
 * Builds repeatable benchmark prose from fixed tables: a linear congruential generator with a
 * fixed seed picks the paragraph lengths, the sentences and the distance to the next chapter. So
 * equal sizes always give equal text.
 */
#include "support/novel.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace bench {
namespace {

constexpr std::array<std::string_view, 12> kSentences = {
    "清晨的雾气还没有散去，小镇上的人们已经开始了一天的忙碌。",
    "他背着书包从巷子里走出来，远远看见村口站着一个陌生人。",
    "那人穿着一身青色的长衫，手里拿着一把旧伞，正望着远处的河水出神。",
    "“你是这个村子的人吗？”陌生人问道。",
    "少年点了点头，心里却有些害怕，不知道该说些什么才好。",
    "风从山谷里吹来，带着松树和泥土的气味。",
    "第一封信是母亲写的，信里只有短短的几句话。",
    "第四本书记载着锤法，他翻了一遍又一遍。",
    "夜深了，院子里只剩下虫鸣和远处偶尔传来的狗叫声。",
    "他想起师父说过的话：路要一步一步地走，剑要一招一招地练。",
    "Chapter and verse, the old teacher would say, and then laugh.",
    "雨一直下到天亮，屋檐下的水缸早已满了。",
};
constexpr std::array<std::string_view, 10> kNumerals = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
constexpr std::array<std::string_view, 6> kTitles = {"风起", "山中少年", "夜雨", "归途", "旧信", "江湖远"};

// The chapter number in Chinese numerals, digit by digit above ninety-nine (第一〇二章).
std::string chineseNumber(int n) {
    if (n < 10) return std::string(kNumerals[size_t(n)]);
    // Numbers 10 to 19 leave out the tens numeral, and a units digit of zero is left out. For
    // example, 10 gives only 十, 20 gives numeral 2 then 十, and 25 gives numeral 2, 十, numeral 5.
    if (n < 100) return (n >= 20 ? std::string(kNumerals[size_t(n / 10)]) : "") + "十" + (n % 10 ? std::string(kNumerals[size_t(n % 10)]) : "");
    return chineseNumber(n / 10) + std::string(kNumerals[size_t(n % 10)]);
}

}  // namespace

std::string generatedNovel(size_t bytes) {
    std::string text;
    text.reserve(bytes + 4096);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int chapter = 0;
    size_t nextChapter = 0;
    while (text.size() < bytes) {
        // nextChapter starts at 0, so the text always opens with a heading. Each later heading
        // comes 12000 to 19999 bytes after the end of the previous heading.
        if (text.size() >= nextChapter) {
            ++chapter;
            // The title is picked by chapter modulo 6, so chapter 1 takes the second title.
            text += "第" + chineseNumber(chapter) + "章 " + std::string(kTitles[size_t(chapter) % kTitles.size()]) + "\r\n";
            nextChapter = text.size() + 12000 + next() % 8000;
        }
        text += "\u3000\u3000";
        // Each paragraph has 2 to 7 sentences. Size is checked only between paragraphs, so the
        // text can pass `bytes` by up to one paragraph; the reserve above leaves room for that.
        for (uint32_t n = 2 + next() % 6; n > 0; --n) text += kSentences[next() % kSentences.size()];
        text += "\r\n";
    }
    return text;
}

}  // namespace bench
