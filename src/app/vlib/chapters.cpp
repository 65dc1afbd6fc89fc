// vlib chapters: the heading lines of a text document.
#include <cstdio>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "util/chapters.h"
#include "util/codepage.h"
#include "util/text.h"
#include "util/text_charset.h"

namespace vlib {
namespace {

int run(const std::vector<std::string>& raw) {
    store::ctreebook book;
    int32_t id = 0;
    if (int rc = openFileAndId(raw, "chapters needs FILE and ID", book, id); rc != Ok) return rc;
    engine::Bytes content;
    if (int rc = readDocument(book, id, content); rc != Ok) return rc;
    // The format is checked after readDocument, so a missing record or a class is reported first.
    // Only "txt" is accepted.
    if (book.gsByid(id) != "txt") return fail(Failed, "record " + std::to_string(id) + " is not a text document");
    // Offsets count as the text pane counts: UTF-16 code units, each line end as one.
    std::string text = util::decodeText(content);
    // CR LF is replaced before a lone CR, so each line end becomes one "\n". For example, "a\r\nb"
    // becomes "a\nb", and a heading "b" is at offset 2.
    util::replaceAll(text, "\r\n", "\n");
    util::replaceAll(text, "\r", "\n");
    // findChapters gives offsets into this UTF-16 text, and each title is cut from it before
    // conversion back to UTF-8.
    const std::u16string wide = util::utf8ToUtf16(text);
    for (const util::Chapter& c : util::findChapters(wide)) {
        const std::string line = std::to_string(c.offset) + "\t" +
                                 util::utf16ToUtf8(std::u16string_view(wide).substr(c.titleOffset, c.titleLength)) + "\n";
        // A failed write stops the listing at once.
        if (std::fputs(line.c_str(), stdout) < 0) return fail(Failed, "could not write the chapters");
    }
    // Buffered output is flushed and checked, so a failure at the end is reported too.
    return std::fflush(stdout) == 0 ? Ok : fail(Failed, "could not write the chapters");
}

const Command command("chapters", "chapters FILE ID",
                      "Lists the chapters of text document ID, one a line: the offset of the heading\n"
                      "line, a tab, and the heading with the spaces around it trimmed. The offset\n"
                      "counts the characters of the text as the reader shows it: UTF-16 code units,\n"
                      "each line end (CR LF, CR or LF) as one. A text without headings lists nothing.",
                      run);

}  // namespace
}  // namespace vlib
