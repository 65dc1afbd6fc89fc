// vlib convert: a Jet 4 library (read-only here) into a native one, losslessly (see
// store/convert.h); --force never loses the old file before the new one is complete.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"
#include "app/vlib/progress.h"
#include "store/convert.h"

namespace vlib {
namespace {

namespace fs = std::filesystem;

// The checks on OUT run before anything is converted; when exists fails it sets ec and returns
// false, and OUT is then treated as absent.
int runConvert(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {"force"}, {}, args)) return Usage;
    if (args.positional.size() != 2) return fail(Usage, "convert needs IN and OUT");
    const std::string& inPath = args.positional[0];
    const std::string& outPath = args.positional[1];
    std::error_code ec;
    if (fs::exists(outPath, ec)) {
        // Converting onto the input itself would overwrite the library being read, so this is a
        // usage error even with --force.
        if (fs::equivalent(inPath, outPath, ec)) return fail(Usage, "IN and OUT are the same file");
        if (!args.has("force")) return fail(Failed, outPath + " exists already (--force replaces it)");
        // With --force only a regular file is replaced; a folder or device is refused.
        if (!fs::is_regular_file(outPath, ec)) return fail(Failed, outPath + " is not a file");
    }

    // The bar is made on the first progress call, because only the converter knows the total.
    std::optional<ProgressBar> bar;
    store::ConvertCounts counts;
    const std::string problem = store::convertToNative(inPath, outPath, [&](uint64_t done, uint64_t total) {
        if (!bar) bar.emplace("Converting", total);
        bar->update(done);
    }, &counts);
    // The bar is destroyed before any message or count is printed.
    bar.reset();
    // A non-empty string from convertToNative describes why the conversion failed.
    if (!problem.empty()) return fail(Failed, problem);
    // The counts are filled in by convertToNative through the pointer passed above.
    std::printf("%ld tables, %ld rows, %ld table properties\n", counts.tables, counts.rows, counts.properties);
    return Ok;
}

const Command command("convert", "convert IN OUT [--force]",
                      "Converts a library (a Jet 4 .mdb file, which VYNE reads but cannot change)\n"
                      "into a native library: the same tables, fields, indexes, table properties\n"
                      "and rows, with the stored content bytes copied unchanged. A progress bar goes\n"
                      "to stderr when it is a terminal; the counts of what was copied to stdout.\n"
                      "\n"
                      "  --force  replace OUT when it exists (only once the new file is complete)",
                      runConvert);

}  // namespace
}  // namespace vlib
