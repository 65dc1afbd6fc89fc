// Why store operations failed, in plain words, and whether a file is a library.
#include <unistd.h>

#include <filesystem>

#include "store/ctreebook.h"
#include "store/values.h"

namespace store {

namespace {

// Values that checkLibrary requires in the library ID property of the tree and nr tables. A table
// without the property reads as 0 and is reported as missing.
constexpr int32_t kTreeLibID = 2018;
constexpr int32_t kNrLibID = 3018;

// Reads a table's library ID as a number. A property or table that is not there gives 0. Any other
// engine error propagates to the catch in checkLibrary.
int32_t libID(engine::Database& db, const std::string& table) {
    try {
        return longOrZero(db.property(table, "QuillmereLibID"));
    } catch (const engine::Error& e) {
        if (e.code() == engine::ErrorCode::PropertyNotFound || e.code() == engine::ErrorCode::NotFound) return 0;
        throw;
    }
}

}  // namespace

// Maps an engine error code to a failure kind and a sentence for the user. Corrupt and CannotOpen
// both read as a damaged file, and codes not listed keep the engine's own message.
ctreebook::Failure ctreebook::failureOf(const engine::Error& e) {
    using engine::ErrorCode;
    switch (e.code()) {
    case ErrorCode::Busy: return {FailureKind::Busy, "the library is busy: another program is changing it"};
    case ErrorCode::ReadOnly: return {FailureKind::ReadOnly, "the library is read-only"};
    case ErrorCode::DiskFull:
        return {FailureKind::DiskFull, "the disk is full (or the file has reached the size it may have)"};
    case ErrorCode::Permission: return {FailureKind::Permission, "permission denied"};
    case ErrorCode::NeedsRecovery:
        return {FailureKind::NeedsRecovery,
                "an interrupted change needs write access to be undone (open it once where it can be written)"};
    case ErrorCode::Corrupt:
    case ErrorCode::CannotOpen: return {FailureKind::Damaged, "it is not a database file (or it is damaged)"};
    case ErrorCode::IoError: return {FailureKind::DiskError, "the disk could not be read or written"};
    default: return {FailureKind::Other, e.what()};
    }
}

// Must be called only while a catch handler is active, because the bare throw rethrows the
// exception being handled; with none active the program terminates. Each counted failure raises
// failureCount_ and replaces failure_, so only the latest text is kept.
void ctreebook::noteFailure() noexcept {
    try {
        throw;
    } catch (const engine::Error& e) {
        if (e.code() == engine::ErrorCode::NoCurrentRecord) return;  // a cursor at an end is an answer
        ++failureCount_;
        failure_ = failureOf(e);
    } catch (const std::bad_alloc&) {
        ++failureCount_;
        failure_ = {FailureKind::Other, "not enough memory"};
    } catch (const std::exception& e) {
        ++failureCount_;
        failure_ = {FailureKind::Other, e.what()};
    } catch (...) {
        ++failureCount_;
        failure_ = {FailureKind::Other, "an unknown error"};
    }
}

// Checks stop at the first problem: existence, folder, readability, file type and format, then a
// read-only open, both tables and both library IDs. An empty Failure means the file is a library.
// For example, a tree table without the ID property gives "... is missing, not 2018".
ctreebook::Failure ctreebook::checkLibrary(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fileName, ec)) return {FailureKind::NotLibrary, "the file does not exist"};
    if (fs::is_directory(fileName, ec)) return {FailureKind::NotLibrary, "it is a folder"};
    if (::access(fileName.c_str(), R_OK) != 0) return {FailureKind::Permission, "permission denied (it cannot be read)"};
    if (!fs::is_regular_file(fileName, ec) || engine::detectFormat(fileName) == engine::Format::None)
        return {FailureKind::Damaged, "it is not a database file (or it is damaged)"};
    try {
        auto db = engine::openDatabase(fileName, {.readOnly = true});
        for (const char* table : {"tree", "nr"})
            if (!tableExists(*db, table)) return {FailureKind::NotLibrary, std::string("it has no table \"") + table + "\""};
        for (auto [table, want] : {std::pair{"tree", kTreeLibID}, {"nr", kNrLibID}}) {
            const int32_t got = libID(*db, table);
            if (got != want)
                return {FailureKind::NotLibrary,
                        std::string("QuillmereLibID of table \"") + table + "\" is " +
                            (got ? std::to_string(got) : std::string("missing")) + ", not " + std::to_string(want)};
        }
        return {};
    } catch (const engine::Error& e) {
        return failureOf(e);
    } catch (...) {
        return {FailureKind::Damaged, "its tables cannot be read"};
    }
}

}  // namespace store
