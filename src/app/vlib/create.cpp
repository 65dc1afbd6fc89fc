// vlib create: a new, empty book library.
#include <cstdio>
#include <filesystem>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"
#include "store/ctreebook.h"

namespace vlib {
namespace {

int run(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"force"}, {}, args)) return Usage;
    if (args.positional.size() != 1) return fail(Usage, "create needs one FILE");
    const std::string& file = args.positional[0];
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !args.has("force"))
        return fail(Failed, file + " exists already (--force replaces it)");
    if (std::filesystem::is_directory(file, ec)) return fail(Failed, file + " is a folder");
    store::ctreebook book;
    // The new library is made beside the old one and takes its place only when complete.
    const std::string temp = temporaryBeside(file, "creating");
    if (!book.createBookMDB(temp)) {
        std::filesystem::remove(temp, ec);
        return fail(Failed, "could not create " + file);
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail(Failed, "could not create " + file);
    }
    // Opening once adds the root class, titled with the file's title.
    if (!book.openDB(file)) return fail(Failed, "created " + file + " but could not open it");
    book.closeDB();
    std::printf("created %s\n", file.c_str());
    return Ok;
}

const Command command("create", "create FILE [--force]",
                      "Creates a new, empty book library (tables tree, nr and note) with its root class.\n"
                      "An existing FILE is replaced only with --force; a folder never is.",
                      run);

}  // namespace
}  // namespace vlib
