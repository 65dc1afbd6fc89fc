// vlib check: every document decodes to what its checksum says; the tree hangs together.
#include <algorithm>
#include <cstdio>
#include <map>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"
#include "app/vlib/progress.h"

namespace vlib {
namespace {

// One record as the check needs it: pid is the parent id (0 when the field is null), and isClass
// is set when the path field is non-null and true.
struct Row {
    int32_t pid = 0;
    bool isClass = false;
};

// All records are read into the map first and checked afterwards, so a parent is found by a map
// lookup and ids are visited in ascending order.
int runCheck(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {}, {}, args)) return Usage;
    if (args.positional.size() != 1) return fail(Usage, "check needs FILE");
    store::ctreebook book;
    if (int rc = openLibraryAs(book, args.positional[0], true); rc != Ok) return rc;
    std::map<int32_t, Row> rows;
    try {
        engine::Recordset& rs = *book.myRS();
        rs.setIndex("primaryKey");
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const engine::Value pid = rs.field("pid"), path = rs.field("path");
            // A null pid becomes 0; unless a record with id 0 exists, the loop below then reports
            // that record's class as missing.
            rows[rs.field("id").toLong()] = {pid.isNull() ? 0 : pid.toLong(), !path.isNull() && path.toBool()};
        }
    } catch (const std::exception& e) {
        return fail(Failed, std::string("cannot read the records: ") + e.what());
    }
    int problems = 0, documents = 0;
    auto problem = [&](int32_t id, const std::string& what) {
        std::printf("%d\t%s\t%s\n", id, book.BTByID(id).c_str(), what.c_str());
        ++problems;
    };
    // The total counts only documents, because classes are skipped before bar.update: 10 records
    // of which 3 are classes give a total of 7.
    ProgressBar bar("Checking", std::count_if(rows.begin(), rows.end(), [](const auto& r) { return !r.second.isClass; }));
    for (const auto& [id, row] : rows) {
        // Record 1 is the root (resolveRecord maps "/" and "0" to it) and has no parent to look
        // for.
        if (id != 1 && !rows.count(row.pid)) problem(id, "its class " + std::to_string(row.pid) + " is missing");
        if (row.isClass) continue;
        bar.update(++documents);
        // checkNR answers an empty string when the document is fine, else the text printed as the
        // third column.
        if (const std::string what = book.checkNR(id); !what.empty()) problem(id, what);
    }
    bar.finish();
    std::printf("%d documents checked, %d problems\n", documents, problems);
    return problems == 0 ? Ok : Failed;
}

const Command command(
    "check", "check FILE",
    "Decodes every document of the library and compares it with its stored size and checksum,\n"
    "and looks for records whose class is missing. Prints one line per problem (id, title,\n"
    "what is wrong) and a summary; the exit status is 1 when there is any problem.",
    runCheck);

}  // namespace
}  // namespace vlib
