// Deleting records: documents, classes with their subtrees, empty classes. The root stays.
#include "store/ctreebook.h"
#include "store/edit_support.h"
#include "store/values.h"

namespace store {

// Removes `id` from the tree, content and note recordsets; the notes are skipped when there is no
// `noteRS_`. `wrote(id)` is called only when a content row was removed.
void ctreebook::deleteRows(int32_t id) {
    if (seekID(*rs_, id)) rs_->deleteRecord();
    if (seekID(*nrRS_, id)) {
        nrRS_->deleteRecord();
        wrote(id);
    }
    if (noteRS_ && seekID(*noteRS_, id)) noteRS_->deleteRecord();
}

bool ctreebook::deleteRec(int32_t id) {
    // Refuses the root and anything below it in numbering, records that cannot be read, and
    // classes that still have children.
    return id > 1 && inTransaction([&] {
        if (!getRecByID(id) || (pathByid(id) && !children(id, false).empty())) return false;
        deleteRows(id);
        return true;
    });
}

// Deletes everything below `pid` but not `pid` itself. Returns the count, or 0 when the
// transaction fails.
int32_t ctreebook::deleteRecPid(int32_t pid) {
    int32_t count = 0;
    const bool ok = inTransaction([&] {
        std::vector<int32_t> below;
        getAllSubID(pid, below);
        for (int32_t id : below) deleteRows(id);
        count = static_cast<int32_t>(below.size());
        return true;
    });
    return ok ? count : 0;
}

bool ctreebook::deletePath(int32_t id) {
    // Only a class, never the root: its subtree goes first, then the class row.
    return id > 1 && pathByid(id) && inTransaction([&] {
        deleteRecPid(id);
        deleteRows(id);
        return true;
    });
}

bool ctreebook::deleteNRRecWithBT(int32_t pid, const std::string& title) {
    // The title is cut and trimmed as stored titles are, and the first matching document is
    // deleted.
    const std::string wanted = edit::comparableTitle(title, titleLimit_);
    for (const ChildRow& child : children(pid, true))
        if (!child.path && clsFilePath::trim(child.bt) == wanted) return deleteRec(child.id);
    return false;
}

// A class with children is searched rather than deleted. A class that this pass empties is still
// kept, because `countPid` was checked before its children were removed.
int32_t ctreebook::delNullPath(int32_t pid) {
    int32_t count = 0;
    inTransaction([&] {
        for (const ChildRow& child : children(pid, true)) {
            if (!child.path) continue;
            if (countPid(child.id, true) > 0) {
                count += delNullPath(child.id);
            } else if (deletePath(child.id)) {
                ++count;
                report(clsFilePath::trim(child.bt) + " deleted.");
            }
        }
        return true;
    });
    return count;
}

}  // namespace store
