// Library identities and the cache folder of content indexes.
#include "content_index/identity.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cindex {

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves the parts of the path that exist, so two spellings of one file give
// one path and one index name. On error the absolute path is only lexically normalised.
std::string absolutePath(const std::string& file) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (ec) p = fs::absolute(file, ec).lexically_normal();
    return p.string();
}

std::optional<int64_t> mtimeOf(const std::string& file) {
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    // Nanoseconds since the file clock's epoch; nothing when the time cannot be read.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch()).count();
}

// Returns 0 when the file has fewer than 28 bytes or does not start with the SQLite magic.
// Otherwise it returns the big-endian counter at bytes 24..27.
uint32_t sqliteChangeCounter(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[28] = {};
    if (!in.read(head, sizeof head)) return 0;
    static const char kSqliteMagic[] = "SQLite format 3";
    if (std::string(head, 15) != std::string(kSqliteMagic, 15)) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(head + 24);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// 64-bit FNV-1a over the bytes of text.
uint64_t fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace

std::optional<LibraryIdentity> identityOf(const std::string& libraryFile,
                                          const std::string& contentTable) {
    LibraryIdentity id;
    id.path = absolutePath(libraryFile);
    id.contentTable = contentTable;
    std::error_code ec;
    if (!fs::is_regular_file(id.path, ec)) return std::nullopt;
    id.size = fs::file_size(id.path, ec);
    if (ec) return std::nullopt;
    const std::optional<int64_t> written = mtimeOf(id.path);
    if (!written) return std::nullopt;
    id.mtimeNs = *written;
    id.changeCounter = sqliteChangeCounter(id.path);
    const std::string wal = id.path + "-wal";
    // With no "-wal" file, walSize and walMtimeNs stay 0. With one present, failing to read its
    // size or time gives no identity at all.
    if (fs::exists(wal, ec)) {
        id.walSize = fs::file_size(wal, ec);
        const std::optional<int64_t> walWritten = mtimeOf(wal);
        if (ec || !walWritten) return std::nullopt;
        id.walMtimeNs = *walWritten;
    }
    return id;
}

std::string cacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // XDG_CACHE_HOME is used only when it starts with '/'. Otherwise HOME is used, and "/tmp" when
    // HOME is unset or empty.
    if (xdg && *xdg == '/') return std::string(xdg) + "/vyne-browser";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/vyne-browser";
}

std::string indexFileFor(const std::string& libraryFile, const std::string& contentTable) {
    char name[40];
    // The name is 16 hex digits of the hash of the absolute path and the table joined by a
    // newline, so each library and table pair gets its own file.
    std::snprintf(name, sizeof name, "%016llx.vcix",
                  static_cast<unsigned long long>(fnv1a(absolutePath(libraryFile) + '\n' + contentTable)));
    return cacheFolder() + "/" + name;
}

std::string updateFileFor(const std::string& indexFile) {
    const std::string tail = ".vcix";
    // For example, "/c/abc.vcix" gives "/c/abc.update.vcix", and "x" gives "x.update.vcix".
    const bool named = indexFile.size() >= tail.size() && indexFile.ends_with(tail);
    return (named ? indexFile.substr(0, indexFile.size() - tail.size()) : indexFile) + ".update.vcix";
}

}  // namespace cindex
