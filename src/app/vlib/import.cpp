// vlib import: a folder tree into a library.
#include <cstdio>
#include <filesystem>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"
#include "app/vlib/interrupt.h"

namespace vlib {
namespace {

// Opens FILE, creating it when missing, and imports the whole folder tree in one transaction.
int runImport(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"verbose", "v"}, {"under"}, args)) return Usage;
    if (args.positional.size() != 2) return fail(Usage, "import needs FILE and FOLDER");
    const std::string& file = args.positional[0];
    const std::string& folder = args.positional[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return fail(Failed, folder + ": not a folder");
    // Recorded before opening, because openOrCreateLibrary creates the file; an interrupted import
    // deletes it only if it is new.
    const bool existed = std::filesystem::exists(file, ec);
    store::ctreebook book;
    int code = Ok;
    if (!openOrCreateLibrary(book, file, code)) return code;
    std::vector<store::ctreebook::ImportProblem> problems;
    // -1 stays when insertOrUpdateDirs never ran (the --under class failed) or failed itself.
    int32_t count = -1;
    // Set to false only when --under cannot be made, so that failure gets its own message.
    bool classMade = true;
    bool kept = false;  // the transaction committed: the import is on disk
    {
        // The guard and the progress end with this block, so the messages below are printed
        // without the bar or the interrupt handling.
        InterruptGuard interruptible;
        // The bar's total is the number of files countImportFiles finds under the folder.
        StoreProgress progress(book, "Importing", store::ctreebook::countImportFiles({folder}), args.has("verbose") || args.has("v"));
        // The class named by --under and the files are one transaction: kept or undone together.
        kept = book.inTransaction([&] {
            int32_t pid = 1;
            // insertPath returns 0 when the class cannot be made; returning false undoes the
            // transaction.
            if (args.has("under") && (pid = book.insertPath(args.value("under"), 1)) == 0) {
                classMade = false;
                return false;
            }
            count = book.insertOrUpdateDirs(folder, pid, &problems);
            // A negative count is a failure and undoes the whole import.
            return count >= 0;
        });
    }
    // After an interrupt the uncommitted transaction is undone; if the import had already
    // committed, it is reported as a normal result.
    if (InterruptGuard::requested() && !kept) {
        std::clearerr(stderr);  // a progress line cut short by the signal
        // A library created just for this import is closed and then removed.
        if (!existed) {
            book.closeDB();
            std::filesystem::remove(file, ec);
            return fail(Interrupted, "interrupted: nothing was imported, and the new library was not kept");
        }
        return fail(Interrupted, "interrupted: nothing was imported, the library is as it was");
    }
    if (!classMade) return failChange(book, "cannot make the class " + args.value("under"));
    // Skipped files are listed even when the import as a whole failed.
    for (const auto& p : problems) std::fprintf(stderr, "vlib: skipped %s: %s\n", p.path.c_str(), p.reason.c_str());
    if (count < 0 || !kept) return failChange(book, "nothing was imported");
    std::printf("%d documents imported from %s", count, folder.c_str());
    if (!problems.empty()) std::printf(", %zu skipped", problems.size());
    std::printf("\n");
    // Files that were skipped give exit status 1 even though the rest of the import was committed.
    return problems.empty() ? Ok : Failed;
}

const Command command(
    "import", "import FILE FOLDER [--under PATH] [-v]",
    "Imports the folder tree FOLDER into the library FILE (made when it does not exist): every\n"
    "folder becomes a class, every file a document titled after its name, with its extension\n"
    "as format. Text files in UTF-8 or UTF-16 are stored in code page 936. A document that is\n"
    "there already (same class, title and format) is rewritten, so importing again updates;\n"
    "two files of one import whose titles come out the same are both kept (the later one\n"
    "titled \"<title> (2)\"). Hidden files and folders (names starting with \".\") and the\n"
    "library's own file and journal are left out.\n"
    "\n"
    "The whole import is one transaction: when it is interrupted (Ctrl-C) the library stays as\n"
    "it was, and the exit status is 130. A progress bar is drawn on stderr when it is a terminal.\n"
    "Files that cannot be read (no permission, broken links, devices, links that lead back to a\n"
    "folder already imported) are listed and skipped; the exit status is then 1.\n"
    "\n"
    "  --under PATH   import below the class PATH (titles separated by \"/\"), made when missing\n"
    "  -v, --verbose  print one line per file",
    runImport);

}  // namespace
}  // namespace vlib
