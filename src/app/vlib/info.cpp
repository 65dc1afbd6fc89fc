// vlib info: what a file is, and what a book library holds.
#include <cstdio>

#include "app/vlib/command.h"
#include "app/vlib/edit_common.h"
#include "store/ctreebook.h"
#include "store/values.h"

namespace vlib {
namespace {

// Maps a field's engine type to the name shown in the table listing; only Text carries its size,
// so a Text field of size 50 prints "Text(50)".
std::string typeName(const engine::FieldDef& f) {
    using engine::DaoType;
    switch (f.type) {
    case DaoType::Boolean: return "Boolean";
    case DaoType::Byte: return "Byte";
    case DaoType::Integer: return "Integer";
    case DaoType::Long: return "Long";
    case DaoType::Currency: return "Currency";
    case DaoType::Single: return "Single";
    case DaoType::Double: return "Double";
    case DaoType::Date: return "Date";
    case DaoType::Binary: return "Binary";
    case DaoType::Text: return "Text(" + std::to_string(f.size) + ")";
    case DaoType::LongBinary: return "LongBinary";
    case DaoType::Memo: return "Memo";
    }
    // A type value outside the listed cases falls out of the switch and is shown by its number,
    // such as "type 99", so an unexpected type never stops the listing.
    return "type " + std::to_string(static_cast<int>(f.type));
}

// Renders a property value for the listing. Null and dates get fixed forms and anything else its
// text. A conversion that throws engine::Error shows "?" instead, so one odd property does not
// abort the whole listing.
std::string valueText(const engine::Value& v) {
    if (v.isNull()) return "Null";
    if (v.isDate()) return store::formatDateYMDHM(v.toDate());
    try {
        return v.toText();
    } catch (const engine::Error&) {
        return "?";
    }
}

// Prints each table with its comma-separated fields, then a line of name=value properties, but
// only when the table has any.
void printTables(engine::Database& db) {
    std::printf("tables:\n");
    for (const std::string& name : db.tableNames()) {
        engine::TableDef def = db.tableDef(name);
        std::string fields;
        for (const engine::FieldDef& f : def.fields)
            fields += (fields.empty() ? "" : ", ") + f.name + " " + typeName(f);
        std::printf("  %s: %s\n", name.c_str(), fields.c_str());
        std::string props;
        for (const std::string& p : db.propertyNames(name))
            props += (props.empty() ? "" : ", ") + p + "=" + valueText(db.property(name, p));
        if (!props.empty()) std::printf("    properties: %s\n", props.c_str());
    }
}

// Assumes the "tree" and "nr" tables exist, which is why run calls it only for a library. A tree
// record whose "path" field reads true counts as a class, and any other record counts as a
// document.
void printCounts(engine::Database& db) {
    long classes = 0, documents = 0;
    auto tree = db.openTable("tree");
    for (tree->moveFirst(); !tree->eof(); tree->moveNext())
        (store::boolOrFalse(tree->field("path")) ? classes : documents)++;
    std::printf("records: %ld classes, %ld documents, %ld content rows\n", classes, documents,
                db.openTable("nr")->recordCount());
}

// Checks the library first, then prints the file, its format and the library verdict. It then
// lists the tables of any recognised format. Exits Ok only for a library, Failed for a non-library
// or an unknown format, and the cause's own code when the state cannot be told or the database
// cannot be read.
int run(const std::vector<std::string>& raw) {
    Args args;
    if (!parseArgs(raw, {}, {}, args)) return Usage;
    if (args.positional.size() != 1) return fail(Usage, "info needs one FILE");
    const std::string& file = args.positional[0];
    using Kind = store::ctreebook::FailureKind;
    const store::ctreebook::Failure check = store::ctreebook::checkLibrary(file);
    const bool isLibrary = check.kind == Kind::None;
    // A library that is busy, waits for write access or may not be read is not said to be none.
    const bool cannotTell = !isLibrary && check.kind != Kind::NotLibrary && check.kind != Kind::Damaged;
    std::printf("file: %s\n", file.c_str());
    const engine::Format format = engine::detectFormat(file);
    std::printf("format: %s\n", format == engine::Format::Sqlite ? "native (SQLite)"
                                : format == engine::Format::Jet  ? "Jet 4 (read-only)"
                                                                 : "none");
    std::printf("book library: %s\n", isLibrary    ? "yes"
                                      : cannotTell ? ("cannot tell now, " + check.text).c_str()
                                                   : ("no, " + check.text).c_str());
    // Stops before opening the database, because a busy or unreadable library should report its
    // cause's exit code rather than a plain Failed.
    if (cannotTell) return fail(exitCodeFor(check.kind), file + ": " + check.text);
    // A file in neither format has no tables to list; the verdict lines are already printed.
    if (format == engine::Format::None) return Failed;
    try {
        // Read-only, so info never changes the file it looks at.
        auto db = engine::openDatabase(file, {.readOnly = true});
        printTables(*db);
        if (isLibrary) printCounts(*db);
    } catch (const engine::Error& e) {
        // The engine error is mapped to a library failure kind, so the exit code matches what
        // other commands return for the same cause.
        const store::ctreebook::Failure why = store::ctreebook::failureOf(e);
        return fail(exitCodeFor(why.kind), "could not read the database: " + why.text);
    }
    // A readable database that is not a library still lists its tables but exits with Failed.
    return isLibrary ? Ok : Failed;
}

const Command command("info", "info FILE",
                      "Tells whether FILE is a book library (and why not), its format (native or Jet),\n"
                      "its tables with their fields and properties, and how many classes and documents\n"
                      "it holds. Exit status 1 when it is not a library (or is damaged); a library that is busy\n"
                      "or holds an interrupted change it cannot undo without write access is said so\n"
                      "with the exit status of that cause (see 'vlib --help').",
                      run);

}  // namespace
}  // namespace vlib
