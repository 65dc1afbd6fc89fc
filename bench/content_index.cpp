// The content index on a generated library of about 1 GB of GBK text that reads like prose:
// words of one to four characters from a vocabulary drawn with a Zipf-like frequency, in
// sentences and paragraphs with full-width punctuation. The library is generated once into
// the build folder (VYNE_INDEX_BENCH_MB sets its text size in MB, 1024 by default).
//
// indexed_search: a search for a three-character key held by about 1% of the documents with
// the index, against the same search by scan; index_build: building the index against one
// scan search; index_size: the index's bytes against the decoded text's; index_build_memory_mb:
// the peak resident size of `vlib index` building the index in a process of its own, against a
// budget of 256 MB. Indexes go to the scratch folder. Two- and one-character
// keys are timed the same way for the record.
//
// index_update: bringing the index up to date after one 100 KB document was added, against the
// full build; index_after_marks: a search right after 100 read marks and 100 document views
// made by a store that writes, against the same search before them; index_open: opening the
// index against opening the library. The peer: SQLite's FTS5 with the trigram tokenizer over the
// same decoded text (as UTF-8). Both sides list the ids of the documents that hold a key,
// exactly: FTS5 by MATCH (keys of three characters; one and two for the record, where trigrams
// cannot help and FTS5's text is scanned), ours by the store's content matches through the index
// (candidates checked against their content where the index alone cannot tell); the lists are
// checked to be the scan's. Then FTS5's size and build time against ours.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sqlite3.h>

#include "content_index/content_index.h"
#include "store/memory_controls.h"
#include "store/values.h"
#include "store_library.h"
#include "util/codepage.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;

constexpr int kDocsPerClass = 100;
constexpr size_t kMeanDocBytes = 48 * 1024;

size_t textBytesWanted() {
    const char* mb = std::getenv("VYNE_INDEX_BENCH_MB");
    const long v = mb ? std::atol(mb) : 1024;
    return static_cast<size_t>(std::max(1L, v)) << 20;
}

// Draws ranks 0..n-1 with probability about 1 / (rank + 1).
class Zipf {
public:
    explicit Zipf(size_t n) {
        double sum = 0;
        for (size_t r = 0; r < n; ++r) cumulative_.push_back(sum += 1.0 / double(r + 1));
        for (double& c : cumulative_) c /= sum;
    }
    size_t draw(bench_store::Random& random) const {
        const double x = random.next() / 4294967296.0;
        return static_cast<size_t>(std::lower_bound(cumulative_.begin(), cumulative_.end(), x) - cumulative_.begin());
    }

private:
    std::vector<double> cumulative_;
};

// The 3,755 characters of GB 2312's first level, the common ones.
Bytes character(size_t index) {
    return {static_cast<uint8_t>(0xB0 + index / 94), static_cast<uint8_t>(0xA1 + index % 94)};
}

class ProseMaker {
public:
    ProseMaker() : chars_(3755), words_(40000) {
        for (size_t w = 0; w < 40000; ++w) {
            Bytes word;
            const uint32_t length = 1 + random.below(4) % 3 + (random.below(5) == 0);
            for (uint32_t c = 0; c < length; ++c) {
                const Bytes ch = character(chars_.draw(random) % 3755);
                word.insert(word.end(), ch.begin(), ch.end());
            }
            vocabulary_.push_back(word);
        }
    }
    Bytes make(size_t size) {
        static const Bytes comma{0xA3, 0xAC}, stop{0xA1, 0xA3}, ask{0xA3, 0xBF}, cry{0xA3, 0xA1};
        static const Bytes paragraph{'\r', '\n', 0xA1, 0xA1, 0xA1, 0xA1};
        Bytes text;
        text.reserve(size + 64);
        while (text.size() < size) {
            const uint32_t words = 4 + random.below(14);
            for (uint32_t i = 0; i < words; ++i) {
                const Bytes& w = vocabulary_[words_.draw(random)];
                text.insert(text.end(), w.begin(), w.end());
                if (i + 1 < words && random.below(5) == 0) text.insert(text.end(), comma.begin(), comma.end());
            }
            const uint32_t end = random.below(10);
            const Bytes& mark = end < 7 ? stop : end < 9 ? ask : cry;
            text.insert(text.end(), mark.begin(), mark.end());
            if (random.below(8) == 0) text.insert(text.end(), paragraph.begin(), paragraph.end());
        }
        // End on a character boundary.
        size_t at = 0, cut = 0;
        while (at < size) {
            cut = at;
            at += text[at] >= 0x81 ? 2 : 1;
        }
        text.resize(at == size ? size : cut);
        return text;
    }
    bench_store::Random random;

private:
    Zipf chars_, words_;
    std::vector<Bytes> vocabulary_;
};

// Three characters of middling frequency (ranks 301, 607, 911): together they rarely occur by
// chance, and the key is written into one document in a hundred. Its first one or two
// characters are the shorter keys.
Bytes plantedKey(size_t chars) {
    Bytes key;
    for (size_t i : {size_t{301}, size_t{607}, size_t{911}}) {
        if (key.size() / 2 == chars) break;
        const Bytes ch = character(i);
        key.insert(key.end(), ch.begin(), ch.end());
    }
    return key;
}

struct Library {
    std::string file;
    uint64_t textBytes = 0;
    int documents = 0;
};

const Library& library() {
    static const Library lib = [] {
        Library l;
        const size_t wanted = textBytesWanted();
        const std::string folder = std::string(VYNE_BIN_DIR) + "/bench-data";
        fs::create_directories(folder);
        l.file = folder + "/prose_" + std::to_string(wanted >> 20) + "mb.mdb";
        const std::string facts = l.file + ".facts";
        if (fs::exists(l.file) && fs::exists(facts)) {
            std::ifstream(facts) >> l.textBytes >> l.documents;
            return l;
        }
        fs::remove(l.file);
        {
            bench_store::LibraryWriter w(l.file);
            ProseMaker prose;
            const Bytes key = plantedKey(3);
            int32_t id = 1, cls = 0;
            while (l.textBytes < wanted) {
                if (l.documents % kDocsPerClass == 0) {
                    cls = ++id;
                    w.addClass(cls, 1, "volume " + std::to_string(cls));
                }
                Bytes text = prose.make(kMeanDocBytes / 2 + prose.random.below(kMeanDocBytes));
                if (l.documents % 100 == 37) {
                    size_t at = 0;
                    const size_t target = prose.random.below(static_cast<uint32_t>(text.size() - 16));
                    while (at < target) at += text[at] >= 0x81 ? 2 : 1;
                    if (at + key.size() <= text.size()) std::copy(key.begin(), key.end(), text.begin() + long(at));
                }
                l.textBytes += text.size();
                w.addDoc(++id, cls, "chapter " + std::to_string(l.documents++), std::move(text));
            }
        }
        std::ofstream(facts) << l.textBytes << ' ' << l.documents;
        return l;
    }();
    return lib;
}

// The current index, brought up to date when a benchmark changed the library.
std::shared_ptr<cindex::ContentIndex> currentIndex() {
    static std::shared_ptr<cindex::ContentIndex> index;
    if (!index || !index->current()) {
        index = cindex::ensureIndex(library().file, "tree", "nr").index;
        if (!index) throw std::runtime_error("no current index");
    }
    return index;
}

store::ctreebook& openBook(bool withIndex) {
    static store::ctreebook scanned, indexed;
    store::ctreebook& b = withIndex ? indexed : scanned;
    if (!b.openOK()) {
        b.setReadOnlyOpen(true);
        b.openDB(library().file);
    }
    if (withIndex) cindex::attach(b, currentIndex());
    return b;
}

int32_t search(bool withIndex, const Bytes& key) {
    store::MemoryList list;
    int32_t root = 1;
    return openBook(withIndex).searchKeyToLVWNR(util::ansiToUtf8(key), list, root, "txt");
}

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident size in MB of `vlib index` building the library's index from nothing, in a
// process of its own with a fresh cache folder in the scratch folder.
double buildPeakMb() {
    const std::string cache = bench::scratchDir() + "/memory-cache";
    fs::remove_all(cache);
    const std::string vlib = std::string(VYNE_BIN_DIR) + "/src/vlib";
    const pid_t child = fork();
    if (child == 0) {
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execl(vlib.c_str(), "vlib", "index", library().file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("vlib index failed");
    return double(usage.ru_maxrss) / 1024.0;
}

void ensureIndexed() {
    static bool done = [] {
        bench::figure("index_build_memory_mb", buildPeakMb(), 256);
        const auto e = cindex::ensureIndex(library().file, "tree", "nr");
        if (!e.index) throw std::runtime_error("index not built");
        bench::figure("index_size", double(e.index->fileSize()), double(library().textBytes));
        std::fprintf(stderr, "library: %d documents, %llu text bytes; index %llu bytes\n", library().documents,
                     static_cast<unsigned long long>(library().textBytes),
                     static_cast<unsigned long long>(e.index->fileSize()));
        for (size_t chars : {3, 2, 1}) {
            const Bytes key = plantedKey(chars);
            const int32_t a = search(true, key), b = search(false, key);
            std::fprintf(stderr, "key of %zu characters: %d documents\n", chars, b);
            if (a != b) throw std::runtime_error("indexed and scanned searches disagree");
        }
        return true;
    }();
    (void)done;
}

// A store that writes the library, its searches answered through an index that follows it.
struct WritingStore {
    store::ctreebook book;
    std::unique_ptr<cindex::IndexFollower> follower;
};
WritingStore& writingStore() {
    static WritingStore w;
    if (!w.book.openOK()) {
        if (!w.book.openDB(library().file)) throw std::runtime_error("library not writable");
        w.follower = std::make_unique<cindex::IndexFollower>(w.book);
    }
    return w;
}

int32_t searchWhileWriting(const Bytes& key) {
    store::MemoryList list;
    int32_t root = 1;
    return writingStore().book.searchKeyToLVWNR(util::ansiToUtf8(key), list, root, "txt");
}

// 100 read marks and 100 views (a view stores the document's size) of documents spread over
// the library, by the writing store.
void marksAndViews() {
    store::ctreebook& book = writingStore().book;
    static bool mark = true;
    mark = !mark;
    const int32_t last = library().documents + library().documents / kDocsPerClass + 1;
    for (int i = 0; i < 100; ++i) {
        const int32_t id = 2 + static_cast<int32_t>((int64_t{i} * 7919) % (last - 1));
        book.changeReaded(id, mark);
        Bytes content;
        const int32_t n = book.getNR(id, content);
        if (n > 0) book.changeSize(id, n);
    }
}

// Takes out the documents added by index_update, in this run or an earlier one, so that the
// library holds the generated documents alone.
void removeAddedDocuments() {
    store::ctreebook& book = writingStore().book;
    for (int32_t id; (id = book.findNrBT(1, "added", "txt")) != 0;)
        if (!book.deleteRec(id)) throw std::runtime_error("added document not removed");
}

// One 100 KB document added to the library by the writing store (the one added before taken
// out first); the changes since the current index as the store tells them.
cindex::KnownChanges addOneDocument() {
    WritingStore& w = writingStore();
    removeAddedDocuments();
    w.follower->setIndex(currentIndex());
    store::ctreebook& book = w.book;
    static ProseMaker prose;
    if (book.insertRec(1, "added", "txt", prose.make(100 * 1024)) == 0) throw std::runtime_error("document not added");
    std::optional<cindex::KnownChanges> known = w.follower->knownChanges();
    if (!known) throw std::runtime_error("changes not known");
    return *known;
}

// The FTS5 peer: the same decoded text as UTF-8 in an FTS5 table with the trigram tokenizer.
struct Fts5 {
    std::string file;
    sqlite3* db = nullptr;
};

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("fts5: " + message);
    }
}

void buildFts5(const std::string& file) {
    fs::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("fts5: cannot open");
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize='trigram'); BEGIN;");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO docs(rowid, body) VALUES (?, ?)", -1, &insert, nullptr);
    store::ctreebook book;
    book.setReadOnlyOpen(true);
    book.openDB(library().file);
    engine::Recordset& rs = *book.nrRS();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Bytes content;
        const int32_t n = book.getCurrNR(content);
        if (n <= 0) continue;
        content.resize(static_cast<size_t>(n));
        const std::string text = util::ansiToUtf8(content);
        sqlite3_bind_int64(insert, 1, store::longOrZero(rs.field("id")));
        sqlite3_bind_text(insert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT;");
    sqlite3_close(db);
}

// The documents the FTS5 table holds; -1 when it cannot be read.
int64_t fts5Rows(sqlite3* db) {
    sqlite3_stmt* q = nullptr;
    int64_t rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM docs_content", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        rows = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    return rows;
}

// The FTS5 table of the generated documents, built again when it is missing or holds others
// (an earlier run's added document).
Fts5& fts5() {
    static Fts5 f = [] {
        Fts5 made{library().file + ".fts5", nullptr};
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!fs::exists(made.file + ".done")) {
                buildFts5(made.file);
                std::ofstream(made.file + ".done") << "built";
            }
            if (sqlite3_open_v2(made.file.c_str(), &made.db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                fts5Rows(made.db) == library().documents)
                return made;
            sqlite3_close(made.db);
            fs::remove(made.file + ".done");
        }
        throw std::runtime_error("fts5: the table does not hold the library's documents");
    }();
    return f;
}

// The ids of the documents FTS5 finds for key: MATCH for keys of three characters or more;
// below, a scan of its text by instr() (its LIKE finds nothing for such keys on the trigram
// table).
std::vector<int64_t> searchFts5(const Bytes& key) {
    const std::string text = util::ansiToUtf8(key);
    const bool trigram = key.size() >= 6;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(fts5().db,
                           trigram ? "SELECT rowid FROM docs WHERE docs MATCH ?" : "SELECT rowid FROM docs WHERE instr(body, ?) > 0",
                           -1, &q, nullptr) != SQLITE_OK)
        throw std::runtime_error("fts5: query not prepared");
    const std::string pattern = trigram ? "\"" + text + "\"" : text;
    sqlite3_bind_text(q, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<int64_t> ids;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(q, 0));
    sqlite3_finalize(q);
    if (rc != SQLITE_DONE) throw std::runtime_error("fts5: query failed");
    return ids;
}

// The ids of the documents that hold key, by the store's rule, with the index or by scan.
std::vector<int32_t> contentMatches(bool withIndex, const Bytes& key) { return openBook(withIndex).contentMatches(key); }

// Both sides find the same documents, and the scan finds them too.
void checkFts5AgreesWithUs() {
    for (size_t chars : {3, 2, 1}) {
        const Bytes key = plantedKey(chars);
        const size_t ours = contentMatches(true, key).size(), peer = searchFts5(key).size();
        std::fprintf(stderr, "key of %zu characters: fts5 %zu documents, ours %zu\n", chars, peer, ours);
        if (ours != peer || ours != contentMatches(false, key).size())
            throw std::runtime_error("fts5, the index and the scan disagree");
    }
}

double buildSeconds() {
    const std::string file = bench::scratchDir() + "/build.vcix";
    return seconds([&] {
        if (cindex::buildIndex(library().file, "tree", "nr", file) != cindex::BuildResult::Built)
            throw std::runtime_error("build failed");
    });
}

}  // namespace

void registerBenchmarks() {
    // The indexes of this run go to the scratch folder, never to the user's cache.
    setenv("XDG_CACHE_HOME", (bench::scratchDir() + "/cache").c_str(), 1);
    for (size_t chars : {3, 2, 1}) {
        const std::string name = chars == 3 ? "indexed_search" : "indexed_search_" + std::to_string(chars) + "char";
        bench::sampled(
            name, [chars] { return seconds([chars] { search(true, plantedKey(chars)); }); },
            [chars] { return seconds([chars] { search(false, plantedKey(chars)); }); }, ensureIndexed, 5);
    }
    bench::sampled(
        "index_build", buildSeconds,
        [] { return seconds([] { search(false, plantedKey(3)); }); }, ensureIndexed, 5);

    bench::sampled(
        "index_update",
        [] {
            const cindex::KnownChanges known = addOneDocument();
            cindex::BuildOptions options;
            options.known = &known;
            return seconds([&] {
                if (cindex::updateIndex(library().file, "tree", "nr", cindex::indexFileFor(library().file, "nr"),
                                        options) != cindex::BuildResult::Built)
                    throw std::runtime_error("update failed");
            });
        },
        buildSeconds, ensureIndexed, 3);
    bench::sampled(
        "index_after_marks",
        [] {
            marksAndViews();
            return seconds([] { searchWhileWriting(plantedKey(3)); });
        },
        [] {
            writingStore().follower->setIndex(currentIndex());
            return seconds([] { searchWhileWriting(plantedKey(3)); });
        },
        ensureIndexed, 5);
    bench::sampled(
        "index_open",
        [] { return seconds([] { benchmark::DoNotOptimize(cindex::openCurrentIndex(library().file, "nr")); }); },
        [] {
            return seconds([] {
                store::ctreebook book;
                book.setReadOnlyOpen(true);
                benchmark::DoNotOptimize(book.openDB(library().file));
            });
        },
        [] {
            ensureIndexed();
            currentIndex();
        },
        5);

    for (size_t chars : {3, 2, 1}) {
        const std::string name =
            chars == 3 ? "indexed_search_vs_fts5" : "indexed_search_vs_fts5_" + std::to_string(chars) + "char";
        bench::sampled(
            name, [chars] { return seconds([chars] { benchmark::DoNotOptimize(contentMatches(true, plantedKey(chars))); }); },
            [chars] { return seconds([chars] { benchmark::DoNotOptimize(searchFts5(plantedKey(chars))); }); },
            [] {
                ensureIndexed();
                static const bool reported = [] {
                    removeAddedDocuments();
                    checkFts5AgreesWithUs();
                    bench::figure("index_size_vs_fts5", double(currentIndex()->fileSize()),
                                  double(fs::file_size(fts5().file)));
                    return true;
                }();
                (void)reported;
            },
            5);
    }
    bench::sampled(
        "index_build_vs_fts5", buildSeconds,
        [] {
            const std::string file = bench::scratchDir() + "/build.fts5";
            return seconds([&] { buildFts5(file); });
        },
        ensureIndexed, 1);
}
