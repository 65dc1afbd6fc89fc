// Replays kept fuzz inputs through a harness in this process: each file named, or found below
// a folder named, is given to LLVMFuzzerTestOneInput once. A fault the input once caused shows
// as a crash or a sanitizer report of this program, never as an error value of a child. A path
// that names nothing, or a file that cannot be read whole, fails the run: it was not replayed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The files below path (or path itself); false when path names neither a folder nor a file.
bool inputsOf(const std::filesystem::path& path, std::vector<std::filesystem::path>& files) {
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (!entry.is_directory()) files.push_back(entry.path());
    } else if (std::filesystem::exists(path)) {
        files.push_back(path);
    } else {
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

// False for anything but a regular file read to its end (a pipe is never opened: it could block).
bool readWhole(const std::filesystem::path& file, std::vector<uint8_t>& bytes) {
    if (!std::filesystem::is_regular_file(file)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    size_t replayed = 0, unread = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (!inputsOf(argv[i], files)) {
            std::fprintf(stderr, "%s: no such file or folder\n", argv[i]);
            ++unread;
        }
        for (const auto& file : files) {
            std::vector<uint8_t> bytes;
            if (!readWhole(file, bytes)) {
                std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
                ++unread;
                continue;
            }
            std::fprintf(stderr, "replaying %s\n", file.c_str());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%zu fuzz inputs passed, %zu could not be read\n", replayed, unread);
    // No input at all means a folder moved or emptied: a hole, not a pass.
    return replayed > 0 && unread == 0 ? 0 : 1;
}
