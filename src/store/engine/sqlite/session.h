// One open SQLite connection shared by a database and its recordsets: prepared statements,
// error mapping, the change counter recordsets use to notice stale rows, transactions.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/engine/database.h"
#include "store/engine/sqlite/catalog.h"

namespace engine::sqlite {

[[noreturn]] void throwSqlite(sqlite3* db, int rc, const std::string& context);

// A column of a row read as a field of some DAO type, before it is made a Value: reading rows
// into these costs no allocation, and a Value is made only of a field somebody reads.
struct FieldCell {
    enum class Kind : uint8_t { Null, Bool, Long, Double, Date, Text, Bytes };
    Kind kind = Kind::Null;
    int32_t integer = 0;     // Bool (0 or 1), Long
    double real = 0;         // Double, Date
    std::string_view bytes;  // Text, Bytes: a view of memory the reader keeps

    Value value() const;
};

// A read left running between calls: a forward walk reading each row straight from its
// statement, which only a transaction may keep open. Before the connection changes anything or
// ends the transaction, every live read is parked: it copies its current row out and resets its
// statement, so that no change lands under a running read and no read outlives the transaction.
class LiveRead {
public:
    virtual void park() const = 0;

protected:
    ~LiveRead() = default;
};

class LiveReads {
public:
    void add(const LiveRead* read) { reads_.push_back(read); }
    void remove(const LiveRead* read) { std::erase(reads_, read); }
    void parkAll();

private:
    std::vector<const LiveRead*> reads_;
};

// A prepared statement. Callers bind, step and read through a Use, which resets the
// statement when it ends so that no read stays open between calls (an open read would
// hold back the commit of later autocommit writes); a live read is the one exception.
// A statement that writes parks the connection's live reads before it runs.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, LiveReads* live);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    const std::string& sql() const { return sql_; }

    class Use {
    public:
        explicit Use(Statement& s) : s_(s) {
            if (s_.disturbs_ && s_.live_) s_.live_->parkAll();
        }
        ~Use() {
            sqlite3_reset(s_.stmt_);
            sqlite3_clear_bindings(s_.stmt_);
        }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        Use& bind(int index, const Value& stored);  // 1-based; the stored form of a value
        Use& bindInt64(int index, int64_t v);
        bool step();                                 // true while a row is there
        void run();                                  // steps to the end
        int64_t int64(int column) const { return sqlite3_column_int64(s_.stmt_, column); }
        bool isNull(int column) const { return sqlite3_column_type(s_.stmt_, column) == SQLITE_NULL; }
        std::string text(int column) const;
        std::string_view textView(int column) const;  // valid until the next step
        // The column as a field of that DAO type reads; a cell's bytes are valid until the next step.
        FieldCell cell(int column, DaoType type) const;
        Value value(int column, DaoType type) const { return cell(column, type).value(); }

    private:
        Statement& s_;
    };

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
    LiveReads* live_;
    bool disturbs_ = false;  // writes: see LiveRead
};

// Inline: a fetch reads every cell of its rows through it.
inline FieldCell Statement::Use::cell(int column, DaoType type) const {
    // The column's value is fetched once; reading it is then plain access. The value is an
    // unprotected one, which is sound here: a connection is only ever used by one thread.
    sqlite3_value* v = sqlite3_column_value(s_.stmt_, column);
    const int stored = sqlite3_value_type(v);
    FieldCell c;
    if (stored == SQLITE_NULL) return c;
    using Kind = FieldCell::Kind;
    switch (type) {
    case DaoType::Boolean:
        c.kind = Kind::Bool;
        c.integer = sqlite3_value_int64(v) != 0;
        break;
    case DaoType::Byte:
    case DaoType::Integer:
    case DaoType::Long:
        c.kind = Kind::Long;
        c.integer = stored == SQLITE_INTEGER ? static_cast<int32_t>(sqlite3_value_int64(v))
                                             : Value(sqlite3_value_double(v)).toLong();
        break;
    case DaoType::Currency:
    case DaoType::Single:
    case DaoType::Double:
        c.kind = Kind::Double;
        c.real = sqlite3_value_double(v);
        break;
    case DaoType::Date:
        c.kind = Kind::Date;
        c.real = sqlite3_value_double(v);
        break;
    case DaoType::Text:
    case DaoType::Memo: {
        c.kind = Kind::Text;
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (p) c.bytes = std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v)));
        break;
    }
    case DaoType::Binary:
    case DaoType::LongBinary: {
        c.kind = Kind::Bytes;
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        if (p) c.bytes = std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v)));
        break;
    }
    }
    return c;
}

struct Session {
    sqlite3* db = nullptr;
    std::string path;
    bool readOnly = false;
    uint64_t generation = 0;  // grows with every change made through this connection
    int transactionDepth = 0;
    Catalog catalog;

    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    LiveReads liveReads;

    // A cached prepared statement for this text.
    Statement& statement(const std::string& sql);
    // A prepared statement for this text that no one else uses until it is given back: one a
    // live read keeps running between calls.
    std::unique_ptr<Statement> takeStatement(const std::string& sql);
    void giveBack(std::unique_ptr<Statement> statement);
    void exec(const std::string& sql);  // parks the live reads first

    void requireOpen() const;
    void requireWritable() const;
    void changed() { ++generation; }

    // Runs work as one atomic step (a savepoint); on failure undoes it and rethrows.
    void atomically(const std::function<void()>& work);

    void close();

private:
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    std::multimap<std::string, std::unique_ptr<Statement>> spareStatements_;  // given back, for takeStatement
};

// A name quoted as an SQLite identifier.
std::string quoteName(const std::string& name);

}  // namespace engine::sqlite
