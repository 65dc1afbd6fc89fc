// Adding and rewriting records: the transaction every change runs in, new ids, content rows.
#include "store/ctreebook.h"
#include "store/edit_support.h"
#include "store/values.h"
#include "util/codepage.h"
#include "util/path_text.h"

namespace store {

// Runs work inside one database transaction and answers whether it was committed. A nested call
// runs work directly, so only the outermost call commits or rolls back, and a false from inner
// work reaches that outer call through the lambda's result.
bool ctreebook::inTransaction(const std::function<bool()>& work) {
    if (!open_ || !db_ || !rs_ || !nrRS_) return false;
    if (transDepth_ > 0) return work();  // errors reach the outer transaction
    // addRecord advances lastId_ before the commit, so a rollback hands the id back: with lastId_
    // at 41, a failed insert that used 42 restores 41, and the next insert takes 42 again.
    const int32_t lastId = lastId_;
    try {
        db_->beginTrans();
    } catch (...) {
        noteFailure();
        return false;
    }
    // The depth rises only after beginTrans succeeded, so a failed begin leaves no nesting behind.
    ++transDepth_;
    bool ok = false;
    try {
        ok = work();
        if (ok) {
            db_->commitTrans();
            wrote(0);
        }
    } catch (...) {
        noteFailure();
        ok = false;
    }
    --transDepth_;
    // Any pending addNew or edit on the three recordsets is dropped before the rollback, and an
    // error thrown by the rollback itself is swallowed because the call already answers false.
    if (!ok) {
        abandonEdit(rs_.get());
        abandonEdit(nrRS_.get());
        abandonEdit(noteRS_.get());
        try {
            db_->rollback();
        } catch (...) {
        }
        lastId_ = lastId;
    }
    return ok;
}

// With no showMsg handler the answer stays false; the message is kept in msg_ either way.
bool ctreebook::report(const std::string& message) {
    msg_ = message;
    bool answer = false;
    if (events.showMsg) events.showMsg(ihwnd_, msg_, answer);
    return answer;
}

// Opens no transaction of its own; insertRec calls it inside inTransaction, whose rollback also
// restores lastId_. The new id is always lastId_ + 1.
int32_t ctreebook::addRecord(int32_t pid, const std::string& title, bool isClass, int32_t attr,
                             engine::Date dt, const std::string* gs, Bytes* content) {
    const int32_t id = lastId_ + 1;
    rs_->addNew();
    rs_->setField("id", engine::Value(id));
    rs_->setField("pid", engine::Value(pid));
    rs_->setField("bt", engine::Value(firstChars(title, titleLimit_)));
    rs_->setField("path", engine::Value(isClass));
    // The size recorded is the content's length as passed in, before writeContent turns it into
    // its stored form.
    rs_->setField("size", engine::Value(content ? static_cast<int32_t>(content->size()) : 0));
    rs_->setField("attr", engine::Value(attr));
    // A date whose days are 0 leaves dt as the new row has it.
    if (dt.days != 0) rs_->setField("dt", engine::Value(dt));
    rs_->setField("readed", engine::Value(false));
    rs_->update();
    // lastId_ moves only after update() returned, so a throw from update leaves it unchanged.
    lastId_ = id;
    if (content) writeContent(id, gs ? *gs : std::string(), *content);
    return id;
}

// n is read before toStoredForm rewrites content in place and fills crc and zed, so "size" holds
// the length before conversion while "nr" receives the converted bytes. An existing content row
// for id is edited, and a missing one is added.
void ctreebook::writeContent(int32_t id, const std::string& gs, Bytes& content) {
    const int32_t n = static_cast<int32_t>(content.size());
    int32_t crc = 0;
    bool zed = false;
    toStoredForm(content, n, true, crc, zed);
    if (seekID(*nrRS_, id)) {
        nrRS_->edit();
    } else {
        nrRS_->addNew();
        nrRS_->setField("id", engine::Value(id));
    }
    nrRS_->setField("gs", engine::Value(edit::storedFormat(gs)));
    nrRS_->setField("size", engine::Value(n));
    nrRS_->setField("zed", engine::Value(zed));
    nrRS_->setField("crc", engine::Value(crc));
    nrRS_->appendChunk("nr", content);
    nrRS_->update();
    wrote(id);
}

// Returns the first document child whose trimmed, length-limited title and stored format both
// match, or 0 when none does.
int32_t ctreebook::documentChild(int32_t pid, const std::string& title, const std::string& gs) {
    const std::string wanted = edit::comparableTitle(title, titleLimit_);
    const std::string format = edit::storedFormat(gs);
    for (const ChildRow& child : children(pid, true))
        if (!child.path && clsFilePath::trim(child.bt) == wanted && gsByid(child.id) == format)
            return child.id;
    return 0;
}

// Like documentChild, but only class rows match and the format is not compared.
int32_t ctreebook::classChild(int32_t pid, const std::string& title) {
    const std::string wanted = edit::comparableTitle(title, titleLimit_);
    for (const ChildRow& child : children(pid, true))
        if (child.path && clsFilePath::trim(child.bt) == wanted) return child.id;
    return 0;
}

// A parent that is not a class makes the work return false, so nothing is written and the answer
// is 0.
int32_t ctreebook::insertRec(int32_t pid, const std::string& title, const std::string& gs,
                             Bytes content, int32_t attr, engine::Date dt) {
    int32_t id = 0;
    const bool kept = inTransaction([&] {
        if (!pathByid(pid)) return false;
        id = addRecord(pid, title, false, attr, dt, &gs, &content);
        return true;
    });
    return kept ? id : 0;
}

// Missing ids and class rows are refused; size becomes the new content length.
bool ctreebook::updateRec(int32_t id, const std::string& title, int32_t attr,
                          const std::string& gs, Bytes content) {
    return inTransaction([&] {
        if (!seekID(*rs_, id) || boolOrFalse(rs_->field("path"))) return false;
        rs_->edit();
        rs_->setField("bt", engine::Value(firstChars(title, titleLimit_)));
        rs_->setField("attr", engine::Value(attr));
        rs_->setField("size", engine::Value(static_cast<int32_t>(content.size())));
        rs_->update();
        writeContent(id, gs, content);
        return true;
    });
}

// The record's current format is read before the edit and written back unchanged with the new
// content.
bool ctreebook::updateBinData(int32_t id, Bytes content) {
    return inTransaction([&] {
        if (!seekID(*rs_, id) || boolOrFalse(rs_->field("path"))) return false;
        const std::string gs = gsByid(id);
        rs_->edit();
        rs_->setField("size", engine::Value(static_cast<int32_t>(content.size())));
        rs_->update();
        writeContent(id, gs, content);
        return true;
    });
}

// Updates the document child matched by title and format, or inserts one when there is none.
// insertRec and updateRec join this transaction, so the date change and the content rewrite commit
// or roll back together. A date whose days are 0 leaves dt as it was.
int32_t ctreebook::insertOrUpdateRec(int32_t pid, const std::string& title, const std::string& gs,
                                     Bytes content, int32_t attr, engine::Date dt) {
    int32_t id = 0;
    const bool ok = inTransaction([&] {
        id = documentChild(pid, title, gs);
        if (id == 0) {
            id = insertRec(pid, title, gs, std::move(content), attr, dt);
            return id != 0;
        }
        if (dt.days != 0 && seekID(*rs_, id)) {
            rs_->edit();
            rs_->setField("dt", engine::Value(dt));
            rs_->update();
        }
        return updateRec(id, title, attr, gs, std::move(content));
    });
    return ok ? id : 0;
}

int32_t ctreebook::insertOrUpdateBin(int32_t pid, const std::string& title, const std::string& gs,
                                     Bytes content) {
    // No attr or dt is passed, so the defaults of insertOrUpdateRec's declaration apply.
    return insertOrUpdateRec(pid, title, gs, std::move(content));
}

int32_t ctreebook::insertNRBT(int32_t pid, const std::string& title, const std::string& text,
                              const std::string& gs) {
    // The text is converted from UTF-8 to the ANSI code page before it is stored, with attr 0 and
    // the current date.
    return insertRec(pid, title, gs, util::utf8ToAnsi(text), 0, nowDate());
}

}  // namespace store
