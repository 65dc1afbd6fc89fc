/*
 * Wraps one SQLite connection: it maps SQLite result codes to the engine's error codes, prepares
 * and caches statements, binds and reads values through a Use scope, and runs atomic steps as
 * savepoints. Session owns its statements, keyed by SQL text. statement() hands out a shared
 * cached one, while takeStatement and giveBack lend one to a single live read. Before exec or any
 * writing statement runs, the connection's live reads are parked. close parks the reads and
 * finalizes every statement before closing the connection.
 */
#include "store/engine/sqlite/session.h"

#include <cerrno>

namespace engine::sqlite {

namespace {

// These errno values mean no space or an exceeded quota or file size, so an I/O error caused by
// one is reported as DiskFull rather than as a plain disk error.
bool diskFullErrno(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

}  // namespace

void throwSqlite(sqlite3* db, int rc, const std::string& context) {
    // Extended codes keep the primary code in the low byte: SQLITE_READONLY_ROLLBACK masks to
    // SQLITE_READONLY, and the full rc is still kept for the finer checks below.
    const int primary = rc & 0xFF;
    // Without a connection there is no recorded errno, and only sqlite3_errstr of the code can
    // give text.
    const int systemErrno = db ? sqlite3_system_errno(db) : 0;
    std::string message = context + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw Error(ErrorCode::Busy, "The library is busy: another program is using it (" + message + ")");
    case SQLITE_READONLY:
        // A read-only connection met the journal of a writer that died: only a writer can undo it.
        if (rc == SQLITE_READONLY_ROLLBACK || rc == SQLITE_READONLY_RECOVERY)
            throw Error(ErrorCode::NeedsRecovery,
                        "An interrupted change needs write access to be undone (" + message + ")");
        throw Error(ErrorCode::ReadOnly, "Database or object is read-only (" + message + ")");
    case SQLITE_PERM:
    case SQLITE_AUTH: throw Error(ErrorCode::Permission, "Permission denied (" + message + ")");
    case SQLITE_CONSTRAINT:
        throw Error(ErrorCode::DuplicateKey,
                    "The changes were not successful because they would create duplicate values in the index (" +
                        message + ")");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throw Error(ErrorCode::Corrupt, "Unrecognized database format or damaged file (" + message + ")");
    case SQLITE_FULL: throw Error(ErrorCode::DiskFull, "The disk is full (" + message + ")");
    case SQLITE_IOERR:
        if (diskFullErrno(systemErrno)) throw Error(ErrorCode::DiskFull, "The disk is full (" + message + ")");
        throw Error(ErrorCode::IoError, "Disk error (" + message + ")");
    case SQLITE_CANTOPEN:  // the journal cannot be made next to the file
        if (systemErrno == EACCES || systemErrno == EPERM)
            throw Error(ErrorCode::Permission, "Permission denied (" + message + ")");
        throw Error(ErrorCode::ReadOnly, "Database or object is read-only (" + message + ")");
    default: throw Error(ErrorCode::Generic, message);
    }
}

// Each read is taken from the back and then removed, so the loop ends whether or not park()
// already removed it; std::erase does nothing for a pointer that is no longer there.
void LiveReads::parkAll() {
    while (!reads_.empty()) {
        const LiveRead* read = reads_.back();
        read->park();
        remove(read);
    }
}

Statement::Statement(sqlite3* db, const std::string& sql, LiveReads* live) : db_(db), sql_(sql), live_(live) {
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times, which fits
    // Session's cache.
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                                      nullptr);
    if (rc != SQLITE_OK) throwSqlite(db, rc, "prepare");
    // Transactions begin and end through exec(), which parks the live reads itself.
    disturbs_ = !sqlite3_stmt_readonly(stmt_);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Use& Statement::Use::bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    sqlite3_stmt* st = s_.stmt_;
    if (v.isNull()) rc = sqlite3_bind_null(st, index);
    else if (v.isBool()) rc = sqlite3_bind_int(st, index, v.toBool() ? -1 : 0);
    else if (v.isLong()) rc = sqlite3_bind_int(st, index, v.toLong());
    else if (v.isDouble() || v.isDate()) rc = sqlite3_bind_double(st, index, v.toDouble());
    else if (v.isText()) {
        const std::string t = v.toText();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because t and b are
        // destroyed when their block ends.
        rc = sqlite3_bind_text64(st, index, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        const Bytes b = v.toBytes();
        // An empty blob gets a non-null pointer so that it binds as a zero-length blob rather than
        // as NULL.
        rc = sqlite3_bind_blob64(st, index, b.empty() ? "" : static_cast<const void*>(b.data()), b.size(),
                                 SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) throwSqlite(s_.db_, rc, "bind");
    return *this;
}

Statement::Use& Statement::Use::bindInt64(int index, int64_t v) {
    const int rc = sqlite3_bind_int64(s_.stmt_, index, v);
    if (rc != SQLITE_OK) throwSqlite(s_.db_, rc, "bind");
    return *this;
}

bool Statement::Use::step() {
    const int rc = sqlite3_step(s_.stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // throwSqlite never returns, so no value is needed after it.
    throwSqlite(s_.db_, rc, "step");
}

void Statement::Use::run() {
    while (step()) {
    }
}

std::string Statement::Use::text(int column) const { return std::string(textView(column)); }

std::string_view Statement::Use::textView(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_.stmt_, column));
    // A NULL column gives a null pointer, which becomes an empty view. The view points into the
    // statement's memory and lasts only until the next step or reset.
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_.stmt_, column))) : std::string_view();
}

Value FieldCell::value() const {
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Bool: return Value(integer != 0);
    case Kind::Long: return Value(integer);
    case Kind::Double: return Value(real);
    case Kind::Date: return Value(Date{real});
    case Kind::Text: return Value(std::string(bytes));
    case Kind::Bytes: return Value(Bytes(bytes.begin(), bytes.end()));
    }
    return {};
}

Session::~Session() { close(); }

Statement& Session::statement(const std::string& sql) {
    requireOpen();
    auto it = statements_.find(sql);
    // Cached by exact text until close clears the map, so callers may hold the reference across
    // calls.
    if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<Statement>(db, sql, &liveReads)).first;
    return *it->second;
}

std::unique_ptr<Statement> Session::takeStatement(const std::string& sql) {
    requireOpen();
    auto it = spareStatements_.find(sql);
    // Several spare statements may share one text; when none is spare, a new one is prepared.
    if (it == spareStatements_.end()) return std::make_unique<Statement>(db, sql, &liveReads);
    std::unique_ptr<Statement> taken = std::move(it->second);
    spareStatements_.erase(it);
    return taken;
}

void Session::giveBack(std::unique_ptr<Statement> statement) {
    // Once the session is closed, the statement is not kept and is finalized as it is destroyed.
    if (db) spareStatements_.emplace(statement->sql(), std::move(statement));
}

void Session::exec(const std::string& sql) {
    requireOpen();
    // Parked first because exec may write or begin or end a transaction.
    liveReads.parkAll();
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) throwSqlite(db, rc, "exec");
}

void Session::requireOpen() const {
    if (!db) throw Error(ErrorCode::Generic, "Object invalid or no longer set: the database is closed");
}

void Session::requireWritable() const {
    requireOpen();
    if (readOnly) throw Error(ErrorCode::ReadOnly, "Database or object is read-only: " + path);
}

void Session::atomically(const std::function<void()>& work) {
    exec("SAVEPOINT vyne_step");
    try {
        work();
    } catch (...) {
        // Errors while undoing are swallowed so that work's own exception is the one rethrown. The
        // catalog is reloaded because work may have added or dropped tables.
        try {
            exec("ROLLBACK TO vyne_step");
            exec("RELEASE vyne_step");
            catalog.load(*this);
        } catch (...) {
        }
        // The generation grows on both paths, so rows read before the step count as stale either
        // way.
        changed();
        throw;
    }
    exec("RELEASE vyne_step");
    changed();
}

void Session::close() {
    liveReads.parkAll();
    spareStatements_.clear();
    statements_.clear();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // An embedded quote is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace engine::sqlite
