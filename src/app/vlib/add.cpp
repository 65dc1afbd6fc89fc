// vlib add: single files (or folders) into a class.
#include <cstdio>
#include <filesystem>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"

namespace vlib {
namespace {

// Takes the positional arguments FILE, CLASS and one or more files. --link is a flag and --format
// takes a value.
int runAdd(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"link"}, {"format"}, args)) return Usage;
    if (args.positional.size() < 3) return fail(Usage, "add needs FILE, a class and at least one file");
    store::ctreebook book;
    if (int code = Ok; !openForEditing(book, args.positional[0], code)) return code;
    const int32_t pid = resolveClass(book, args.positional[1]);
    // resolveClass gives 0 when the class cannot be found.
    if (pid == 0) return Failed;
    std::string added;  // "id<TAB>title" lines, printed once everything is on disk
    // The loop stops at the first non-Ok code and hands that code to allOrNothing, so the
    // remaining files are not tried.
    const int code = allOrNothing(book, [&] {
        for (size_t i = 2; i < args.positional.size(); ++i) {
            const std::string& name = args.positional[i];
            std::error_code ec;
            int32_t id = 0;
            std::vector<store::ctreebook::ImportProblem> problems;
            // A folder is imported with its contents, and skipped entries are collected in
            // problems. With --link a folder goes to insertFile as a link instead.
            if (std::filesystem::is_directory(name, ec) && !args.has("link"))
                id = book.loadFromFileLX(name, pid, &problems);
            else
                id = book.insertFile(pid, name, args.value("format"), args.has("link"));
            // Skipped entries are reported even when the command then fails.
            for (const auto& p : problems)
                std::fprintf(stderr, "vlib: skipped %s: %s\n", p.path.c_str(), p.reason.c_str());
            // When nothing was added, a file that exists is reported through failChange; a name
            // that does not exist is reported as such.
            if (id == 0)
                return std::filesystem::exists(name, ec) ? failChange(book, "cannot add " + name)
                                                         : fail(Failed, name + ": no such file");
            // Any skipped entry fails the whole command, even though the folder itself was added.
            if (!problems.empty()) return int(Failed);
            added += std::to_string(id) + "\t" + book.BTByID(id) + "\n";
        }
        return int(Ok);
    });
    if (code == Ok) std::fputs(added.c_str(), stdout);
    return code;
}

const Command command(
    "add", "add FILE CLASS FILE... [--format GS] [--link]",
    "Adds files as documents to CLASS (an id, or titles separated by \"/\"), each titled after\n"
    "its file name; prints the id and title of each. A folder is added as a class with\n"
    "everything in it. All files are added, or none: a file that cannot be read (the\n"
    "reason is said) leaves the library as it was.\n"
    "\n"
    "  --format GS  store with this format instead of the file's extension\n"
    "  --link       store a link to the file (format \"lnk\") instead of its content",
    runAdd);

}  // namespace
}  // namespace vlib
