// vlib convert of a Jet library of 5,000 documents (the shared library_medium fixture) into a
// native one, against mdbtools' own export of the same tables (tree, nr and note) to /dev/null.
// Both sides start their programs, as a user's conversion does.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/bench.h"

namespace {

const std::string kLibrary = std::string(VYNE_SHARED_FIXTURES) + "/jet/library_medium.mdb";

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace

void registerBenchmarks() {
    const std::string out = bench::scratchDir() + "/converted.mdb";
    bench::pair(
        "jet_convert",
        [out] { run(std::string(VYNE_BIN_DIR) + "/src/vlib convert '" + kLibrary + "' '" + out + "' --force >/dev/null 2>&1"); },
        [] {
            for (const char* table : {"tree", "nr", "note"}) run("mdb-export '" + kLibrary + "' " + table + " >/dev/null");
        },
        [] {
            if (!std::filesystem::is_regular_file(kLibrary)) throw std::runtime_error("missing " + kLibrary);
        });
}
