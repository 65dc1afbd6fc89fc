// Exporting documents to files and classes to folder trees; opening a document on the desktop.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>

#include "store/ctreebook.h"
#include "store/values.h"
#include "util/codepage.h"

namespace store {

namespace fs = std::filesystem;

namespace {

// A title as a file name, and a format as its extension: separators and control characters
// become "_", so that neither can lead out of the folder; names the file system gives a
// meaning ("", ".", "..") get one.
std::string cleanPart(const std::string& text) {
    std::string part = clsFilePath::trim(text);
    for (char& c : part)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return part;
}

std::string fileNameOf(const std::string& title, const std::string& gs) {
    std::string name = cleanPart(title);
    if (name.empty() || name == "." || name == "..") name = "untitled";
    const std::string extension = cleanPart(gs);
    return extension.empty() ? name : name + "." + extension;
}

// A name not yet used in the folder being written: "a.txt", "a (2).txt", ...
std::string uniqueName(std::set<std::string>& used, const std::string& title, const std::string& gs) {
    std::string name = fileNameOf(title, gs);
    for (int n = 2; !used.insert(name).second; ++n)
        name = fileNameOf(title + " (" + std::to_string(n) + ")", gs);
    return name;
}

bool writeBytes(const std::string& file, const Bytes& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    return std::fclose(out.release()) == 0 && written;
}

}  // namespace

bool ctreebook::saveToFile(int32_t id, const std::string& fileName) {
    if (!open_ || !getRecByID(id) || pathByid(id)) return false;
    Bytes bytes;
    const int32_t n = getNR(id, bytes);
    if (n == 0 && sizeByidNR(id) > 0) return false;  // content that does not decode
    const std::string gs = gsByid(id);
    if (gs == "url" || gs == "lnk")
        return files_.createPathLink(fileName, gs, util::ansiToUtf8(bytes));
    return writeBytes(fileName, n > 0 ? bytes : Bytes{});
}

int32_t ctreebook::saveToFileLX(int32_t id, const std::string& folder) {
    if (!open_ || !getRecByID(id)) return 0;
    std::error_code ec;
    if (!pathByid(id)) {
        fs::create_directories(fs::path(folder), ec);
        const fs::path file = fs::path(folder) / fileNameOf(BTByID(id), gsByid(id));
        return saveToFile(id, file.string()) ? 1 : 0;
    }
    // Classes are walked without recursion, parents first; the folder of a class is known
    // from its parent's turn until its own. A class whose folder cannot be made (a path grown
    // too long) leaves its subtree unwritten.
    int32_t count = 0;
    std::unordered_map<int32_t, fs::path> folders{{id, fs::path(folder)}};
    eachClassBelow(id, true, true, [&](int32_t classId, int, const std::vector<ChildRow>& kids) {
        auto at = folders.find(classId);
        if (at == folders.end()) return;
        const fs::path dir = std::move(at->second);
        folders.erase(at);
        std::error_code made;
        fs::create_directories(dir, made);
        if (!fs::is_directory(dir, made)) return;
        std::set<std::string> used;
        for (const ChildRow& child : kids) {
            const std::string title = clsFilePath::trim(child.bt);
            if (child.path) {
                folders.emplace(child.id, dir / uniqueName(used, title, ""));
                continue;
            }
            report("Exporting: " + title + "......");
            if (saveToFile(child.id, (dir / uniqueName(used, title, gsByid(child.id))).string())) ++count;
        }
    });
    return count;
}

bool ctreebook::showShell(int32_t id) {
    Bytes bytes;
    if (getNR(id, bytes) <= 0) return false;
    const std::string file = files_.tmpFileName(gsByid(id));
    return !file.empty() && files_.saveBinFile(file, bytes) == 1 && files_.shellShowFile(file);
}

}  // namespace store
