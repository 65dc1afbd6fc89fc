// Finding the chapters of a text: its heading lines.
//
// A heading stands on a line of its own (spaces and ideographic spaces around it allowed), is
// short and reads as a title, not a sentence. Headings are
// - 第 with a numeral (Chinese, with 〇 零 两 and the financial forms, or Arabic or full-width
//   digits) and a unit 章 回 节 卷 部 集 篇 话, spaces allowed between them, with or without a
//   title after it, the whole perhaps in brackets (【第一章】 风起);
// - 卷 with a numeral and perhaps a title (卷二 江湖远);
// - 序章 序言 楔子 引子 前言 后记 尾声 终章 番外, alone or with a number or title;
// - Chapter, CHAPTER or Part with a number, Roman numeral or number word, Prologue, Epilogue.
// A line that runs on with commas or ends in a full stop, question or exclamation mark is
// prose, as is Chapter followed by words. Units that are also measure words (卷 部) need a
// separator or the line's end after them: 第一部手机 is prose, and so are 第一封信, 第三次.
//
// Lines end at '\n'; a '\r' before it belongs to the line end. Offsets are UTF-16 code units
// into the text given. The scan touches each line's first characters only, so it runs at about
// the speed of finding the line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace util {

struct Chapter {
    size_t offset = 0;       // the start of the heading's line
    size_t titleOffset = 0;  // the heading, trimmed of the spaces around it
    size_t titleLength = 0;
};

// The heading lines of the text, in order; none for a text without headings.
std::vector<Chapter> findChapters(std::u16string_view text);

// Whether one line (without its line end) is a heading.
bool isChapterHeading(std::u16string_view line);

// The index of the chapter that holds the offset: the last one starting at or before it;
// -1 before the first chapter or when there are none.
long chapterAt(const std::vector<Chapter>& chapters, size_t offset);

}  // namespace util
