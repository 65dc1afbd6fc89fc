#include "store/engine/sqlite/table_recordset.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "store/engine/names.h"
#include "store/engine/sqlite/field_rules.h"

namespace engine::sqlite {
namespace {

enum class Direction { Forward, Backward };
enum class Seek { None, Equal, AtLeast };

// What the text of a fetch's statement depends on.
struct FetchShape {
    int index;
    Direction direction;
    Seek seek;
    uint64_t anchor;  // none (all bits), or the anchor condition's shape
    int equalKeys;    // a range after a simple anchor: how many of its keys are equal; else -1
    uint64_t columns; // the version of the fields read (see readColumns)
    bool operator==(const FetchShape&) const = default;
};

const size_t kFirstBatch = 2;
// The most keys one statement of readKeyed looks up.
const size_t kKeyedChunk = 256;
const size_t kLargestBatch = 1024;
// A batch ends once its rows carry this many bytes of text and long values: rows with large
// values are then read a few at a time, so that the pages of a value read after its row are
// still in SQLite's page cache (2 MB by default) rather than read from the file again.
const size_t kBatchValueBytes = 256 * 1024;

// A forward walk inside a transaction reads its rows straight from a running statement, each
// when the walk comes to it and only the fields asked for; nothing is copied. (Outside a
// transaction rows come in batches: a statement left running between calls would keep the file
// locked against other programs' changes.) Its rows are the ranges after its anchor row (see
// afterCondition), each one statement, read after the one before. A walk ends at any other use
// of the recordset and before the connection writes or ends the transaction (see LiveRead): its
// current row is then kept as a batch of one row.
struct Walk {
    std::vector<int> columns;  // the fields read, in the statement's order after the rowid
    std::vector<int> place;    // per field: its column in the statement, 0 when not read
    std::vector<Value> anchor;  // the anchor's keys
    int64_t anchorRowid = 0;
    size_t equal = 0;  // how many of the anchor's keys the current range holds equal
    std::unique_ptr<Statement> statement;
    std::optional<Statement::Use> use;  // the current range's statement, stepping
};

// Rows read together, in ascending index order. Only some fields may have been read: the
// index keys and those asked for before; a long-binary field holds its length. Cells are plain
// data, made a Value only when a field is read; the bytes of text cells lie one after another
// in one buffer, so that a batch of titles costs one allocation rather than one a row.
struct Batch {
    struct Cell {
        FieldCell::Kind kind = FieldCell::Kind::Null;
        uint32_t textSize = 0;  // Text and Bytes: textAt and textSize place them in texts
        union {
            int32_t integer = 0;
            double real;
            size_t textAt;
        };
        // The cell as a Value; texts holds the bytes of its row's batch.
        Value value(const std::string& texts) const {
            switch (kind) {
            case FieldCell::Kind::Null: break;
            case FieldCell::Kind::Bool: return Value(integer != 0);
            case FieldCell::Kind::Long: return Value(integer);
            case FieldCell::Kind::Double: return Value(real);
            case FieldCell::Kind::Date: return Value(Date{real});
            case FieldCell::Kind::Text:
            case FieldCell::Kind::Bytes: return bytesValue(texts);
            }
            return {};
        }
        // Kept out of line, so that reading a number stays small enough to be inlined.
        [[gnu::noinline]] Value bytesValue(const std::string& texts) const {
            if (kind == FieldCell::Kind::Text) return Value(texts.substr(textAt, textSize));
            const auto* at = reinterpret_cast<const uint8_t*>(texts.data()) + textAt;
            return Value(Bytes(at, at + textSize));
        }
    };
    std::vector<int> slot;  // per field: its place in a row of cells, -1 when not read
    size_t width = 0;
    std::vector<int64_t> rowids;
    std::vector<Cell> cells;  // rowids.size() rows of width values
    std::string texts;

    size_t valueBytes = 0;  // of the texts and long values read

    size_t size() const { return rowids.size(); }
    bool full() const { return valueBytes >= kBatchValueBytes; }
    bool has(size_t column) const { return slot[column] >= 0; }
    const Cell& cell(size_t row, size_t column) const { return cells[row * width + slot[column]]; }
    bool isNull(size_t row, size_t column) const { return cell(row, column).kind == FieldCell::Kind::Null; }
    Value at(size_t row, size_t column) const { return cell(row, column).value(texts); }
    void append(const FieldCell& f) {
        Cell& c = cells.emplace_back();
        c.kind = f.kind;
        switch (f.kind) {
        case FieldCell::Kind::Text:
        case FieldCell::Kind::Bytes:
            c.textAt = texts.size();
            c.textSize = static_cast<uint32_t>(f.bytes.size());  // SQLite holds no value of 4 GB
            texts.append(f.bytes);
            valueBytes += f.bytes.size();
            break;
        case FieldCell::Kind::Double:
        case FieldCell::Kind::Date: c.real = f.real; break;
        default: c.integer = f.integer;
        }
    }

    void keepOnly(size_t row) {
        cells.erase(cells.begin() + static_cast<long>((row + 1) * width), cells.end());
        cells.erase(cells.begin(), cells.begin() + static_cast<long>(row * width));
        rowids.assign(1, rowids[row]);
    }
    void reverse() {
        const size_t n = size();
        for (size_t i = 0; i < n / 2; ++i)
            std::swap_ranges(cells.begin() + i * width, cells.begin() + (i + 1) * width,
                             cells.begin() + (n - 1 - i) * width);
        std::reverse(rowids.begin(), rowids.end());
    }
};

// The statements of one fetch read in one transaction when no transaction is open: a read
// transaction of its own per statement would each time lock the file again, look for a journal
// and read the file's change counter.
class ReadTogether {
public:
    explicit ReadTogether(Session& s) : s_(s), began_(sqlite3_get_autocommit(s.db) != 0) {
        if (began_) Statement::Use(s_.statement("BEGIN")).run();
    }
    ~ReadTogether() {
        if (!began_) return;
        // Ending a transaction that only read cannot lose anything; should it fail, the
        // transaction is rolled back so that no read stays open.
        try {
            Statement::Use(s_.statement("COMMIT")).run();
        } catch (...) {
            if (s_.db) sqlite3_exec(s_.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

private:
    Session& s_;
    bool began_;
};

class TableRecordset final : public Recordset, private LiveRead {
public:
    TableRecordset(std::shared_ptr<Session> s, const TableInfo& info)
        : s_(std::move(s)), info_(info), table_(quoteName(info.def.name)), wanted_(info.def.fields.size(), false) {
        for (size_t c = 0; c < info_.def.fields.size(); ++c) allColumns_.push_back(static_cast<int>(c));
    }
    ~TableRecordset() override { endWalk(); }

    void setIndex(const std::string& name) override {
        live();
        if (name.empty()) {
            indexNo_ = -1;
        } else {
            int found = -1;
            for (size_t i = 0; i < info_.def.indexes.size(); ++i)
                if (namesEqual(info_.def.indexes[i].name, name)) found = static_cast<int>(i);
            if (found < 0) throw Error(ErrorCode::NotFound, "'" + name + "' isn't an index in this table");
            indexNo_ = found;
        }
        columnsStale_ = true;
        pendingFirst_ = true;
    }

    std::string index() const override { return indexNo_ < 0 ? std::string() : info_.def.indexes[indexNo_].name; }

    void seek(const std::string& op, const Value& key) override {
        live();
        if (indexNo_ < 0) throw Error(ErrorCode::Generic, "Operation invalid without a current index");
        if (op != "=" && op != ">=") throw Error(ErrorCode::Generic, "Seek comparison '" + op + "' is not supported");
        endEdit();
        const FieldDef& field = info_.def.fields[keys().front().column];
        const Value stored = toFieldType(field, key, false);
        pendingFirst_ = false;
        noMatch_ = true;
        if (!stored.isNull()) {
            // An exact key of a unique one-field index finds one row: no second one is read.
            const bool equal = op == "=";
            const IndexDef& index = info_.def.indexes[indexNo_];
            const size_t limit = equal && (index.unique || index.primary) && keys().size() == 1 ? 1 : kFirstBatch;
            Batch rows = fetch(Direction::Forward, -1, equal ? Seek::Equal : Seek::AtLeast, &stored, limit);
            noMatch_ = rows.size() == 0;
            if (!noMatch_) {
                placeAt(std::move(rows), 0);
                return;
            }
        }
        placeEmpty(false, true);
    }

    void readKeyed(const std::vector<Value>& wanted, const std::vector<std::string>& fields,
                   const RowVisit& visit) override {
        live();
        if (indexNo_ < 0) throw Error(ErrorCode::Generic, "Operation invalid without a current index");
        if (fields.empty() || column(fields.front()) != static_cast<size_t>(keys().front().column))
            throw Error(ErrorCode::Generic, "Invalid argument: the first field read is not the index's first");
        endEdit();
        const FieldDef& keyField = info_.def.fields[keys().front().column];
        std::vector<Value> stored;
        stored.reserve(wanted.size());
        for (const Value& key : wanted) {
            Value v = toFieldType(keyField, key, false);
            if (!v.isNull()) stored.push_back(std::move(v));  // Null matches no row
        }
        if (stored.empty()) return;
        std::vector<DaoType> types;
        std::string select = "SELECT ";
        for (const std::string& name : fields) {
            const FieldDef& f = info_.def.fields[column(name)];
            select += (types.empty() ? "" : ", ") + quoteName(f.name);
            types.push_back(f.type);
        }
        select += " FROM " + table_ + " WHERE " + keyName(0);
        const std::string order = " ORDER BY " + orderBy(Direction::Forward);
        std::vector<Value> row(types.size());
        auto visitRow = [&](Statement::Use& q) {
            for (size_t c = 0; c < types.size(); ++c) row[c] = q.value(static_cast<int>(c), types[c]);
            return visit(row);
        };
        ReadTogether together(*s_);
        const std::vector<int64_t> close = closeWholeKeys(stored);
        if (!close.empty()) {
            // One walk over the keys' range, stepping over the rows of other keys.
            Statement::Use q(s_->statement(select + " >= ? AND " + keyName(0) + " <= ?" + order));
            q.bindInt64(1, close.front()).bindInt64(2, close.back());
            auto next = close.begin();
            while (q.step()) {
                const int64_t key = q.int64(0);
                while (next != close.end() && *next < key) ++next;
                if (next == close.end() || (*next == key && !visitRow(q))) return;
            }
            return;
        }
        // One statement reads the rows of many keys: SQLite seeks each key within it, where a
        // statement per key would pay for starting and ending each. Statements come in a few
        // sizes, the last key repeated to fill one.
        size_t chunk = 1;
        while (chunk < std::min(stored.size(), kKeyedChunk)) chunk *= 2;
        std::string in = " IN (?";
        for (size_t i = 1; i < chunk; ++i) in += ", ?";
        Statement& statement = s_->statement(select + in + ")" + order);
        for (size_t at = 0; at < stored.size(); at += chunk) {
            Statement::Use q(statement);
            for (size_t i = 0; i < chunk; ++i) q.bind(static_cast<int>(i) + 1, stored[std::min(at + i, stored.size() - 1)]);
            while (q.step())
                if (!visitRow(q)) return;
        }
    }

    // Keys of a whole-number ascending index field, ascending and close together (a class's
    // documents, mostly added together), as numbers: one walk over their range costs less than
    // a seek for each key, a row stepped over about half a seek. None for other keys.
    std::vector<int64_t> closeWholeKeys(const std::vector<Value>& stored) const {
        std::vector<int64_t> close;
        if (info_.def.fields[keys().front().column].type != DaoType::Long || keys().front().descending) return close;
        close.reserve(stored.size());
        for (const Value& key : stored) close.push_back(key.toLong());
        if (!std::is_sorted(close.begin(), close.end()) ||
            close.back() - close.front() >= 2 * static_cast<int64_t>(close.size()))
            close.clear();
        return close;
    }

    bool noMatch() const override { return noMatch_; }


    bool eof() const override {
        if (walk_ || settled()) return false;
        resolve();
        return eof_;
    }
    bool bof() const override {
        if (walk_) return false;
        resolve();
        return bof_;
    }

    void moveFirst() override {
        live();
        endEdit();
        pendingFirst_ = false;
        first();
    }

    void moveLast() override {
        live();
        endEdit();
        pendingFirst_ = false;
        Batch rows = fetch(Direction::Backward, -1, Seek::None, nullptr, kFirstBatch);
        const size_t last = rows.size() - 1;
        if (rows.size() == 0) placeEmpty(true, true);
        else placeAt(std::move(rows), last);
    }

    void moveNext() override {
        if (walk_) {
            nextInWalk();
            return;
        }
        // The common case next: the next row of the batch, with nothing pending or changed.
        if (mode_ == EditMode::None && settled() && cur_ + 1 < batch_.size()) {
            ++cur_;
            return;
        }
        step(Direction::Forward);
    }
    void movePrevious() override { step(Direction::Backward); }

    Bookmark bookmark() const override {
        const int64_t rowid = currentRowid();
        Bookmark b(sizeof rowid);
        std::memcpy(b.data(), &rowid, sizeof rowid);
        return b;
    }

    void setBookmark(const Bookmark& b) override {
        live();
        int64_t rowid = 0;
        if (b.size() != sizeof rowid) throw Error(ErrorCode::Generic, "Not a valid bookmark");
        std::memcpy(&rowid, b.data(), sizeof rowid);
        endEdit();
        Batch row;
        if (!loadRow(rowid, row)) throw Error(ErrorCode::Generic, "Not a valid bookmark: the record is gone");
        pendingFirst_ = false;
        placeAt(std::move(row), 0);
    }

    long recordCount() override {
        live();
        Statement::Use q(s_->statement("SELECT count(*) FROM " + table_));
        return q.step() ? static_cast<long>(q.int64(0)) : 0;
    }

    void addNew() override {
        live();
        s_->requireWritable();
        endEdit();
        startBuffer();
        for (size_t i = 0; i < buffer_.size(); ++i) {
            buffer_[i] = defaultValue(info_.def.fields[i]);
            dirty_[i] = !buffer_[i].isNull();
        }
        mode_ = EditMode::Add;
    }

    void edit() override {
        live();
        s_->requireWritable();
        endEdit();
        completeRow();
        startBuffer();
        for (size_t c = 0; c < buffer_.size(); ++c) buffer_[c] = batch_.at(cur_, c);
        editRowid_ = batch_.rowids[cur_];
        mode_ = EditMode::InProgress;
    }

    void update() override {
        live();
        if (mode_ == EditMode::None)
            throw Error(ErrorCode::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit");
        s_->requireWritable();
        if (mode_ == EditMode::Add) insertBuffer();
        else updateBuffer();
        endEdit();
    }

    void cancelUpdate() override {
        live();
        endEdit();
    }

    void deleteRecord() override {
        live();
        s_->requireWritable();
        endEdit();
        const int64_t rowid = currentRowid();
        Statement::Use(s_->statement("DELETE FROM " + table_ + " WHERE rowid = ?")).bindInt64(1, rowid).run();
        s_->changed();
        deleted_ = true;
    }

    EditMode editMode() const override { return mode_; }

    void requery() override { moveFirst(); }

    void close() override {
        endWalk();
        closed_ = true;
        batch_ = Batch();
        spare_ = Batch();
        endEdit();
    }

    Value field(const std::string& name) const override { return fieldAt(column(name)); }
    size_t fieldIndex(const std::string& name) const override { return column(name); }

    Value fieldAt(size_t c) const override {
        // The common cases first: a field of a walk's row, or one the current row has read with
        // nothing changed since.
        if (walk_ && c < walk_->place.size() && walk_->place[c] > 0) {
            const int at = walk_->place[c];
            if (info_.def.fields[c].type != DaoType::LongBinary) return walk_->use->value(at, info_.def.fields[c].type);
            return walk_->use->isNull(at) ? Value() : loadLong(walk_->use->int64(0), c);
        }
        if (!walk_ && mode_ == EditMode::None && c < batch_.slot.size() && batch_.has(c) && settled() &&
            info_.def.fields[c].type != DaoType::LongBinary)
            return batch_.at(cur_, c);
        live();
        if (c >= info_.def.fields.size())
            throw Error(ErrorCode::NotFound, "Item not found in this collection: field #" + std::to_string(c));
        const FieldDef& f = info_.def.fields[c];
        if (mode_ != EditMode::None) {
            if (f.type != DaoType::LongBinary || dirty_[c]) return buffer_[c];
            if (mode_ == EditMode::Add) return {};
            return loadLong(editRowid_, c);
        }
        const Batch::Cell& v = cell(c);
        if (f.type == DaoType::LongBinary) return v.kind == FieldCell::Kind::Null ? Value() : loadLong(currentRowid(), c);
        return batch_.at(cur_, c);
    }

    void setField(const std::string& name, const Value& value) override {
        const size_t c = column(name);
        if (mode_ == EditMode::None)
            throw Error(ErrorCode::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit");
        buffer_[c] = toFieldType(info_.def.fields[c], value);
        dirty_[c] = true;
    }

    std::vector<std::string> fieldNames() const override {
        std::vector<std::string> names;
        for (const FieldDef& f : info_.def.fields) names.push_back(f.name);
        return names;
    }

    Bytes getChunk(const std::string& name, long offset, long length) const override {
        const size_t c = longColumn(name);
        if (offset < 0 || length < 0) throw Error(ErrorCode::Generic, "Invalid argument");
        if (mode_ != EditMode::None && dirty_[c]) return chunkOf(buffer_[c], offset, length);
        if (mode_ == EditMode::Add) return {};
        const int64_t rowid = mode_ == EditMode::InProgress ? editRowid_ : currentRowid();
        if (offset == 0) {
            // Every read from the start is one step of a prepared statement: opening a blob
            // handle compiles a program each time, which costs more than most values' bytes.
            Value whole = loadLong(rowid, c, DaoType::LongBinary);
            Bytes out = whole.isNull() ? Bytes() : std::move(whole).toBytes();
            if (out.size() > static_cast<size_t>(length)) out.resize(static_cast<size_t>(length));
            return out;
        }
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(s_->db, "main", info_.def.name.c_str(), info_.def.fields[c].name.c_str(), rowid, 0,
                              &blob) != SQLITE_OK) {
            if (blob) sqlite3_blob_close(blob);
            return {};  // a Null value has no chunks
        }
        const long size = sqlite3_blob_bytes(blob);
        Bytes out;
        if (offset < size) {
            out.resize(static_cast<size_t>(std::min(length, size - offset)));
            const int rc = out.empty() ? SQLITE_OK
                                       : sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()),
                                                           static_cast<int>(offset));
            if (rc != SQLITE_OK) {
                sqlite3_blob_close(blob);
                throwSqlite(s_->db, rc, "GetChunk");
            }
        }
        sqlite3_blob_close(blob);
        return out;
    }

    void appendChunk(const std::string& name, const Bytes& bytes) override {
        const size_t c = longColumn(name);
        if (mode_ == EditMode::None)
            throw Error(ErrorCode::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit");
        // The first chunk after Edit or AddNew replaces the value; later ones append.
        Bytes value = chunked_[c] && !buffer_[c].isNull() ? buffer_[c].toBytes() : Bytes();
        value.insert(value.end(), bytes.begin(), bytes.end());
        const FieldDef& f = info_.def.fields[c];
        buffer_[c] = f.type == DaoType::Memo ? Value(std::string(value.begin(), value.end())) : Value(std::move(value));
        dirty_[c] = true;
        chunked_[c] = true;
    }

    long fieldSize(const std::string& name) const override {
        const size_t c = longColumn(name);
        if (mode_ != EditMode::None && dirty_[c])
            return buffer_[c].isNull() ? 0 : static_cast<long>(buffer_[c].toBytes().size());
        if (mode_ == EditMode::Add) return 0;
        if (walk_ && walk_->place[c] > 0) {
            const FieldCell v = walk_->use->cell(walk_->place[c], readType(c));
            return storedSize(v.kind, v.integer, v.bytes.size());
        }
        const Batch::Cell& v = cell(c);
        return storedSize(v.kind, v.integer, v.textSize);
    }

private:
    // The size of a long value read as a cell: a long-binary field reads its length.
    static long storedSize(FieldCell::Kind kind, int32_t integer, size_t bytes) {
        switch (kind) {
        case FieldCell::Kind::Null: return 0;
        case FieldCell::Kind::Text:
        case FieldCell::Kind::Bytes: return static_cast<long>(bytes);
        default: return integer;
        }
    }

    // The type a field is read as by a fetch or a walk: a long-binary field gives its length.
    DaoType readType(size_t c) const {
        const DaoType t = info_.def.fields[c].type;
        return t == DaoType::LongBinary ? DaoType::Long : t;
    }

    const std::vector<KeyPart>& keys() const {
        static const std::vector<KeyPart> none;
        return indexNo_ < 0 ? none : info_.indexKeys[indexNo_];
    }

    // Checks the recordset can be used, and ends a walk: what follows reads the batch.
    void live() const {
        usable();
        park();
    }

    void usable() const {
        if (closed_) throw Error(ErrorCode::Generic, "Object invalid or no longer set: the recordset is closed");
        s_->requireOpen();
    }

    size_t column(const std::string& name) const {
        usable();
        // Callers nearly always spell a name as it was defined: that is tried first.
        for (size_t i = 0; i < info_.def.fields.size(); ++i)
            if (info_.def.fields[i].name == name) return i;
        for (size_t i = 0; i < info_.def.fields.size(); ++i)
            if (namesEqual(info_.def.fields[i].name, name)) return i;
        throw Error(ErrorCode::NotFound, "Item not found in this collection: field '" + name + "'");
    }

    size_t longColumn(const std::string& name) const {
        const size_t c = column(name);
        if (!isLongValue(info_.def.fields[c].type))
            throw Error(ErrorCode::Generic, "Field '" + name + "' is not a long binary or memo field");
        return c;
    }

    void startBuffer() {
        buffer_.assign(info_.def.fields.size(), Value());
        dirty_.assign(buffer_.size(), false);
        chunked_.assign(buffer_.size(), false);
    }

    void endEdit() {
        mode_ = EditMode::None;
        buffer_.clear();
    }

    // ORDER BY of the current index (and rowid, which makes every key unique).
    std::string orderBy(Direction d) const {
        std::string out;
        for (const KeyPart& k : keys()) {
            const bool desc = k.descending != (d == Direction::Backward);
            out += quoteName(info_.def.fields[k.column].name) + (desc ? " DESC, " : ", ");
        }
        return out + (d == Direction::Backward ? "rowid DESC" : "rowid");
    }

    // Whether row `at` of the batch is a simple anchor (forward, ascending keys, none Null: 0),
    // and else which of its keys are Null: together with the direction, what the text of the
    // condition below depends on.
    uint64_t beyondShape(size_t at, Direction d) const {
        const std::vector<KeyPart>& ks = keys();
        bool simple = d == Direction::Forward;
        uint64_t nulls = 0;
        for (size_t i = 0; i < ks.size(); ++i) {
            const bool null = batch_.isNull(at, ks[i].column);
            simple = simple && !ks[i].descending && !null;
            if (null && i < 63) nulls |= uint64_t(1) << i;
        }
        return simple ? 0 : (nulls << 1) | 1;
    }

    // The condition "strictly after (or before) row `at` of the batch in index order", for an
    // anchor that is not simple (see afterCondition); its values go to binds, the rowid last. Its
    // text goes to sql when asked for.
    void beyond(size_t at, Direction d, std::vector<Value>& binds, std::string* sql) const {
        // Correct with Null keys (they sort first) and descending fields.
        const std::vector<KeyPart>& ks = keys();
        std::string out = "(";
        std::string prefix;
        std::vector<Value> prefixBinds;
        for (const KeyPart& k : ks) {
            const std::string col = quoteName(info_.def.fields[k.column].name);
            const Value v = batch_.at(at, k.column);
            const bool smaller = k.descending != (d == Direction::Backward);  // beyond means smaller keys
            std::string term;
            if (v.isNull()) term = smaller ? "0" : col + " IS NOT NULL";
            else term = smaller ? "(" + col + " < ? OR " + col + " IS NULL)" : col + " > ?";
            out += "(" + prefix + term + ") OR ";
            binds.insert(binds.end(), prefixBinds.begin(), prefixBinds.end());
            if (!v.isNull()) binds.push_back(v);
            prefix += v.isNull() ? col + " IS NULL AND " : col + " = ? AND ";
            if (!v.isNull()) prefixBinds.push_back(v);
        }
        out += "(" + prefix + (d == Direction::Backward ? "rowid < ?" : "rowid > ?") + "))";
        binds.insert(binds.end(), prefixBinds.begin(), prefixBinds.end());
        if (sql) *sql = std::move(out);
    }

    // "rowid, <columns>"; a long-binary field gives its length.
    std::string selectList(const std::vector<int>& columns) const {
        std::string out = "rowid";
        for (int c : columns) {
            const FieldDef& f = info_.def.fields[c];
            out += ", " + (f.type == DaoType::LongBinary ? "length(" + quoteName(f.name) + ")" : quoteName(f.name));
        }
        return out;
    }

    // A batch for these columns, in the memory of the batch read before the current one: a walk
    // reuses two batches' worth of memory, still in the processor's caches, rather than
    // allocating every batch anew.
    Batch emptyBatch(const std::vector<int>& columns) const {
        Batch b = std::move(spare_);
        spare_ = Batch();
        b.rowids.clear();
        b.cells.clear();
        b.texts.clear();
        b.valueBytes = 0;
        b.slot.assign(info_.def.fields.size(), -1);
        for (size_t i = 0; i < columns.size(); ++i) b.slot[columns[i]] = static_cast<int>(i);
        b.width = columns.size();
        return b;
    }

    void readInto(Batch& b, const Statement::Use& q, const std::vector<int>& columns) const {
        b.rowids.push_back(q.int64(0));
        for (size_t i = 0; i < columns.size(); ++i) {
            const FieldCell c = q.cell(static_cast<int>(i) + 1, readType(static_cast<size_t>(columns[i])));
            b.append(c);
            if (info_.def.fields[columns[i]].type == DaoType::LongBinary)
                b.valueBytes += static_cast<size_t>(std::max(c.integer, 0));
        }
    }

    // Rows in ascending index order: after (before) row `anchor` of the batch, or from the
    // start (end) when anchor is -1; when seek says so, only those whose first key field is
    // equal to (at least) key.
    Batch fetch(Direction d, long anchor, Seek seek, const Value* key, size_t limit) const {
        const std::vector<int>& columns = readColumns();
        Batch rows = emptyBatch(columns);
        rows.rowids.reserve(limit);
        rows.cells.reserve(limit * columns.size());
        const uint64_t anchorShape = anchor >= 0 ? beyondShape(static_cast<size_t>(anchor), d) : ~uint64_t(0);
        if (anchorShape == 0) {
            fetchAfter(static_cast<size_t>(anchor), columns, limit, rows);
        } else {
            std::vector<Value> binds;
            if (seek != Seek::None) binds.push_back(*key);
            if (anchor >= 0) beyond(static_cast<size_t>(anchor), d, binds, nullptr);
            Statement::Use q(fetchStatement({indexNo_, d, seek, anchorShape, -1, columnsVersion_}, [&] {
                std::string where;
                if (seek != Seek::None) where = keyName(0) + (seek == Seek::Equal ? " = ?" : " >= ?");
                if (anchor >= 0) {
                    std::vector<Value> unused;
                    std::string condition;
                    beyond(static_cast<size_t>(anchor), d, unused, &condition);
                    where = where.empty() ? condition : where + " AND " + condition;
                }
                return where;
            }));
            int i = 1;
            for (const Value& v : binds) q.bind(i++, v);
            if (anchor >= 0) q.bindInt64(i++, batch_.rowids[static_cast<size_t>(anchor)]);
            q.bindInt64(i, static_cast<int64_t>(limit));
            while (!rows.full() && q.step()) readInto(rows, q, columns);
        }
        if (d == Direction::Backward) rows.reverse();
        nextLimit_ = std::min(kLargestBatch, std::max<size_t>(limit * 4, 32));
        return rows;
    }

    // Rows after an anchor of ascending keys none of which is Null, forward, come in ranges: in
    // index order they are those with all its keys and a larger rowid, then those with its first
    // keys but a larger next one, and so on down to a larger first key. The condition of the
    // range where the anchor's first `equal` keys are equal: SQLite seeks straight into it and
    // tests nothing more on each row, as it would for one row-value condition.
    std::string afterCondition(size_t equal) const {
        std::string where;
        for (size_t k = 0; k < equal; ++k) where += keyName(k) + " = ? AND ";
        return where + (equal < keys().size() ? keyName(equal) + " > ?" : "rowid > ?");
    }

    // Binds the values of range `equal` after an anchor with these keys and rowid; returns the
    // place of the next parameter.
    static int bindAfter(Statement::Use& q, size_t equal, const std::vector<Value>& anchor, int64_t rowid) {
        int i = 1;
        for (size_t k = 0; k < equal; ++k) q.bind(i++, anchor[k]);
        if (equal < anchor.size()) q.bind(i++, anchor[equal]);
        else q.bindInt64(i++, rowid);
        return i;
    }

    std::vector<Value> anchorKeys(size_t at) const {
        std::vector<Value> out;
        for (const KeyPart& k : keys()) out.push_back(batch_.at(at, k.column));
        return out;
    }

    // Up to limit rows after row `at` of the batch, forward, for a simple anchor (see
    // beyondShape), range after range, read in one transaction.
    void fetchAfter(size_t at, const std::vector<int>& columns, size_t limit, Batch& rows) const {
        const std::vector<Value> anchor = anchorKeys(at);
        ReadTogether together(*s_);
        for (size_t equal = anchor.size() + 1; equal-- > 0 && rows.size() < limit && !rows.full();) {
            Statement::Use q(fetchStatement({indexNo_, Direction::Forward, Seek::None, 0, static_cast<int>(equal), columnsVersion_},
                                            [&] { return afterCondition(equal); }));
            q.bindInt64(bindAfter(q, equal, anchor, batch_.rowids[at]), static_cast<int64_t>(limit - rows.size()));
            while (!rows.full() && q.step()) readInto(rows, q, columns);
        }
    }

    // Starts a walk after row `at` of the batch (a simple anchor: see beyondShape) and moves to
    // its first row, or to the end.
    void startWalk(size_t at) {
        auto w = std::make_unique<Walk>();
        const std::vector<int>& columns = readColumns();
        w->columns = columns;
        w->place.assign(info_.def.fields.size(), 0);
        for (size_t i = 0; i < columns.size(); ++i) w->place[columns[i]] = static_cast<int>(i) + 1;
        w->anchor = anchorKeys(at);
        w->anchorRowid = batch_.rowids[at];
        w->equal = keys().size();
        walk_ = std::move(w);
        s_->liveReads.add(this);
        openRange();
        nextInWalk();
    }

    // Opens the walk's statement for its range.
    void openRange() const {
        Walk& w = *walk_;
        w.statement = s_->takeStatement(fetchSql(w.columns, afterCondition(w.equal), Direction::Forward));
        Statement::Use& q = w.use.emplace(*w.statement);
        q.bindInt64(bindAfter(q, w.equal, w.anchor, w.anchorRowid), -1);  // no bound
    }

    // The walk's next row: the next of its range, else the first of the next wider range; past
    // the last the walk ends at the end of the recordset.
    void nextInWalk() {
        try {
            for (;;) {
                if (walk_->use->step()) return;
                if (walk_->equal == 0) break;
                endRange();
                --walk_->equal;
                openRange();
            }
        } catch (...) {
            endWalk();
            placeEmpty(false, true);
            throw;
        }
        endWalk();
        placeEmpty(false, true);
    }

    void endRange() const {
        Walk& w = *walk_;
        w.use.reset();
        if (w.statement) s_->giveBack(std::move(w.statement));
    }

    void endWalk() const {
        if (!walk_) return;
        endRange();
        walk_.reset();
        s_->liveReads.remove(this);
    }

    // The walk's current row becomes a batch of one row, and the walk ends.
    void park() const override {
        if (!walk_) return;
        Batch row = emptyBatch(walk_->columns);
        readInto(row, *walk_->use, walk_->columns);
        endWalk();
        placeAt(std::move(row), 0);
    }

    // The fields a fetch reads: the index keys and every field asked for so far; the rest is
    // read when asked for. Made again (under a new version) when the index or those fields change.
    const std::vector<int>& readColumns() const {
        if (!columnsStale_) return columns_;
        columns_.clear();
        for (size_t c = 0; c < wanted_.size(); ++c) {
            bool isKey = false;
            for (const KeyPart& k : keys()) isKey = isKey || k.column == static_cast<int>(c);
            if (isKey || wanted_[c]) columns_.push_back(static_cast<int>(c));
        }
        columnsStale_ = false;
        ++columnsVersion_;
        return columns_;
    }

    std::string keyName(size_t k) const { return quoteName(info_.def.fields[keys()[k].column].name); }

    // The text of a fetch: these columns of the rows meeting the condition, in index order, up to
    // a bound number of them.
    std::string fetchSql(const std::vector<int>& columns, const std::string& condition, Direction d) const {
        std::string sql = "SELECT " + selectList(columns) + " FROM " + table_;
        if (!condition.empty()) sql += " WHERE " + condition;
        return sql + " ORDER BY " + orderBy(d) + " LIMIT ?";
    }

    // The statement of a fetch of this shape, made the first time the shape is met: the shape
    // decides its text, where() gives its condition.
    template <class Where>
    Statement& fetchStatement(FetchShape shape, Where where) const {
        for (const auto& [known, made] : statements_)
            if (known == shape) return *made;
        Statement& made = s_->statement(fetchSql(readColumns(), where(), shape.direction));
        statements_.emplace_back(std::move(shape), &made);
        return made;
    }

    bool loadRow(int64_t rowid, Batch& out) const {
        Statement::Use q(s_->statement("SELECT " + selectList(allColumns_) + " FROM " + table_ + " WHERE rowid = ?"));
        q.bindInt64(1, rowid);
        if (!q.step()) return false;
        out = emptyBatch(allColumns_);
        readInto(out, q, allColumns_);
        return true;
    }

    // Field c of the row, read as the type given (the field's own by default).
    Value loadLong(int64_t rowid, size_t c, std::optional<DaoType> as = {}) const {
        if (valueStatements_.empty()) valueStatements_.assign(info_.def.fields.size(), nullptr);
        Statement*& statement = valueStatements_[c];
        if (!statement)
            statement = &s_->statement("SELECT " + quoteName(info_.def.fields[c].name) + " FROM " + table_ +
                                       " WHERE rowid = ?");
        Statement::Use q(*statement);
        q.bindInt64(1, rowid);
        return q.step() ? q.value(0, as.value_or(info_.def.fields[c].type)) : Value();
    }

    void first() const {
        Batch rows = fetch(Direction::Forward, -1, Seek::None, nullptr, kFirstBatch);
        if (rows.size() == 0) placeEmpty(true, true);
        else placeAt(std::move(rows), 0);
    }

    void placeAt(Batch rows, size_t at) const {
        spare_ = std::move(batch_);
        batch_ = std::move(rows);
        cur_ = at;
        bof_ = eof_ = deleted_ = false;
        generation_ = s_->generation;
    }

    void placeEmpty(bool atBof, bool atEof) const {
        batch_ = Batch();
        bof_ = atBof;
        eof_ = atEof;
        deleted_ = false;
    }

    // Applies a pending "move to the first row" and notices changes made since the batch
    // was read: the batch then shrinks to the current row, reread (it may be gone).
    void resolve() const {
        live();
        if (pendingFirst_) {
            pendingFirst_ = false;
            first();
            return;
        }
        if (bof_ || eof_ || generation_ == s_->generation) return;
        generation_ = s_->generation;
        Batch row;
        if (!deleted_ && loadRow(batch_.rowids[cur_], row)) {
            batch_ = std::move(row);
            cur_ = 0;
        } else {
            deleted_ = true;
            batch_.keepOnly(cur_);  // its keys still mark the place
            cur_ = 0;
        }
    }

    // Whether the current row is there as read, with no move pending and no change since.
    bool settled() const {
        return !closed_ && s_->db && !pendingFirst_ && !bof_ && !eof_ && !deleted_ && generation_ == s_->generation;
    }

    int64_t currentRowid() const {
        if (walk_) return walk_->use->int64(0);
        resolve();
        if (bof_ || eof_ || deleted_)
            throw Error(ErrorCode::NoCurrentRecord, deleted_ ? "Record is deleted" : "No current record");
        return batch_.rowids[cur_];
    }

    // The current row with every field read.
    void completeRow() const {
        const int64_t rowid = currentRowid();
        if (batch_.width == info_.def.fields.size()) return;
        Batch row;
        if (!loadRow(rowid, row)) {
            deleted_ = true;
            throw Error(ErrorCode::NoCurrentRecord, "Record is deleted");
        }
        batch_ = std::move(row);
        cur_ = 0;
    }

    // A field of the current row; one the batch did not read is read now, and with every
    // batch from now on.
    const Batch::Cell& cell(size_t c) const {
        park();
        currentRowid();
        if (!batch_.has(c)) {
            wanted_[c] = true;
            columnsStale_ = true;
            completeRow();
        }
        return batch_.cell(cur_, c);
    }

    void step(Direction d) {
        live();
        endEdit();
        resolve();
        const bool forward = d == Direction::Forward;
        if (forward ? eof_ : bof_) throw Error(ErrorCode::NoCurrentRecord, "No current record");
        if (forward ? bof_ : eof_) {
            // From before the first row MoveNext goes to the first; from after the last
            // MovePrevious goes to the last.
            if (forward) moveFirst();
            else moveLast();
            return;
        }
        deleted_ = false;
        if (forward && cur_ + 1 < batch_.size()) {
            ++cur_;
            return;
        }
        if (!forward && cur_ > 0) {
            --cur_;
            return;
        }
        if (forward && sqlite3_get_autocommit(s_->db) == 0 && beyondShape(cur_, d) == 0) {
            startWalk(cur_);
            return;
        }
        Batch rows = fetch(d, static_cast<long>(cur_), Seek::None, nullptr, nextLimit_);
        if (rows.size() == 0) {
            batch_.keepOnly(cur_);
            cur_ = 0;
            bof_ = !forward;
            eof_ = forward;
            return;
        }
        const size_t at = forward ? 0 : rows.size() - 1;
        placeAt(std::move(rows), at);
    }

    void insertBuffer() {
        std::string columns, params;
        std::vector<Value> values;
        for (size_t i = 0; i < buffer_.size(); ++i) {
            const FieldDef& f = info_.def.fields[i];
            if (buffer_[i].isNull() && (f.attributes & 16) && f.type == DaoType::Long) {
                // Auto-increment: the next number after the largest so far.
                Statement::Use q(s_->statement("SELECT coalesce(max(" + quoteName(f.name) + "), 0) + 1 FROM " + table_));
                if (q.step()) buffer_[i] = Value(static_cast<int32_t>(q.int64(0)));
                dirty_[i] = true;
            }
            if (!dirty_[i]) continue;
            columns += (columns.empty() ? "" : ", ") + quoteName(f.name);
            params += params.empty() ? "?" : ", ?";
            values.push_back(buffer_[i]);
        }
        const std::string sql = columns.empty() ? "INSERT INTO " + table_ + " DEFAULT VALUES"
                                                : "INSERT INTO " + table_ + " (" + columns + ") VALUES (" + params + ")";
        Statement::Use q(s_->statement(sql));
        for (size_t i = 0; i < values.size(); ++i) q.bind(static_cast<int>(i) + 1, values[i]);
        q.run();
        s_->changed();
    }

    void updateBuffer() {
        std::string sets;
        std::vector<Value> values;
        for (size_t i = 0; i < buffer_.size(); ++i) {
            if (!dirty_[i]) continue;
            sets += (sets.empty() ? "" : ", ") + quoteName(info_.def.fields[i].name) + " = ?";
            values.push_back(buffer_[i]);
        }
        if (sets.empty()) return;
        Statement::Use q(s_->statement("UPDATE " + table_ + " SET " + sets + " WHERE rowid = ?"));
        int i = 1;
        for (const Value& v : values) q.bind(i++, v);
        q.bindInt64(i, editRowid_);
        q.run();
        s_->changed();
    }

    std::shared_ptr<Session> s_;
    TableInfo info_;
    std::string table_;
    std::vector<int> allColumns_;
    int indexNo_ = -1;
    bool closed_ = false;
    bool noMatch_ = false;

    // The cursor: a batch of rows in index order and the current one; read lazily.
    mutable std::vector<bool> wanted_;  // fields asked for so far: every batch reads them
    mutable std::vector<int> columns_;  // what fetches read now (readColumns)
    mutable bool columnsStale_ = true;
    mutable uint64_t columnsVersion_ = 0;
    mutable bool pendingFirst_ = true;
    mutable Batch batch_;
    mutable Batch spare_;  // the batch before, kept for its memory
    mutable size_t cur_ = 0;
    mutable bool bof_ = true, eof_ = true, deleted_ = false;
    mutable uint64_t generation_ = 0;
    mutable size_t nextLimit_ = 32;
    mutable std::unique_ptr<Walk> walk_;  // a forward walk under way, the current row its statement's
    // The session's statements this recordset's fetches use (they live as long as the session).
    mutable std::vector<std::pair<FetchShape, Statement*>> statements_;
    mutable std::vector<Statement*> valueStatements_;  // per field: the read of its value by rowid

    EditMode mode_ = EditMode::None;
    std::vector<Value> buffer_;
    std::vector<bool> dirty_, chunked_;
    int64_t editRowid_ = 0;
};

}  // namespace

std::unique_ptr<Recordset> openTableRecordset(std::shared_ptr<Session> session, const TableInfo& table) {
    return std::make_unique<TableRecordset>(std::move(session), table);
}

}  // namespace engine::sqlite
