// vlib search: titles, classes or contents.
#include <cstdio>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "content_index/content_index.h"
#include "store/memory_controls.h"

namespace vlib {
namespace {

// Takes exactly one FILE and exactly one of the four mode options; --under and --no-index are
// allowed only with a content mode.
int run(const std::vector<std::string>& raw) {
    Args args;
    const std::vector<std::string> modes{"title", "class", "text", "all"};
    if (!parseArgs(raw, {"no-index"}, {"title", "class", "text", "all", "under"}, args)) return Usage;
    if (args.positional.size() != 1) return fail(Usage, "search needs one FILE");
    std::string mode;
    // The modes are checked in a fixed order. A second mode found fails, so for example --title a
    // --text b is refused once "text" finds mode already set to "title".
    for (const std::string& m : modes)
        if (args.has(m)) {
            if (!mode.empty()) return fail(Usage, "give one of --title, --class, --text, --all");
            mode = m;
        }
    if (mode.empty()) return fail(Usage, "give one of --title, --class, --text, --all");
    const bool inContent = mode == "text" || mode == "all";
    if (args.has("under") && !inContent) return fail(Usage, "--under goes with --text or --all");
    // The search starts from record 1, as the help's "the root by default" says, unless --under
    // gives another id.
    int32_t under = 1;
    if (args.has("under") && !parseId(args.value("under"), under)) return Usage;
    // The search key is the value given to whichever mode option was chosen.
    const std::string key = args.value(mode);

    store::ctreebook book;
    if (int rc = openLibraryAs(book, args.positional[0], true); rc != Ok) return rc;
    store::MemoryList list;
    int32_t found = 0;
    if (inContent) {
        // The starting record must exist and have a class path. Otherwise the content search is
        // refused before any index is attached.
        if (!recordExists(book, under) || !book.pathByid(under))
            return fail(Failed, "record " + std::to_string(under) + " is no class");
        // A current index narrows the documents read; the answer is the scan's either way.
        if (!args.has("no-index")) cindex::attach(book, cindex::openCurrentIndex(args.positional[0], "nr"));
        // With --text the search is limited to the "txt" format. With --all an empty format is
        // passed, so documents of any format are searched.
        found = book.searchKeyToLVWNR(key, list, under, mode == "text" ? "txt" : "");
    } else {
        // The last argument is true only for --class, which switches the title search from
        // documents to classes.
        found = book.searchKeyToLVW(key, list, mode == "class");
    }
    // Each hit is one tab-separated line: tag, text, then the first sub-item, which the help calls
    // id, title and parent class path.
    for (const store::ListItem& item : list.items)
        std::printf("%s\t%s\t%s\n", item.tag.c_str(), item.text.c_str(), item.subItems[0].c_str());
    // The count goes to standard error, so standard output holds only result lines.
    std::fprintf(stderr, "%d found\n", found);
    return Ok;
}

const Command command(
    "search",
    "search FILE --title KEY | --class KEY | --text KEY [--under ID] [--no-index] | --all KEY [--under ID] [--no-index]",
    "Finds documents by title (--title), classes by title (--class), or documents whose content\n"
    "holds KEY: text documents (--text) or documents of any format (--all), in class ID (the root\n"
    "by default) and below. Titles match as Jet's LIKE '*KEY*' does (* ? # [...] are wildcards,\n"
    "letters in any case); contents match KEY's code page 936 bytes exactly. A content search\n"
    "reads only the documents the library's current index (vlib index) proposes; --no-index\n"
    "reads every document. Prints\n"
    "id<TAB>title<TAB>parent class path, and the number found on standard error.",
    run);

}  // namespace
}  // namespace vlib
