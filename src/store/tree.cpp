// Walks of the class tree and filling the tree, list and combo controls from it.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "store/ctreebook.h"
#include "store/values.h"
#include "util/path_text.h"

namespace store {

namespace {

// Colour of the unread nodes that book2TVWzlx adds.
constexpr uint32_t kTopNodeColour = 0xFFFFC0;

// The key of record id ("<id>id") written into key, whose memory a list's rows reuse.
void writeNodeKey(std::string& key, int32_t id) {
    // Sixteen bytes hold any int32_t in decimal, sign included.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    // assign reuses key's existing capacity, so fillList's item key is not allocated again for
    // each row.
    key.assign(digits, end).append("id");
}

std::string nodeKey(int32_t id) {
    std::string key;
    writeNodeKey(key, id);
    return key;
}

// Caps a 64-bit total at INT32_MAX; lower values are only narrowed.
int32_t clampToLong(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

}  // namespace

// Reads the rows whose pid equals pid through the pid index. With full set it also reads title,
// read flag, size and date; otherwise those stay at their defaults.
std::vector<ctreebook::ChildRow> ctreebook::children(int32_t pid, bool full) {
    static const std::vector<std::string> kBrief{"pid", "id", "path"};
    static const std::vector<std::string> kFull{"pid", "id", "path", "bt", "readed", "size", "dt"};
    std::vector<ChildRow> rows;
    if (!open_ || !rs_) return rows;
    try {
        if (rs_->index() != "pid") rs_->setIndex("pid");
        // A damaged index can lead the walk round in a circle: a row met before ends it. While
        // ids grow, as the index orders them, none can have been met; the set of ids met is made
        // only once they stop growing.
        int64_t largestId = INT64_MIN;
        std::unordered_set<int32_t> seen;
        rs_->readKeyed({engine::Value(pid)}, full ? kFull : kBrief, [&](std::vector<engine::Value>& fields) {
            ChildRow row;
            row.id = longOrZero(fields[1]);
            // Example: ids 3, 7, 5, 7. 3 and 7 rise. 5 builds the set {3, 7} and is added. The
            // second 7 has already been met, so the walk stops with 3, 7, 5.
            if (row.id <= largestId || !seen.empty()) {
                if (seen.empty())
                    for (const ChildRow& met : rows) seen.insert(met.id);
                // Returning false stops readKeyed.
                if (!seen.insert(row.id).second) return false;
            }
            largestId = std::max<int64_t>(largestId, row.id);
            row.path = boolOrFalse(fields[2]);
            if (full) {
                row.bt = textOrEmpty(std::move(fields[3]));
                row.readed = boolOrFalse(fields[4]);
                row.size = longOrZero(fields[5]);
                row.dt = dateOrZero(fields[6]);
            }
            rows.push_back(std::move(row));
            return true;
        });
    } catch (...) {
        noteFailure();  // what was read so far stands; the caller tells the user
    }
    return rows;
}

// Visits id and, when recursive is set, every class below it, depth first. Each class is visited
// before its own subclasses, with depth 0 for id, and each visit gets that class's child rows.
// Documents among the children are never descended into.
void ctreebook::eachClassBelow(int32_t id, bool recursive, bool full, const ClassVisit& visit) {
    struct Level {
        std::vector<ChildRow> kids;
        size_t next = 0;
        int depth = 0;
    };
    readSpan([&] {
        // seen holds the class ids already visited, so a class reached twice, or a loop in the
        // tree, is walked only once.
        std::unordered_set<int32_t> seen{id};
        std::vector<Level> stack;
        stack.push_back({children(id, full), 0, 0});
        // The starting id is visited whether or not it is a class.
        visit(id, 0, stack.back().kids);
        while (recursive && !stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.kids.size()) {
                stack.pop_back();
                continue;
            }
            const ChildRow& kid = level.kids[level.next++];
            if (!kid.path || !seen.insert(kid.id).second) continue;
            const int depth = level.depth + 1;
            // The id and depth are copied before push_back, which may reallocate stack and leave
            // level and kid dangling.
            const int32_t classId = kid.id;
            stack.push_back({children(classId, full), 0, depth});
            visit(classId, depth, stack.back().kids);
        }
    });
}

// Runs work inside a transaction opened only by the outermost call; nested calls run inside it.
// Errors thrown by work are recorded through noteFailure and not passed on.
void ctreebook::readSpan(const std::function<void()>& work) {
    bool began = false;
    if (transDepth_ == 0 && db_) {
        try {
            db_->beginTrans();
            began = true;
            ++transDepth_;
        } catch (...) {
            // Engines that refuse (read-only files) read statement by statement.
        }
    }
    try {
        work();
    } catch (...) {
        noteFailure();
    }
    if (!began) return;
    // The depth drops before the commit, so a failing commit cannot leave it raised.
    --transDepth_;
    try {
        db_->commitTrans();
    } catch (...) {
        // A failed commit is rolled back, and a failing rollback is ignored.
        try {
            db_->rollback();
        } catch (...) {
        }
    }
}

// Returns id followed by each ancestor found through pidByID. It stops at an id of 0 or less or at
// an id already met, and is empty when id is 0 or less.
std::vector<int32_t> ctreebook::parentChain(int32_t id) {
    std::vector<int32_t> chain;
    std::unordered_set<int32_t> seen;
    while (id > 0 && seen.insert(id).second) {
        chain.push_back(id);
        id = pidByID(id);
    }
    return chain;
}

bool ctreebook::book2TVWzlx(TreeControl& tree, int32_t pid) {
    if (!open_) return false;
    // Painting is switched off during the fill and switched back on after it.
    tree.setUpdatesEnabled(false);
    tree.clear();
    const std::string classImage = iconIndex("path");
    for (const ChildRow& kid : children(pid, true)) {
        // "zlx" marks a class directly under pid 0, "lx" a class under any other pid, and "nr" a
        // document.
        const char* tag = !kid.path ? "nr" : pid != 0 ? "lx" : "zlx";
        tree.addNode({"", nodeKey(kid.id), clsFilePath::trim(kid.bt), classImage, tag, true,
                      kid.readed ? colours.readed : kTopNodeColour});
    }
    tree.setUpdatesEnabled(true);
    return true;
}

// The parent id is read from parentKey. With withDocs false only classes are added, and the count
// holds only the nodes the tree accepted.
int32_t ctreebook::book2TVWsub(TreeControl& tree, const std::string& parentKey, bool withDocs) {
    int32_t added = 0;
    for (const ChildRow& kid : children(keyID(parentKey), true))
        if ((withDocs || kid.path) &&
            addNode(tree, kid.id, kid.path, parentKey, clsFilePath::trim(kid.bt), kid.readed))
            ++added;
    return added;
}

bool ctreebook::addNode(TreeControl& tree, int32_t id, bool isClass, const std::string& parentKey,
                        const std::string& title, bool readed) {
    const int32_t parent = keyID(parentKey);
    // Ids below 1 are rejected, both for the node and for the id its parent key names.
    if (id < 1 || parent < 1) return false;
    TreeNode node{parentKey, nodeKey(id), title, "", "", isClass, 0};
    if (isClass) {
        node.imageKey = iconIndex("path");
        node.tag = "lx";
        // An unread class directly under record 1 gets the zlx colour; any deeper class gets the
        // lx colour.
        node.colour = readed ? colours.readed : parent == 1 ? colours.zlx : colours.lx;
    } else {
        // A document's icon follows its stored format.
        node.imageKey = iconIndex(gsByid(id));
        node.tag = "nr";
        node.colour = readed ? colours.readed : colours.nr;
    }
    return tree.addNode(node);
}

bool ctreebook::zlxTVW(TreeControl& tree) { return book2TVWzlx(tree, 0); }

int32_t ctreebook::btToListView(ListControl& list, int32_t pid, bool append) {
    if (!open_) return 0;
    if (!append) list.clear();
    int32_t rows = 0;
    // The fill runs in one read span; the class tag is set even when no row was added.
    readSpan([&] { rows = fillList(list, pid); });
    list.setClassTag(std::to_string(pid));
    return rows;
}

// Adds one row per child of pid, with title, size, format, date and compressed flag, and returns
// the number of rows added.
int32_t ctreebook::fillList(ListControl& list, int32_t pid) {
    struct Images {
        std::string normal, small;
    };
    // A list shows few formats: each format's image keys are looked up once per fill.
    std::unordered_map<std::string, Images> images;
    // Looks up a format's two image keys on first use and keeps them for the rest of the fill.
    auto imagesOf = [&](const std::string& format) -> const Images& {
        auto found = images.find(format);
        if (found == images.end())
            found = images.emplace(format, Images{iconIndex(format, imgNormalSize()),
                                                  iconIndex(format, imgSmallSize())}).first;
        return found->second;
    };
    // Documents added together share a date: the last text is reused while it still fits.
    engine::Date shownDate{};
    // A row whose date equals the previous row's reuses its formatted text. dateShown makes sure
    // the first row is formatted even when its date is zero.
    std::string shownDateText;
    bool dateShown = false;
    std::vector<ChildRow> kids = children(pid, true);
    // The content rows give the format, the stored size and whether it is compressed.
    std::vector<int32_t> ids;
    ids.reserve(kids.size());
    for (const ChildRow& kid : kids) ids.push_back(kid.id);
    std::sort(ids.begin(), ids.end());
    // ids is sorted and free of duplicates, as contentFacts and the lower_bound below both need;
    // facts lines up with it index for index.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const std::vector<ContentFacts> facts = contentFacts(ids);
    ListItem item;  // one row's texts, reused from row to row
    int32_t rows = 0;
    list.expectRows(static_cast<int>(kids.size()));
    for (ChildRow& kid : kids) {
        // Every kid.id is in ids, so lower_bound lands on its own entry.
        const ContentFacts& content = facts[static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), kid.id) - ids.begin())];
        const std::string& gs = content.gs;
        int32_t size = content.size;
        const bool zed = content.zed;
        writeNodeKey(item.key, kid.id);
        // kids is local to this fill, so its title can be moved out.
        item.text = std::move(kid.bt);  // the title read for this list only, trimmed in place
        util::trimSpacesInPlace(item.text);
        item.tooltip = item.text;
        if (kid.path) {
            item.tag = "lx";
            // A class's size column comes from its own tree row, not from its content facts.
            size = kid.size;
            if (size == 0) {
                // A class keeps the size of its contents once it has been computed.
                size = sizePid(kid.id, true);
                // Only a positive total is stored, so an empty class is summed again at every
                // fill.
                if (size > 0) changeSize(kid.id, size);
            }
        } else {
            item.tag = "nr";
        }
        static const std::string kClassImage = "path";
        const Images& image = imagesOf(kid.path ? kClassImage : gs);
        item.icon = image.normal;
        item.smallIcon = image.small;
        if (!dateShown || shownDate != kid.dt) {
            shownDate = kid.dt;
            shownDateText = formatDateYMDHM(kid.dt);
            dateShown = true;
        }
        // Each column's text goes into the row's own, whose memory the next row reuses.
        item.subItems[0] = clsFilePath::lenKstr(size, false);
        item.subItems[1] = gs;
        item.subItems[2] = shownDateText;
        // The last column shows the content row's zed flag as Yes or No.
        item.subItems[3] = zed ? "Yes" : "No";
        list.addItem(item);
        ++rows;
    }
    return rows;
}

// Returns facts in the order of ids, which must be sorted ascending. An id with no content row
// keeps default facts, and so does every id when the read fails.
std::vector<ctreebook::ContentFacts> ctreebook::contentFacts(const std::vector<int32_t>& ids) {
    std::vector<ContentFacts> facts(ids.size());
    if (!nrRS_ || ids.empty()) return facts;
    try {
        if (nrRS_->index() != "primaryKey") nrRS_->setIndex("primaryKey");
        const std::vector<engine::Value> keys(ids.begin(), ids.end());
        nrRS_->readKeyed(keys, {"id", "gs", "size", "zed"}, [&](std::vector<engine::Value>& row) {
            // Rows from readKeyed are placed by binary search, so the order they arrive in does
            // not matter.
            const auto at = std::lower_bound(ids.begin(), ids.end(), longOrZero(row[0]));
            if (at != ids.end() && *at == longOrZero(row[0]))
                facts[static_cast<size_t>(at - ids.begin())] = {util::asciiLower(trimNull(row[1])), longOrZero(row[2]),
                                                               boolOrFalse(row[3])};
            return true;
        });
    } catch (...) {
        noteFailure();
    }
    return facts;
}

// Fills combo with every class whose pid is 1 or more, then an "All" entry with value 0; the
// returned count includes "All".
int32_t ctreebook::lxToCombo2(ComboControl& combo) {
    if (!open_ || !db_) return 0;
    combo.clear();
    try {
        auto query = db_->openQuery("SELECT [id], [bt] From " + tabName_ +
                                    " where ([path]=True and [pid]>=1)");
        for (; !query->eof(); query->moveNext())
            combo.addItem(trimNull(query->field("bt")), longOrZero(query->field("id")));
        query->close();
    } catch (...) {
        noteFailure();
    }
    // "All" is added even when the query failed.
    combo.addItem("All", 0);
    combo.setText(combo.itemText(0));
    return combo.count();
}

void ctreebook::listLX(int32_t id, int32_t indent, std::string& text) {
    if (!open_) return;
    eachClassBelow(id, true, true, [&](int32_t classId, int depth, const std::vector<ChildRow>& kids) {
        // Each class heading is indented eight spaces per depth beyond indent, never below zero,
        // and its children eight spaces more. A subclass therefore appears first as a child line
        // and later as its own heading.
        const size_t head = static_cast<size_t>(std::max(0, indent + 8 * depth));
        text += std::string(head, ' ') + BTByID(classId) + "\r\n";
        for (const ChildRow& kid : kids)
            text += std::string(head + 8, ' ') + clsFilePath::trim(kid.bt) + "\r\n";
    });
}

// The count includes id itself.
int32_t ctreebook::getParentIDs(int32_t id, std::vector<int32_t>& ids) {
    ids = parentChain(id);
    return static_cast<int32_t>(ids.size());
}

// Direct children only, classes and documents, in pid index order.
int32_t ctreebook::getSubID(int32_t pid, std::vector<int32_t>& ids) {
    ids.clear();
    for (const ChildRow& kid : children(pid, false)) ids.push_back(kid.id);
    return static_cast<int32_t>(ids.size());
}

int32_t ctreebook::getLXSubID(int32_t pid, std::vector<int32_t>& ids) {
    ids.clear();
    for (const ChildRow& kid : children(pid, false))
        if (kid.path) ids.push_back(kid.id);
    return static_cast<int32_t>(ids.size());
}

// format is compared exactly with gsByid; an empty format takes every document.
int32_t ctreebook::getNRSubID(int32_t pid, std::vector<int32_t>& ids, const std::string& format) {
    ids.clear();
    for (const ChildRow& kid : children(pid, false))
        if (!kid.path && (format.empty() || gsByid(kid.id) == format)) ids.push_back(kid.id);
    return static_cast<int32_t>(ids.size());
}

// Every row at any depth below pid, classes included and pid itself excluded, in visiting order.
int32_t ctreebook::getAllSubID(int32_t pid, std::vector<int32_t>& ids) {
    ids.clear();
    if (!open_) return 0;
    eachClassBelow(pid, true, false, [&](int32_t, int, const std::vector<ChildRow>& kids) {
        for (const ChildRow& kid : kids) ids.push_back(kid.id);
    });
    return static_cast<int32_t>(ids.size());
}

int32_t ctreebook::getAllNRSubID(int32_t pid, std::vector<int32_t>& ids) {
    ids.clear();
    if (!open_) return 0;
    eachClassBelow(pid, true, false, [&](int32_t, int, const std::vector<ChildRow>& kids) {
        for (const ChildRow& kid : kids)
            if (!kid.path) ids.push_back(kid.id);
    });
    return static_cast<int32_t>(ids.size());
}

// Scans the whole table by primary key rather than walking the tree, so every non-class row is
// taken, whether or not a class holds it.
int32_t ctreebook::getAllNRID(std::vector<int32_t>& ids) {
    ids.clear();
    if (!open_ || !rs_) return 0;
    try {
        if (rs_->index() != "primaryKey") rs_->setIndex("primaryKey");
        for (rs_->moveFirst(); !rs_->eof(); rs_->moveNext())
            if (!boolOrFalse(rs_->field("path"))) ids.push_back(longOrZero(rs_->field("id")));
    } catch (...) {
        noteFailure();
    }
    return static_cast<int32_t>(ids.size());
}

// Zero unless id is a class. Sizes are summed in 64 bits and capped at INT32_MAX.
int32_t ctreebook::sizePid(int32_t id, bool recursive) {
    if (!pathByid(id)) return 0;
    int64_t total = 0;
    eachClassBelow(id, recursive, false, [&](int32_t, int, const std::vector<ChildRow>& kids) {
        for (const ChildRow& kid : kids)
            if (!kid.path) total += getNRSize(kid.id);
    });
    return clampToLong(total);
}

// Counts documents only, never classes.
int32_t ctreebook::countPid(int32_t id, bool recursive) {
    if (!pathByid(id)) return 0;
    int64_t total = 0;
    eachClassBelow(id, recursive, false, [&](int32_t, int, const std::vector<ChildRow>& kids) {
        for (const ChildRow& kid : kids)
            if (!kid.path) ++total;
    });
    return clampToLong(total);
}

}  // namespace store
