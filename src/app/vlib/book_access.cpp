/*
 * Opens book libraries for the vlib commands and reads their records. Every failure prints its
 * reason through fail and returns the exit code. openFileAndId parses FILE ID, checks the id and
 * opens the library read-only. readDocument then checks the record and reads its content.
 */
#include "app/vlib/book_access.h"

#include <charconv>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"

namespace vlib {

int openLibraryAs(store::ctreebook& book, const std::string& file, bool readOnly) {
    using Kind = store::ctreebook::FailureKind;
    // Damaged files and non-libraries share one message and Failed; every other failure kind is
    // mapped through exitCodeFor.
    const store::ctreebook::Failure problem = store::ctreebook::checkLibrary(file);
    if (problem.kind == Kind::NotLibrary || problem.kind == Kind::Damaged)
        return fail(Failed, file + " is not a book library: " + problem.text);
    if (problem.kind != Kind::None) return fail(exitCodeFor(problem.kind), file + ": " + problem.text);
    // The read-only choice must be set before openDB.
    book.setReadOnlyOpen(readOnly);
    if (!book.openDB(file)) {
        const store::ctreebook::Failure& why = book.lastFailure();
        // The reason is appended only when the failure carries text.
        return fail(exitCodeFor(why.kind), file + " could not be opened" + (why.text.empty() ? "" : ": " + why.text));
    }
    return Ok;
}


bool parseId(const std::string& text, int32_t& id) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // Rejects text with anything after the number ("12x"), values beyond int32_t, "0" and
    // negatives. from_chars also refuses a leading "+" or spaces.
    if (ec != std::errc() || ptr != end || id < 1) {
        fail(Usage, "'" + text + "' is not a record id (a whole number from 1)");
        return false;
    }
    return true;
}

int openFileAndId(const std::vector<std::string>& raw, const std::string& usage, store::ctreebook& book,
                  int32_t& id) {
    Args args;
    if (!parseArgs(raw, {}, {}, args)) return Usage;
    if (args.positional.size() != 2) return fail(Usage, usage);
    // The id is checked before the library is opened, so a bad id never touches the file.
    if (!parseId(args.positional[1], id)) return Usage;
    return openLibraryAs(book, args.positional[0], true);
}

bool recordExists(store::ctreebook& book, int32_t id) { return book.getRecByID(id); }

int readDocument(store::ctreebook& book, int32_t id, store::Bytes& content) {
    if (!recordExists(book, id)) return fail(Failed, "there is no record " + std::to_string(id));
    if (book.pathByid(id)) return fail(Failed, "record " + std::to_string(id) + " is a class");
    // An empty result with a stored size of 0 is an empty document and returns Ok with empty
    // content.
    if (book.getNR(id, content) <= 0) {
        content.clear();
        if (book.sizeByidNR(id) > 0) return fail(Failed, "the content of record " + std::to_string(id) + " is damaged");
    }
    return Ok;
}

}  // namespace vlib
