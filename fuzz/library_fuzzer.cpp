// libFuzzer harness over native library files (SQLite): the input is a library file, which is
// identified, opened for reading and walked as the browser walks it: the class tree, the lists
// of the root and of its first classes, title searches for classes and documents, and a content
// search; then the whole library is exported. Reading never changes the file, and the export
// writes nothing outside its folder, whatever titles and formats the library holds.
#include "fuzz_support.h"
#include "store/ctreebook.h"
#include "store/memory_controls.h"

#include <algorithm>
#include <filesystem>

namespace {
// The lists of this many classes are filled; more only repeats the same reading.
constexpr size_t kClassesListed = 8;
// Exports the library into a folder of its own inside an empty one: afterwards the outer folder
// holds nothing but that folder. Both are removed again.
void exportStaysInside(store::ctreebook& book) {
    namespace fs = std::filesystem;
    const fs::path outer = fs::path(fuzz::scratchDir()) / "export";
    std::error_code ec;
    fs::remove_all(outer, ec);
    fs::create_directories(outer / "dir", ec);
    book.saveToFileLX(1, (outer / "dir").string());
    size_t entries = 0;
    for (fs::directory_iterator it(outer, ec), end; !ec && it != end; it.increment(ec)) {
        FUZZ_REQUIRE(it->path().filename() == "dir");
        ++entries;
    }
    FUZZ_REQUIRE(entries == 1);
    // Nothing beside the library and the outer folder in the scratch folder either.
    for (fs::directory_iterator it(fuzz::scratchDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        FUZZ_REQUIRE(name == "export" || name.rfind("library.mdb", 0) == 0);
    }
    fs::remove_all(outer, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::writeScratch("library.mdb", data, size);
    // Jet files are read by their own harness (jet_read_fuzzer), without a child process.
    if (engine::detectFormat(file) != engine::Format::Sqlite) return 0;
    const std::string before = fuzz::readScratch(file);

    store::ctreebook::libraryProblem(file);
    store::ctreebook::isTreeBookDB(file);
    store::ctreebook book;
    book.setReadOnlyOpen(true);
    if (book.openDB(file)) {
        store::MemoryTree tree;
        book.zlxTVW(tree);
        book.book2TVWsub(tree, store::ctreebook::KeyById(1), true);
        store::MemoryList list;
        book.btToListView(list, 1, false);
        std::vector<int32_t> classes;
        book.getLXSubID(1, classes);
        for (size_t i = 0; i < std::min(classes.size(), kClassesListed); ++i) book.btToListView(list, classes[i], false);
        book.searchKeyToLVW("a", list, true);
        book.searchKeyToLVW("a", list, false);
        int32_t root = 1;
        book.searchKeyToLVWNR("a", list, root, "txt");
        exportStaysInside(book);
        book.closeDB();
    }
    FUZZ_REQUIRE(fuzz::readScratch(file) == before);
    return 0;
}
