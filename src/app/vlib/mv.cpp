// vlib mv: records into another class.
#include <cstdio>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"

namespace vlib {
namespace {

// Resolves the target class once, then moves each record in argument order inside a single
// allOrNothing call. The first record that cannot be resolved or moved ends the lambda with a
// non-Ok code.
int runMv(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {}, {}, args)) return Usage;
    if (args.positional.size() < 3) return fail(Usage, "mv needs FILE, at least one record and a class");
    store::ctreebook book;
    int code = Ok;
    if (!openForEditing(book, args.positional[0], code)) return code;
    const int32_t target = resolveClass(book, args.positional.back());
    if (target == 0) return Failed;
    return allOrNothing(book, [&] {
        // The last positional is the class, so the records are the positionals from index 1 up to
        // size-2.
        for (size_t i = 1; i + 1 < args.positional.size(); ++i) {
            const int32_t id = resolveRecord(book, args.positional[i]);
            if (id == 0) return int(Failed);
            // Refuses the root, the target itself, and a record the isMyChild check places the
            // target below, which would put a class under its own subtree.
            if (id == 1 || id == target || book.isMyChild(target, id))
                return fail(Failed, "cannot move " + args.positional[i] + " into itself");
            if (!book.changePid(id, target)) return failChange(book, "cannot move " + args.positional[i]);
        }
        return int(Ok);
    });
}

const Command command("mv", "mv FILE RECORD... CLASS",
                      "Moves records (ids, or titles separated by \"/\") into CLASS. A class cannot\n"
                      "be moved into itself or below itself; the root stays where it is. All records\n"
                      "are moved, or none.",
                      runMv);

}  // namespace
}  // namespace vlib
