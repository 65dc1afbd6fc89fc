// vlib rm: deleting records.
#include <cstdio>
#include <iostream>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"

namespace vlib {
namespace {

// Asks on stderr and reads one line of stdin: true for "y" or "yes".
bool confirmed(const std::string& question) {
    // The question goes to stderr, so stdout holds only results.
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    std::string answer;
    // End of input counts as an empty answer, which means no.
    if (!std::getline(std::cin, answer)) answer.clear();
    // Drops the carriage return of a CRLF line so "y" typed on such input still matches.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

// Works in two phases. Every record is resolved, checked and, for a class, confirmed before
// anything changes; then all deletions run in one allOrNothing call.
int runRm(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"r", "recursive", "yes"}, {}, args)) return Usage;
    if (args.positional.size() < 2) return fail(Usage, "rm needs FILE and at least one record");
    const bool recursive = args.has("r") || args.has("recursive");
    store::ctreebook book;
    // code is scoped to this if; the deletion result comes later from allOrNothing.
    if (int code = Ok; !openForEditing(book, args.positional[0], code)) return code;
    // Every record is named, checked and (a class) confirmed first; then all are deleted in one
    // transaction, or none.
    struct Doomed {
        int32_t id;
        bool isClass;
        std::string name;
    };
    std::vector<Doomed> doomed;
    for (size_t i = 1; i < args.positional.size(); ++i) {
        const std::string& name = args.positional[i];
        const int32_t id = resolveRecord(book, name);
        if (id == 0) return Failed;
        if (id == 1) return fail(Failed, "the root of the library cannot be deleted");
        const bool isClass = book.pathByid(id);
        std::vector<int32_t> children;
        // A class with no records below it may be deleted without -r.
        const bool holdsRecords = isClass && book.getSubID(id, children) > 0;
        if (holdsRecords && !recursive)
            return fail(Failed, name + " is a class that is not empty (-r deletes it with everything below it)");
        // A number names a record by id: a class is deleted only when the user says so.
        if (isClass && !args.has("yes") &&
            !confirmed("Delete the class \"" + book.BTByID(id) + "\" (id " + std::to_string(id) + ")" +
                       (holdsRecords ? " with everything below it" : "") + "?"))
            return fail(Failed, name + " was not deleted");
        doomed.push_back({id, isClass, name});
    }
    // Deletes in argument order; the first deletion that fails ends the lambda with failChange's
    // code.
    return allOrNothing(book, [&] {
        for (const Doomed& d : doomed)
            if (!(d.isClass ? book.deletePath(d.id) : book.deleteRec(d.id)))
                return failChange(book, "cannot delete " + d.name);
        return int(Ok);
    });
}

const Command command("rm", "rm FILE RECORD... [-r] [--yes]",
                      "Deletes documents, and classes that are empty (ids, or titles separated by\n"
                      "\"/\"). A number is always an id: a class titled \"2024\" below the root is\n"
                      "named \"/2024\". Before a class is deleted its title is shown and the question\n"
                      "is answered on standard input (y deletes it). The root cannot be deleted.\n"
                      "All records are deleted, or none. \"--\" ends the options (\"-- -r\" names a\n"
                      "record titled \"-r\").\n"
                      "\n"
                      "  -r, --recursive  delete classes with everything below them\n"
                      "  --yes            delete classes without asking",
                      runRm);

}  // namespace
}  // namespace vlib
