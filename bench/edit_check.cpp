// Checking every document of a library of 2,000 text documents (104 MB) against a plain SQLite
// loop doing the same check: read each stored stream, inflate it and compare its CRC-32 with
// the stored one. Both sides open the library each time.
#include <sqlite3.h>
#include <zlib.h>

#include "edit_fixture.h"
#include "store/ctreebook.h"

namespace {

// Set by setUp and opened again by both sides on every run.
std::string library;

// Builds the library once: a fresh file into which edit_bench::makeFolder is imported under id 1;
// any import count other than kFiles stops the benchmark.
void setUp() {
    library = bench::scratchDir() + "/check.mdb";
    store::ctreebook book;
    if (!book.createBookMDB(library) || !book.openDB(library) ||
        book.insertOrUpdateDirs(edit_bench::makeFolder(), 1) != edit_bench::kFiles)
        throw std::runtime_error("import failed");
}

// A non-empty result from checkNR counts as a failed check, and a missing document fails the id
// count before any check runs.
void checkLibrary() {
    store::ctreebook book;
    book.setReadOnlyOpen(true);
    if (!book.openDB(library)) throw std::runtime_error("cannot open");
    std::vector<int32_t> ids;
    book.getAllNRSubID(1, ids);
    if (ids.size() != edit_bench::kFiles) throw std::runtime_error("documents missing");
    for (int32_t id : ids)
        if (!book.checkNR(id).empty()) throw std::runtime_error("check failed");
}

void checkPlain() {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT nr, size, zed, crc FROM nr", -1, &rows, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open the library with SQLite");
    std::vector<Bytef> out;
    int checked = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const auto* stream = static_cast<const Bytef*>(sqlite3_column_blob(rows, 0));
        const uLong streamSize = static_cast<uLong>(sqlite3_column_bytes(rows, 0));
        // The buffer holds the stored size plus one byte; a stream that inflates to more than that
        // makes uncompress return other than Z_OK.
        out.resize(static_cast<size_t>(sqlite3_column_int(rows, 1)) + 1);
        uLongf size = out.size();
        // Rows stored uncompressed (zed 0) fail too; the CRC is compared as a signed 32-bit int,
        // the type sqlite3_column_int returns.
        if (sqlite3_column_int(rows, 2) == 0 || uncompress(out.data(), &size, stream, streamSize) != Z_OK ||
            static_cast<int32_t>(crc32_z(0, out.data(), size)) != sqlite3_column_int(rows, 3))
            throw std::runtime_error("plain check failed");
        ++checked;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // Matches the store side's count rule, so both sides fail alike on a short library.
    if (checked != edit_bench::kFiles) throw std::runtime_error("documents missing");
}

}  // namespace

void registerBenchmarks() { bench::pair("check", checkLibrary, checkPlain, setUp); }
