// vlib merge: every class and document of another library into this one.
#include <cstdio>
#include <filesystem>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"
#include "app/vlib/progress.h"

namespace vlib {
namespace {

int runMerge(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {}, {"under"}, args)) return Usage;
    if (args.positional.size() != 2) return fail(Usage, "merge needs FILE and OTHER");
    store::ctreebook book, other;
    int code = Ok;
    // The same file under another name (a link, "./", another path) is the same library.
    std::error_code ec;
    if (std::filesystem::equivalent(args.positional[0], args.positional[1], ec))
        return fail(Usage, "a library cannot be merged into itself");
    if (!openForEditing(book, args.positional[0], code)) return code;
    if (int rc = openLibraryAs(other, args.positional[1], true); rc != Ok) return rc;
    // The class made by --under and the copy are one transaction.
    code = allOrNothing(book, [&] {
        int32_t pid = 1;
        if (args.has("under") && (pid = book.insertPath(args.value("under"), 1)) == 0)
            return failChange(book, "cannot make the class " + args.value("under"));
        ProgressBar bar("Merging", 0);
        other.events.copyProgress = [&bar](uint64_t done, uint64_t total) {
            bar.setTotal(total);
            bar.update(done);
        };
        const int32_t count = other.mergeBookTo(book, pid);
        other.events.copyProgress = nullptr;
        // A record of OTHER that could not be read is named; else FILE refused the change.
        if (count < 0)
            return failChange(other.lastFailure().kind != store::ctreebook::FailureKind::None ? other : book,
                              "nothing was merged");
        return int(Ok);
    });
    if (code == Ok) std::printf("%s\n", other.Msg().c_str());
    return code;
}

const Command command(
    "merge", "merge FILE OTHER [--under PATH]",
    "Copies every class and document of the library OTHER into FILE, below its root or below\n"
    "the class PATH (titles separated by \"/\", made when missing). Contents are copied as\n"
    "stored; class passwords come along. OTHER is not changed.",
    runMerge);

}  // namespace
}  // namespace vlib
