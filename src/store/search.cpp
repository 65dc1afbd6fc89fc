// Searching a library: titles by Jet's LIKE, contents byte-wise, children by exact title.
#include <algorithm>
#include <cstring>

#include "store/ctreebook.h"
#include "store/values.h"
#include "util/path_text.h"
#include "util/codepage.h"

namespace store {

namespace {

// The first occurrence of needle in [from, end), or nullptr.
const uint8_t* findBytes(const uint8_t* from, const uint8_t* end, const Bytes& needle) {
#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__)
    // memmem returns nullptr itself when the needle is not found.
    return static_cast<const uint8_t*>(
        memmem(from, static_cast<size_t>(end - from), needle.data(), needle.size()));
#else
    // std::search returns end when there is no match; that becomes nullptr so both branches answer
    // alike.
    const uint8_t* hit = std::search(from, end, needle.begin(), needle.end());
    return hit == end ? nullptr : hit;
#endif
}

}  // namespace

// Accepts a match of key only where it starts on a character of the ANSI code page, so a hit that
// begins inside a multi-byte character does not count. An empty key counts as found in any
// non-empty content and not in empty content.
bool ctreebook::containsAtCharBoundary(const Bytes& content, const Bytes& key) {
    if (key.empty()) return !content.empty();
    const uint8_t* base = content.data();
    const uint8_t* end = base + content.size();
    // boundary: a character start at or before the next candidate, walked forward from the
    // start only as far as candidates need, so the whole check stays linear.
    const uint8_t* boundary = base;
    // Each hit from findBytes is tested against boundary. boundary only ever moves forward, and a
    // rejected hit restarts the search one byte after it.
    for (const uint8_t* from = base; from < end;) {
        const uint8_t* hit = findBytes(from, end, key);
        if (!hit) return false;
        while (boundary < hit) boundary += util::ansiUnitLength(boundary, static_cast<size_t>(end - boundary));
        // If the walk passes over hit, the hit lies inside a character. For example, if the unit
        // at offset 0 is two bytes long and the first hit is at offset 1, boundary goes from 0 to
        // 2, the hit is skipped, and the search goes on from offset 2.
        if (boundary == hit) return true;
        from = hit + 1;
    }
    return false;
}

// Makes sure the list has at least two columns, names them for classes or for documents, splits
// the width one third to two thirds and removes every row.
void ctreebook::prepareSearchList(ListControl& list, bool forClasses) {
    while (list.columnCount() < 2) list.addColumn("", 0);
    const int width = list.width();
    list.setColumn(0, forClasses ? "book class" : "Title", width / 3);
    list.setColumn(1, "Parent class", width * 2 / 3);
    list.clear();
}

void ctreebook::addSearchRow(ListControl& list, int32_t id, const std::string& title,
                             const std::string& parentPath) {
    // key takes the "<id>id" form that keyID reads back; tag holds the id's digits alone.
    ListItem item;
    item.key = std::to_string(id) + "id";
    item.text = title;
    item.tag = std::to_string(id);
    item.subItems[0] = parentPath;
    list.addItem(item);
}

// Jet's LIKE uses * as its wildcard, so the title may hold key anywhere. [path] picks class rows
// or document rows. key is placed into the statement exactly as given.
std::string ctreebook::titleSearchQuery(const std::string& key, bool forClasses) const {
    return "select [id], [bt], [pid] FROM  " + tabName_ +
           (forClasses ? "  WHERE (([path]=True) and ([bt] LIKE '*"
                       : "  WHERE (([path]=false) and ([bt] LIKE '*") +
           key + "*'));";
}

// The list is prepared before the open check, so a closed library still leaves it emptied. The
// return value counts the rows added.
int32_t ctreebook::searchKeyToLVW(const std::string& key, ListControl& list, bool forClasses) {
    prepareSearchList(list, forClasses);
    if (!open_ || !db_) return 0;
    int32_t count = 0;
    readSpan([&] {
        try {
            auto query = db_->openQuery(titleSearchQuery(key, forClasses));
            for (; !query->eof(); query->moveNext()) {
                const int32_t id = longOrZero(query->field("id"));
                // Each row's second column is the path of its pid.
                addSearchRow(list, id, trimNull(query->field("bt")),
                             getPPathName(longOrZero(query->field("pid")), true));
                ++count;
            }
            query->close();
        } catch (...) {
            // A pattern Jet rejects (a quote in the key) finds nothing.
        }
    });
    return count;
}

int32_t ctreebook::searchKeyToLVWNR(const std::string& key, ListControl& list, int32_t& classId,
                                    const std::string& format) {
    // With no class to start from, the list is left untouched.
    if (classId == 0) return 0;
    prepareSearchList(list, false);
    int32_t count = 0;
    // count starts at zero here. searchKeyToLVWNR2 adds to whatever count it is given, so several
    // calls can total into one counter.
    return searchKeyToLVWNR2(key, list, classId, format, count);
}

int32_t ctreebook::searchKeyToLVWNR2(const std::string& key, ListControl& list, int32_t& classId,
                                     const std::string& format, int32_t& count) {
    if (!open_) return count;
    // Content is compared in the ANSI code page, so the key is converted once and then matched
    // byte by byte.
    const Bytes keyBytes = util::utf8ToAnsi(key);
    std::optional<CandidateDocuments> candidates;
    // When contentCandidates_ is set, its result narrows which documents are read and is shared by
    // every class visited.
    if (contentCandidates_) candidates = contentCandidates_(keyBytes);
    // Brief rows are enough here, because titles are looked up only for the documents that match.
    eachClassBelow(classId, true, false, [&](int32_t cls, int, const std::vector<ChildRow>& kids) {
        searchClassContent(keyBytes, list, cls, kids, format, candidates ? &*candidates : nullptr, count);
    });
    return count;
}

bool ctreebook::contentHolds(int32_t id, const Bytes& key, const std::string& format,
                             const CandidateDocuments* candidates, Bytes& scratch) {
    // Both candidate lists are searched with binary_search, so sure and ids must be sorted
    // ascending. sure holds documents known to contain the key; ids holds those that may.
    const bool sure = candidates && std::binary_search(candidates->sure.begin(), candidates->sure.end(), id);
    // When candidates are given, a document in neither list is rejected without reading its row.
    if (candidates && !sure && !std::binary_search(candidates->ids.begin(), candidates->ids.end(), id)) return false;
    // A document known to hold the key needs its row only for the format.
    if (sure && format.empty()) return true;
    try {
        // A failure in the seek, the field read or decoding counts as no match.
        if (!seekIDForward(*nrRS_, id)) return false;
        // The stored format is lowercased before the comparison, so format must be given in
        // lowercase to match anything.
        if (!format.empty() && util::asciiLower(trimNull(nrRS_->field("gs"))) != format) return false;
        // scratch is reused from call to call, so the content buffer is not allocated again for
        // each document.
        return sure || (decodeCurrentNR(scratch) > 0 && containsAtCharBoundary(scratch, key));
    } catch (...) {
        return false;
    }
}

void ctreebook::searchClassContent(const Bytes& key, ListControl& list, int32_t classId,
                                   const std::vector<ChildRow>& kids, const std::string& format,
                                   const CandidateDocuments* candidates, int32_t& count) {
    // The parent path is built at most once per class, and only when one of its documents matches.
    std::string parentPath;
    bool havePath = false;
    Bytes content;
    for (const ChildRow& kid : kids) {
        // Class rows are skipped; only documents are tested.
        if (kid.path || !contentHolds(kid.id, key, format, candidates, content)) continue;
        if (!havePath) {
            parentPath = getPPathName(classId, true);
            havePath = true;
        }
        ++count;
        // The rows come from brief reads and carry no title, so the title is fetched by id.
        addSearchRow(list, kid.id, BTByID(kid.id), parentPath);
    }
}

std::vector<int32_t> ctreebook::contentMatches(const Bytes& key) {
    std::vector<int32_t> ids;
    // Returns the sorted ids of documents whose content holds key. The result is empty when the
    // library is closed or there is no content recordset.
    if (!open_ || !nrRS_) return ids;
    std::optional<CandidateDocuments> candidates;
    if (contentCandidates_) candidates = contentCandidates_(key);
    Bytes content;
    readSpan([&] {
        // With candidates, only the listed ids are tested, each through contentHolds, whose own
        // catch keeps one bad row from ending the loop.
        if (candidates) {
            for (int32_t id : candidates->ids)
                if (contentHolds(id, key, "", &*candidates, content)) ids.push_back(id);
            return;
        }
        try {
            engine::Recordset& rs = *nrRS_;
            // Without candidates, every content row is decoded in recordset order.
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                if (decodeCurrentNR(content) > 0 && containsAtCharBoundary(content, key))
                    ids.push_back(longOrZero(rs.field("id")));
        } catch (...) {
            // A row that cannot be read ends the scan with what was found.
        }
    });
    // Sorting makes the result ascending whichever branch filled it.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string ctreebook::reportSearch(const std::string& key, bool forClasses) {
    // Builds a plain-text report: a fixed header, a dash rule, then one CRLF-ended line per title
    // match, each made of the path of the found row's own id and its title.
    std::string text = forClasses
        ? "          Parent Class                                       Class \r\n" + std::string(66, '-') + "\r\n"
        : "         Parent Class                                Doc\r\n" + std::string(57, '-') + "\r\n";
    // A closed library gives the header alone.
    if (!open_ || !db_) return text;
    readSpan([&] {
        // A failing query is not caught here: readSpan catches it, records the failure and leaves
        // the text built so far.
        auto query = db_->openQuery(titleSearchQuery(key, forClasses));
        for (; !query->eof(); query->moveNext())
            text += getPPathName(longOrZero(query->field("id")), false) + std::string(13, ' ') +
                    trimNull(query->field("bt")) + "\r\n";
        query->close();
    });
    return text;
}

std::string ctreebook::searchKeyPath(const std::string& key) { return reportSearch(key, true); }
std::string ctreebook::searchKeyNR(const std::string& key) { return reportSearch(key, false); }

// Returns the first child of pid, in the pid index's order, that accept takes, or 0 when none
// does. Children are read in full so their titles are present.
int32_t ctreebook::findChild(int32_t pid, const std::function<bool(const ChildRow&)>& accept) {
    for (const ChildRow& kid : children(pid, true))
        if (accept(kid)) return kid.id;
    return 0;
}

int32_t ctreebook::findPidBT(int32_t pid, const std::string& title, const std::string& gs) {
    return findChild(pid, [&](const ChildRow& kid) {
        // The format lookup runs only for rows whose title already matches exactly; an empty gs
        // accepts any format.
        return kid.bt == title && (gs.empty() || gsByid(kid.id) == gs);
    });
}

int32_t ctreebook::findPidPath(int32_t pid, const std::string& title) {
    // Only class rows whose title matches exactly.
    return findChild(pid, [&](const ChildRow& kid) { return kid.path && kid.bt == title; });
}

int32_t ctreebook::findNrBT(int32_t pid, const std::string& title, const std::string& gs) {
    return findChild(pid, [&](const ChildRow& kid) {
        // Only document rows qualify; the title comparison is exact and case-sensitive.
        return !kid.path && kid.bt == title && (gs.empty() || gsByid(kid.id) == gs);
    });
}

int32_t ctreebook::findbtlx2(int32_t pid, const std::string& title) {
    // Any row, class or document, whose title is exactly title.
    return findChild(pid, [&](const ChildRow& kid) { return kid.bt == title; });
}

}  // namespace store
