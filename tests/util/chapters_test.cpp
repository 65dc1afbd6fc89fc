// Finding a text's chapters: which lines are headings, and where they stand.
#include "util/chapters.h"
#include "util/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each line goes through utf8ToUtf16 first, so the rules are checked on UTF-16 text. The table
// marks the border between the two kinds: a numbered or named marker with a short title counts as
// a heading, while closing punctuation, a comma clause, an over-long title, a following noun or a
// quotation makes the line prose.
TEST(Chapters, HeadingsAndProse) {
    struct Case {
        std::string line;
        // The result isChapterHeading must give for line.
        bool heading;
    } cases[] = {
        // 第…章 and its kin, with every kind of numeral, spaces and brackets.
        {"第一章", true},
        {"第一章 风起", true},
        {"第一章风起", true},
        {"　　第十二章　山中少年", true},
        {"  第 3 章  ", true},
        {"第１２章：归来", true},
        {"第1024章 终局", true},
        {"第两百章 再会", true},
        {"第壹章 开端", true},
        {"第贰拾叁回 夜雨", true},
        {"第一百零二节", true},
        {"第〇章 缘起", true},
        {"第三卷 江湖", true},
        {"第二部", true},
        {"第五集", true},
        {"第七篇 归途", true},
        {"第九话 约定", true},
        {"【第一章】风起", true},
        {"【第一章 风起】", true},
        {"[第2章] 相遇", true},
        {"（第三回）", true},
        {"正文 第一章 少年", true},
        {"第一章 风起\r", true},
        // 卷 with a numeral, and the words of a book's other parts.
        {"卷二 江湖远", true},
        {"卷一", true},
        {"序章", true},
        {"序言", true},
        {"楔子", true},
        {"引子 旧梦", true},
        {"前言", true},
        {"后记：写在最后", true},
        {"尾声", true},
        {"终章 归来", true},
        {"番外", true},
        {"番外一 小师妹", true},
        {"番外2", true},
        // English.
        {"Chapter 1", true},
        {"CHAPTER XII", true},
        {"Chapter iv", true},
        {"Chapter IV.", true},
        {"Chapter 3: The Storm", true},
        {"Chapter One", true},
        {"Chapter Twenty-One - Home", true},
        {"Part II", true},
        {"PART 2", true},
        {"Prologue", true},
        {"Epilogue: Years Later", true},
        // Prose, even on a line of its own.
        {"第一封信", false},
        {"第四本书记载着锤法", false},
        {"第三次", false},
        {"第一部手机", false},
        {"第一卷书", false},
        {"第二章讲的是他如何离开家乡，然后又回到了这里。", false},
        {"第二章的内容", false},
        {"第一章 风起。", false},
        {"第一章 他走了，再也没有回来", false},
        {"第一章 为什么？", false},
        {"第一章 这一行实在是太长了以至于不可能是一个章节的标题而只能是一段很长很长很长很长很长很长很长的正文内容吧", false},
        {"卷起了袖子", false},
        {"前言不搭后语", false},
        {"后记里写着他的名字", false},
        {"序章之后", false},
        {"Chapter and verse", false},
        {"Chapters 1 to 3", false},
        {"chapter seven was the best one.", false},
        {"Chapter 3 is where it gets good.", false},
        {"Part of the problem", false},
        {"Part-time work", false},
        {"Chapter Mix", false},
        {"Prologue to a long evening", false},
        {"第", false},
        {"第章", false},
        {"", false},
        {"　　", false},
        {"他说：“第一章写完了。”", false},
    };
    // Streaming the line into the failure message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(util::isChapterHeading(util::utf8ToUtf16(c.line)), c.heading) << c.line;
}

TEST(Chapters, FoundWithTheirLineOffsetsAndTrimmedHeadings) {
    // The title line and the 第一封信 line are prose. The first heading is indented and ends in CRLF,
    // an emoji comes before the second heading, and the last line has no line end.
    const std::u16string text = util::utf8ToUtf16(
        "书名：月亮船\n"
        "　　第一章　出发\r\n"
        "　　第一封信是母亲写的。\n"
        "正文在这里😀。\n"
        "第二章 归来\n"
        "Chapter 3");
    const std::vector<util::Chapter> chapters = util::findChapters(text);
    ASSERT_EQ(chapters.size(), 3u);
    const size_t second = text.find(u"　　第一章");
    EXPECT_EQ(chapters[0].offset, second);
    EXPECT_EQ(text.substr(chapters[0].titleOffset, chapters[0].titleLength), u"第一章　出发");
    // The emoji takes two UTF-16 units, so offsets count units, just as std::u16string::find does.
    EXPECT_EQ(chapters[1].offset, text.find(u"第二章"));  // after a surrogate pair
    EXPECT_EQ(text.substr(chapters[1].titleOffset, chapters[1].titleLength), u"第二章 归来");
    EXPECT_EQ(text.substr(chapters[2].titleOffset, chapters[2].titleLength), u"Chapter 3");

    // These expectations show chapterAt giving the last chapter that starts at or before a
    // position, and -1 before the first one. Position 0 lies in the title line, so -1; one unit
    // before chapter 1 is still chapter 0; text.size(), past every heading, gives 2.
    EXPECT_EQ(util::chapterAt(chapters, 0), -1);
    EXPECT_EQ(util::chapterAt(chapters, second), 0);
    EXPECT_EQ(util::chapterAt(chapters, chapters[1].offset - 1), 0);
    EXPECT_EQ(util::chapterAt(chapters, text.size()), 2);

    // Text without headings and empty text both give no chapters, and chapterAt on an empty list
    // gives -1.
    EXPECT_TRUE(util::findChapters(u"一段没有标题的文字。\n又一段。\n").empty());
    EXPECT_TRUE(util::findChapters(u"").empty());
    EXPECT_TRUE(util::chapterAt({}, 5) == -1);
}

// A line end found byte-wise must be a whole '\n': 上 (U+4E0A) holds the byte 0x0A.
TEST(Chapters, LineEndsAreWholeCharacters) {
    // In UTF-16LE the bytes of 上 are 0A 4E, so a byte-wise search would find a false line end
    // inside it. That would put 第一章 at the start of a line and turn it into a heading. Only 第二章 上
    // may be found.
    const std::u16string text = u"上上第一章\n上\n第二章 上";
    const std::vector<util::Chapter> chapters = util::findChapters(text);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].offset, text.find(u"第二章"));
}

}  // namespace
