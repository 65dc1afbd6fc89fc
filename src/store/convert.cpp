/*
 * Copies a library into a newly created database. The source is opened read-only, and the target
 * is created under a free temporary name beside outPath. Every table is copied inside one
 * transaction of the target. A Copying record carries the progress callback, the row total counted
 * beforehand, the running row count and the counts reported at the end. Any failure rolls back,
 * removes the temporary file and returns a message; only a finished copy is renamed over outPath.
 */
#include "store/convert.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "store/engine/database.h"

namespace store {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocale = ";LANGID=0x0804;CP=936;COUNTRY=0";
constexpr int kDbVersion40 = 64;

// A property's type is taken from its value; anything not recognised is created as Text.
engine::DaoType typeOf(const engine::Value& v) {
    if (v.isLong()) return engine::DaoType::Long;
    if (v.isDate()) return engine::DaoType::Date;
    if (v.isBool()) return engine::DaoType::Boolean;
    if (v.isDouble()) return engine::DaoType::Double;
    if (v.isBytes()) return engine::DaoType::LongBinary;
    return engine::DaoType::Text;
}

struct Copying {
    const std::function<void(uint64_t, uint64_t)>& progress;
    uint64_t total = 0;
    uint64_t copied = 0;
    ConvertCounts counts;
};

// The table is created from the source definition before its properties and rows. Each row is
// copied field by field by name, and progress gets the running count after every row.
void copyTable(engine::Database& from, engine::Database& to, const std::string& name, Copying& copying) {
    const engine::TableDef def = from.tableDef(name);
    to.createTable(def);
    for (const std::string& p : from.propertyNames(name)) {
        const engine::Value v = from.property(name, p);
        to.createProperty(name, p, typeOf(v), v);
        ++copying.counts.properties;
    }
    auto in = from.openTable(name);
    auto out = to.openTable(name);
    for (; !in->eof(); in->moveNext()) {
        out->addNew();
        for (const engine::FieldDef& f : def.fields) out->setField(f.name, in->field(f.name));
        out->update();
        ++copying.counts.rows;
        if (copying.progress) copying.progress(++copying.copied, copying.total);
    }
    ++copying.counts.tables;
}

// The rows of every table, for the progress; a table that cannot say counts as empty.
uint64_t countRows(engine::Database& db) {
    uint64_t rows = 0;
    for (const std::string& name : db.tableNames()) {
        try {
            // Negative counts become 0. Because a table that fails here counts as empty, done can
            // pass total.
            rows += uint64_t(std::max(db.openTable(name)->recordCount(), 0L));
        } catch (const engine::Error&) {
        }
    }
    return rows;
}

std::string temporaryBeside(const std::string& target) {
    std::random_device rd;
    for (;;) {
        // The suffix is a random number below 1000000, drawn again until no file of that name
        // exists.
        std::string candidate = target + ".converting-" + std::to_string(rd() % 1000000);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

}  // namespace

std::string convertToNative(const std::string& inPath, const std::string& outPath,
                            const std::function<void(uint64_t, uint64_t)>& progress, ConvertCounts* counts) {
    std::unique_ptr<engine::Database> from;
    try {
        from = engine::openDatabase(inPath, {.readOnly = true});
    } catch (const engine::Error& e) {
        return inPath + ": " + e.what();
    }
    const std::string temp = temporaryBeside(outPath);
    Copying copying{progress, 0, 0, {}};
    std::error_code ec;
    try {
        auto to = engine::createDatabase(temp, kLocale, kDbVersion40);
        copying.total = countRows(*from);
        to->beginTrans();
        try {
            for (const std::string& name : from->tableNames()) copyTable(*from, *to, name, copying);
            to->commitTrans();
        } catch (...) {
            // The rollback comes before the rethrow, and the outer catch then removes the
            // temporary file.
            to->rollback();
            throw;
        }
        to->close();
    } catch (const std::exception& e) {
        fs::remove(temp, ec);
        return "cannot convert " + inPath + ": " + e.what();
    }
    // The database is closed before the rename, and the rename replaces an existing outPath;
    // counts are filled only after it succeeds.
    fs::rename(temp, outPath, ec);
    if (ec) {
        fs::remove(temp, ec);
        return "cannot write " + outPath;
    }
    if (counts) *counts = copying.counts;
    return {};
}

}  // namespace store
