// vlib ls: the records of a class, one a line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"

namespace vlib {
namespace {

struct Row {
    int32_t id = 0;
    bool isClass = false;
    int depth = 0;
    int64_t size = 0;  // a class's: the content size of every document below it
};

void printRow(store::ctreebook& book, const Row& row) {
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(row.size, INT32_MAX));
    std::printf("%d\t%s\t%s\t%d\t%s%s\n", row.id, row.isClass ? "class" : "doc", book.gsByid(row.id).c_str(), size,
                std::string(static_cast<size_t>(row.depth) * 2, ' ').c_str(), book.BTByID(row.id).c_str());
}

// The children of pid, and with recursive their subtrees (parents first), each record once;
// walked without recursion, class sizes summed from the leaves up, so that deep trees take
// time in proportion to their records.
std::vector<Row> subtree(store::ctreebook& book, int32_t pid, bool recursive) {
    std::vector<Row> rows;
    std::vector<size_t> parentOf;  // the row of each row's class; SIZE_MAX below pid itself
    std::set<int32_t> seen{pid};
    struct Pending {
        int32_t id;
        int depth;
        size_t parent;
    };
    std::vector<Pending> stack{{pid, -1, SIZE_MAX}};
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        if (at.depth >= 0) {
            const bool isClass = book.pathByid(at.id);
            rows.push_back({at.id, isClass, at.depth, isClass ? 0 : book.sizeByidNR(at.id)});
            parentOf.push_back(at.parent);
            if (!isClass || !recursive) continue;
        }
        std::vector<int32_t> ids;
        book.getSubID(at.id, ids);
        const size_t self = at.depth >= 0 ? rows.size() - 1 : SIZE_MAX;
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)  // the first child comes off first
            if (seen.insert(*it).second) stack.push_back({*it, at.depth + 1, self});
    }
    for (size_t i = rows.size(); i-- > 0;)
        if (parentOf[i] != SIZE_MAX) rows[parentOf[i]].size += rows[i].size;
    if (!recursive)  // classes listed alone still show their whole size
        for (Row& row : rows)
            if (row.isClass) row.size = book.sizePid(row.id, true);
    return rows;
}

int run(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"R"}, {}, args)) return Usage;
    if (args.positional.empty() || args.positional.size() > 2) return fail(Usage, "ls needs FILE [ID]");
    int32_t id = 1;
    if (args.positional.size() == 2 && !parseId(args.positional[1], id)) return Usage;
    store::ctreebook book;
    if (int rc = openLibraryAs(book, args.positional[0], true); rc != Ok) return rc;
    if (!recordExists(book, id)) return fail(Failed, "there is no record " + std::to_string(id));
    if (!book.pathByid(id)) {
        printRow(book, {id, false, 0, book.sizeByidNR(id)});
        return Ok;
    }
    book.clearFailure();
    for (const Row& row : subtree(book, id, args.has("R"))) printRow(book, row);
    if (book.lastFailure().kind != store::ctreebook::FailureKind::None)
        return fail(exitCodeFor(book.lastFailure().kind), "the listing is not complete: " + book.lastFailure().text);
    return Ok;
}

const Command command("ls", "ls FILE [ID] [-R]",
                      "Lists the records of class ID (the root, 1, by default) in id order:\n"
                      "id<TAB>kind<TAB>format<TAB>size<TAB>title, kind being class or doc; the size of a\n"
                      "class is the content size of all documents below it. -R lists the whole subtree,\n"
                      "titles indented by two spaces a level.",
                      run);

}  // namespace
}  // namespace vlib
