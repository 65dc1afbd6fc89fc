// Converting a library into the native format, losslessly: every table with its fields, sizes
// and indexes, every table property, every row with the stored bytes unchanged. A Jet library
// (read-only here) becomes one that can be changed; the same ids, titles and contents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace store {

struct ConvertCounts {
    long tables = 0, rows = 0, properties = 0;
};

// Writes the copy of inPath beside outPath under a temporary name in one transaction and puts
// it in place (replacing outPath) only when complete, so a failed conversion leaves nothing
// behind and never loses an old outPath early. progress gets the rows copied of all rows.
// "" on success, else what went wrong in plain words.
std::string convertToNative(const std::string& inPath, const std::string& outPath,
                            const std::function<void(uint64_t done, uint64_t total)>& progress,
                            ConvertCounts* counts = nullptr);

}  // namespace store
