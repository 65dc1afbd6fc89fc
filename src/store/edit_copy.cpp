// Copying classes and whole libraries between stores, record by record.
#include <filesystem>
#include <unordered_set>

#include "store/ctreebook.h"
#include "store/values.h"

namespace store {

// Writes a tree row under `id`, editing the row if `seekID` finds it and adding one otherwise, so
// calling it twice with one id leaves a single row. The title is cut to `titleLimit_`. `lastId_`
// is raised to at least `id`, which is what lets `copyClassTo` number its new rows as `lastId_ +
// 1`.
void ctreebook::putTreeRow(int32_t id, int32_t pid, const TreeRecord& rec) {
    if (seekID(*rs_, id)) {
        rs_->edit();
    } else {
        rs_->addNew();
        rs_->setField("id", engine::Value(id));
    }
    rs_->setField("pid", engine::Value(pid));
    rs_->setField("bt", engine::Value(firstChars(rec.bt, titleLimit_)));
    rs_->setField("path", engine::Value(rec.path));
    rs_->setField("size", engine::Value(rec.size));
    rs_->setField("attr", engine::Value(static_cast<int32_t>(rec.attr)));
    // A date whose `days` is 0 is not written: an edited row keeps its old date, and a new row
    // keeps the field's default.
    if (rec.dt.days != 0) rs_->setField("dt", engine::Value(rec.dt));
    rs_->setField("readed", engine::Value(rec.readed));
    rs_->update();
    lastId_ = std::max(lastId_, id);
}

// The same edit-or-add step for the content recordset. `nr` goes in through `appendChunk`, and
// `wrote(id)` is called only after `update` has stored the row.
void ctreebook::putContentRow(int32_t id, const ContentRecord& rec) {
    if (seekID(*nrRS_, id)) {
        nrRS_->edit();
    } else {
        nrRS_->addNew();
        nrRS_->setField("id", engine::Value(id));
    }
    nrRS_->setField("zed", engine::Value(rec.zed));
    nrRS_->setField("size", engine::Value(rec.size));
    nrRS_->setField("gs", engine::Value(rec.gs));
    nrRS_->setField("crc", engine::Value(rec.crc));
    nrRS_->appendChunk("nr", rec.nr);
    nrRS_->update();
    wrote(id);
}

// Returns the number of documents copied, not counting classes, or -1. It works in two phases.
// First the subtree is listed breadth-first from this store. Then it is written inside the
// target's transaction, where any failure makes the lambda return false and refuses the copy. With
// `withSelf` false, the class itself is not copied and its children go straight under `targetPid`.
int32_t ctreebook::copyClassTo(int32_t id, ctreebook& target, int32_t targetPid, bool withSelf) {
    if (!open_ || !pathByid(id)) return -1;
    // The subtree is listed before anything is written, so a class pasted into itself copies
    // what it held before.
    struct Item {
        int32_t id, parentItem;
    };
    // A copy is whole or refused: a record or a content that cannot be read fails it, named.
    const uint64_t mark = failureMark();
    // `items` and `isClass` run in parallel, and `parentItem` is an index into `items`. Example:
    // class 5 holding document 7 and class 9, where 9 holds document 10, lists as {5,-1}, {7,0},
    // {9,0}, {10,2}.
    std::vector<Item> items{{id, -1}};
    std::vector<bool> isClass{true};
    std::unordered_set<int32_t> listed{id};  // a parent chain that loops is listed once
    // `items` grows while it is walked, so parents always come before their children, and only
    // classes are opened.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!isClass[i]) continue;
        for (const ChildRow& child : children(items[i].id, false))
            if (listed.insert(child.id).second) {
                items.push_back({child.id, static_cast<int32_t>(i)});
                isClass.push_back(child.path);
            }
        // Checked after each class's children are read, so a listing that failed part way is not
        // copied as if it were whole.
        if (failedSince(mark)) return failCopy(items[i].id);
    }
    int32_t count = 0;
    int32_t unread = 0;
    const bool ok = target.inTransaction([&] {
        // The place to paste into must exist in the target and be a class.
        if (!target.pathByid(targetPid)) return false;
        // Maps each item to its id in the target. A 0 means the item was not written, so its
        // children are skipped too.
        std::vector<int32_t> newIds(items.size(), 0);
        for (size_t i = 0; i < items.size(); ++i) {
            // Without `withSelf`, slot 0 stands for `targetPid`, so item 0's children attach there
            // directly.
            if (i == 0 && !withSelf) {
                newIds[0] = targetPid;
                continue;
            }
            if (!getRecByID(items[i].id)) {
                unread = items[i].id;
                return false;
            }
            // Copied out of the current-record member before the next reads and writes use it.
            const TreeRecord rec = currRec_;
            const int32_t parent = i == 0 ? targetPid : newIds[items[i].parentItem];
            if (parent == 0) continue;
            // Ids follow on from the target's highest id. If `lastId_` is 40, the copies become
            // 41, 42 and so on, because `putTreeRow` raises `lastId_` each time.
            const int32_t newId = target.lastId_ + 1;
            target.putTreeRow(newId, parent, rec);
            newIds[i] = newId;
            // Documents bring their content; classes their password, which lives there too.
            if (getRecByID2(items[i].id)) target.putContentRow(newId, currNR_);
            if (failedSince(mark)) {
                unread = items[i].id;
                return false;
            }
            if (!rec.path) ++count;
            // Progress counts every listed item, including the root even when it is not copied.
            if (events.copyProgress) events.copyProgress(i + 1, items.size());
        }
        return true;
    });
    // `unread` is checked before `ok`, so an unreadable record gives a named failure rather than a
    // bare -1.
    if (unread != 0) return failCopy(unread);
    return ok ? count : -1;
}

// Puts the record id in front of any text already there. For id 12 with text "bad page", the
// result is "record 12 cannot be read: bad page". An existing failure kind is kept.
int32_t ctreebook::failCopy(int32_t id) {
    ++failureCount_;
    failure_.text = "record " + std::to_string(id) + " cannot be read" + (failure_.text.empty() ? "" : ": " + failure_.text);
    if (failure_.kind == FailureKind::None) failure_.kind = FailureKind::Other;
    return -1;
}

int32_t ctreebook::pasteLXTo(int32_t id, ctreebook& target, int32_t targetPid) {
    // Root 1 is never copied as a class of its own; only its contents are pasted.
    const int32_t count = copyClassTo(id, target, targetPid, id != 1);
    if (count >= 0) report(std::to_string(count) + " docs imported.");
    return count;
}

int32_t ctreebook::mergeBookTo(ctreebook& target, int32_t targetPid) {
    const int32_t count = copyClassTo(1, target, targetPid, false);
    if (count >= 0) report(std::to_string(count) + " docs imported.");
    return count;
}

// Creates the library file if it is missing, then pastes the class under that library's root 1.
int32_t ctreebook::saveToDBLX(int32_t id, const std::string& fileName) {
    ctreebook other;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec) && !other.createBookMDB(fileName)) return -1;
    if (!other.openDB(fileName)) return -1;
    return pasteLXTo(id, other, 1);
}

// Copies the current tree row with its own id and parent, not renumbered, in a transaction on the
// target.
bool ctreebook::saveRec(ctreebook& target) {
    if (!getCurrRec()) return false;
    const TreeRecord rec = currRec_;
    return target.inTransaction([&] {
        target.putTreeRow(rec.id, rec.pid, rec);
        return true;
    });
}

bool ctreebook::saveRec2(ctreebook& target) {
    if (!getCurrRec2()) return false;
    const ContentRecord rec = currNR_;
    return target.inTransaction([&] {
        target.putContentRow(rec.id, rec);
        return true;
    });
}

// Returns the number of rows saved, or 0 when the store is closed. The ids are gathered in
// primary-key order first, because `seekID` and the save calls move the same recordset that a live
// walk would depend on.
int32_t ctreebook::saveAllRows(bool content, ctreebook& target) {
    int32_t count = 0;
    if (!open_) return 0;
    engine::Recordset& rs = content ? *nrRS_ : *rs_;
    target.inTransaction([&] {
        std::vector<int32_t> ids;
        rs.setIndex("primaryKey");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) ids.push_back(longOrZero(rs.field("id")));
        for (int32_t id : ids) {
            report(content ? "Saving Data Table: " + std::to_string(id) : "Saving Primary Table: " + BTByID(id));
            if (seekID(rs, id) && (content ? saveRec2(target) : saveRec(target))) ++count;
        }
        return true;
    });
    return count;
}

int32_t ctreebook::saveAllRecToRS(ctreebook& target) { return saveAllRows(false, target); }
int32_t ctreebook::saveAllRecToRS2(ctreebook& target) { return saveAllRows(true, target); }

// Refuses a file that already exists. The copy gets the same table names, `seams` and title limit.
// Both tables, and the two kinds of note per id, are copied in one transaction on the copy.
bool ctreebook::dupicateDB(const std::string& fileName) {
    std::error_code ec;
    if (!open_ || std::filesystem::exists(fileName, ec)) return false;
    long mainRows = 0, contentRows = 0;
    try {
        // `recordCount` may throw, and this is recorded as a failure rather than passed on.
        mainRows = rs_->recordCount();
        contentRows = nrRS_->recordCount();
    } catch (...) {
        noteFailure();
        return false;
    }
    ctreebook copy;
    copy.seams = seams;
    copy.titleLimit_ = titleLimit_;  // titles as long as this library's
    const uint64_t mark = failureMark();
    bool ok = copy.createBookMDB(fileName, tabName_, nrTabName_) && copy.openDB(fileName);
    // Every row is copied, or the copy is refused and no half file stays behind.
    ok = ok && copy.inTransaction([&] {
        // Each save must account for every row; one skipped row refuses the whole copy.
        if (saveAllRecToRS(copy) != mainRows || saveAllRecToRS2(copy) != contentRows) return false;
        std::vector<int32_t> ids;
        getAllSubID(1, ids);
        for (int32_t id : ids) {
            Bytes note1;
            std::string gs;
            if (getNode1(id, note1, gs) && !copy.insertNode1(id, note1, gs)) return false;
            const std::string note2 = getNode2(id);
            if (!note2.empty() && !copy.insertNode2(id, note2)) return false;
        }
        return !failedSince(mark);
    });
    // The copy is closed before any failed file is removed.
    copy.closeDB();
    if (!ok) {
        // The copy's own failure is handed up only when this store recorded none itself.
        if (!failedSince(mark) && copy.failure_.kind != FailureKind::None) failure_ = copy.failure_;
        std::filesystem::remove(fileName, ec);
    }
    return ok;
}

}  // namespace store
