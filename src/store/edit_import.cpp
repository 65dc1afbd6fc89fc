// Importing folder trees: folders become classes, files documents.
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "store/ctreebook.h"
#include "store/edit_support.h"
#include "store/values.h"

namespace store {

namespace fs = std::filesystem;

namespace {

struct Entries {
    std::vector<fs::path> folders, files;
};

// The visible entries of a folder in name order; names starting with "." are hidden ones and
// left out. Whatever is not a folder counts as a file: reading it tells what is wrong with it.
Entries listFolder(const fs::path& folder, std::error_code& ec) {
    // `ec` is left set when listing stops part way, and callers check it. An entry whose type
    // cannot be read is counted as a file.
    Entries out;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.filename().string().starts_with(".")) continue;
        std::error_code typeError;
        if (it->is_directory(typeError))
            out.folders.push_back(p);
        else
            out.files.push_back(p);
    }
    std::sort(out.folders.begin(), out.folders.end());
    std::sort(out.files.begin(), out.files.end());
    return out;
}

void note(std::vector<ctreebook::ImportProblem>* problems, const fs::path& p, std::string reason) {
    // With a null `problems`, the note is dropped.
    if (problems) problems->push_back({edit::nameAsUtf8(p.string()), std::move(reason)});
}

// Thrown out of an import to end it; the transaction then undoes all of it.
struct ImportCancelled {};

}  // namespace

// State shared by every folder and file of one import run. It holds the options, problem list,
// folders already seen, the library's own files, the one answer for titles that already exist, and
// per-class indexes of documents.
struct ctreebook::ImportRun {
    ImportRun(const ImportOptions& options, std::vector<ImportProblem>* problems, const std::string& library)
        : options(options), problems(problems) {
        // The library and the files SQLite keeps beside it while it writes.
        std::error_code ec;
        const fs::path own = fs::canonical(fs::path(library), ec);
        // When the library path cannot be resolved, `libraryName` stays empty and no file is
        // treated as the library.
        if (ec) return;
        libraryName = own.filename().string();
        // The suffixes are added to the full path, so a library "lib.db" also covers "lib.db-wal",
        // among others.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) libraryFiles.insert(own.string() + suffix);
    }

    bool isLibraryFile(const fs::path& file) const {
        // A cheap name-prefix test is done before the file-system lookup.
        if (libraryName.empty() || !file.filename().string().starts_with(libraryName)) return false;
        std::error_code ec;
        return libraryFiles.contains(fs::weakly_canonical(file, ec).string());
    }

    ExistingTitle existingTitle(const std::string& title) {
        // The caller is asked once, and that first answer holds for every later clash. With no
        // callback, existing documents are replaced.
        if (!decided) decided = options.onExisting ? options.onExisting(title) : ExistingTitle::Replace;
        return *decided;
    }

    const ImportOptions& options;
    std::vector<ImportProblem>* problems;
    std::set<std::string> seen;  // folders imported, by their real path
    std::string libraryName;
    std::set<std::string> libraryFiles;
    std::optional<ExistingTitle> decided;
    // The documents of each class met, by title and format as stored; and the ids this import made.
    std::map<int32_t, std::map<std::pair<std::string, std::string>, int32_t>> documents;
    std::set<int32_t> made;
};

// Returns the number of documents imported. Subfolders come before files. A subfolder reuses a
// class of the same title under `pid` or gets a new one.
int32_t ctreebook::importFolder(const std::string& folder, int32_t pid, ImportRun& run) {
    const fs::path dir(folder);
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    if (ec) {
        note(run.problems, dir, ec.message());
        return 0;
    }
    // Compares real paths, so a folder reached again through a link is imported only once.
    if (!run.seen.insert(real.string()).second) {
        note(run.problems, dir, "imported already (a symbolic link leads back to it)");
        return 0;
    }
    Entries entries = listFolder(dir, ec);
    if (ec) {
        note(run.problems, dir, ec.message());
        return 0;
    }
    int32_t count = 0;
    for (const fs::path& sub : entries.folders) {
        const std::string title = edit::nameAsUtf8(sub.filename().string());
        int32_t classId = classChild(pid, title);
        if (classId == 0) classId = addRecord(pid, title, true, 0, {}, nullptr, nullptr);
        count += importFolder(sub.string(), classId, run);
    }
    for (const fs::path& file : entries.files)
        if (!run.isLibraryFile(file)) count += importFile(file.string(), pid, run);
    return count;
}

int32_t ctreebook::importFile(const std::string& fileName, int32_t pid, ImportRun& run) {
    // Cancellation is checked once per file and ends the whole import by throwing.
    if (run.options.cancelled && run.options.cancelled()) throw ImportCancelled();
    const fs::path file(fileName);
    report("Importing: " + edit::nameAsUtf8(file.string()));
    edit::FileDocument doc;
    std::string reason;
    if (!edit::readFileDocument(file.string(), "", false, doc, reason)) {
        note(run.problems, file, reason);
        return 0;
    }
    // The class's existing documents are indexed only when its first file arrives, and the index
    // is then kept up to date as documents are added.
    auto [known, first] = run.documents.try_emplace(pid);
    auto& documents = known->second;
    // The documents already in the class, so that an import run again rewrites them instead of
    // adding copies.
    if (first)
        for (const ChildRow& child : children(pid, true))
            if (!child.path) documents.emplace(std::make_pair(clsFilePath::trim(child.bt), gsByid(child.id)), child.id);
    const std::string gs = edit::storedFormat(doc.gs);
    auto key = std::make_pair(edit::comparableTitle(doc.title, titleLimit_), gs);
    if (auto found = documents.find(key); found != documents.end()) {
        // A document this import made is never overwritten by another file of the same title.
        const ExistingTitle answer = run.made.contains(found->second) ? ExistingTitle::KeepBoth
                                                                       : run.existingTitle(key.first);
        if (answer == ExistingTitle::Skip) return 0;
        // Replace keeps the old id and title and rewrites size, date and content.
        if (answer == ExistingTitle::Replace) {
            seekID(*rs_, found->second);
            rs_->edit();
            rs_->setField("size", engine::Value(static_cast<int32_t>(doc.content.size())));
            rs_->setField("dt", engine::Value(doc.dt));
            rs_->update();
            writeContent(found->second, doc.gs, doc.content);
            run.made.insert(found->second);
            return 1;
        }
        // Keep both: the new document takes the first free "<title> (n)".
        const std::string base = key.first;
        // The title is cut to leave room for the suffix. With a limit of 10, "Quarterly1" becomes
        // "Quarte (2)".
        for (int n = 2; documents.contains(key); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            key.first = edit::comparableTitle(firstChars(base, titleLimit_ - int(suffix.size())) + suffix, titleLimit_);
        }
        doc.title = key.first;
    }
    const int32_t id = addRecord(pid, doc.title, false, 0, doc.dt, &doc.gs, &doc.content);
    documents.emplace(key, id);
    run.made.insert(id);
    return 1;
}

// Succeeds only when `work` returns a count of 0 or more and no failure was recorded during it.
// `importFinished` is called only on success.
int32_t ctreebook::runImport(ImportRun& run, const std::function<int32_t()>& work) {
    int32_t count = 0;
    const uint64_t mark = failureMark();
    const bool ok = inTransaction([&] {
        count = work();
        // A class listing that failed part way would make copies of what is there already.
        return count >= 0 && !failedSince(mark);
    });
    if (!ok) return -1;
    if (events.importFinished) events.importFinished(count);
    return count;
}

int32_t ctreebook::insertOrUpdateDirs(const std::string& folder, int32_t pid,
                                      std::vector<ImportProblem>* problems) {
    std::error_code ec;
    if (!fs::is_directory(fs::path(folder), ec)) {
        note(problems, fs::path(folder), "not a folder");
        return -1;
    }
    // Default options: clashes are replaced and there is no cancellation.
    const ImportOptions options;
    ImportRun run(options, problems, dbName_);
    return runImport(run, [&] { return pathByid(pid) ? importFolder(folder, pid, run) : -1; });
}

int32_t ctreebook::importPaths(const std::vector<std::string>& paths, int32_t pid, const ImportOptions& options,
                               std::vector<ImportProblem>* problems) {
    ImportRun run(options, problems, dbName_);
    return runImport(run, [&]() -> int32_t {
        if (!pathByid(pid)) return -1;
        int32_t count = 0;
        for (const std::string& name : paths) {
            const fs::path path = fs::path(name).lexically_normal();
            std::error_code ec;
            // Anything that is not a folder is imported as a file straight under `pid`.
            if (!fs::is_directory(path, ec)) {
                if (!run.isLibraryFile(path)) count += importFile(path.string(), pid, run);
                continue;
            }
            // "a/b/" has an empty file name, so the class is named "b" from its parent path.
            const fs::path named = path.has_filename() ? path : path.parent_path();
            const int32_t classId = insertPathBT(edit::nameAsUtf8(named.filename().string()), pid);
            if (classId == 0) return -1;
            count += importFolder(path.string(), classId, run);
        }
        return count;
    });
}

// Counts files for progress, capped at ten million. Hidden folders are pruned. A path given that
// is not a folder counts as one file, even when it does not exist.
uint64_t ctreebook::countImportFiles(const std::vector<std::string>& paths) {
    constexpr uint64_t kMostCounted = 10'000'000;
    uint64_t files = 0;
    for (const std::string& name : paths) {
        std::error_code ec;
        if (!fs::is_directory(name, ec)) {
            ++files;
            continue;
        }
        for (fs::recursive_directory_iterator it(name, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end && files < kMostCounted; it.increment(ec)) {
            if (it->path().filename().string().starts_with(".")) {
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            std::error_code typeError;
            if (!it->is_directory(typeError)) ++files;
        }
    }
    return std::min(files, kMostCounted);
}

int32_t ctreebook::loadFromFileLX(const std::string& folder, int32_t pid,
                                  std::vector<ImportProblem>* problems) {
    // Makes a class named after the folder, then imports into it. Returns the new class id, or 0.
    int32_t classId = 0;
    const bool ok = inTransaction([&] {
        const fs::path dir = fs::path(folder).lexically_normal();
        const std::string name = (dir.has_filename() ? dir : dir.parent_path()).filename().string();
        classId = insertPathBT(edit::nameAsUtf8(name), pid);
        return classId != 0 && insertOrUpdateDirs(folder, classId, problems) >= 0;
    });
    return ok ? classId : 0;
}

}  // namespace store
