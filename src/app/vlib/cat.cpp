// vlib cat: the decoded content of a document, bytes unchanged.
#include <cstdio>

#include "app/vlib/book_access.h"
#include "app/vlib/command.h"

namespace vlib {
namespace {

// Opens the library, reads the document and writes its raw bytes with no newline added.
int run(const std::vector<std::string>& raw) {
    store::ctreebook book;
    int32_t id = 0;
    if (int rc = openFileAndId(raw, "cat needs FILE and ID", book, id); rc != Ok) return rc;
    engine::Bytes content;
    if (int rc = readDocument(book, id, content); rc != Ok) return rc;
    // A short write or a failed flush, for example on a closed pipe, ends with Failed.
    if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() || std::fflush(stdout) != 0)
        return fail(Failed, "could not write the content");
    return Ok;
}

const Command command("cat", "cat FILE ID",
                      "Writes the content of document ID to standard output exactly as it was stored\n"
                      "(text documents are in code page 936).",
                      run);

}  // namespace
}  // namespace vlib
