// What the library commands of vlib share: opening a library for looking at and reading an
// id argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/ctreebook.h"

namespace vlib {

// Opens a book library for reading only (nothing is written, not even the root of an empty
// one) or for changes. Ok, or the exit code after the
// reason was printed: "is not a book library" for a file that is none (or is damaged), plain
// words for a library that is busy, cannot be written or read.
int openLibraryAs(store::ctreebook& book, const std::string& file, bool readOnly);

// Reads a record id (1 ... 2147483647); false after printing a usage message.
bool parseId(const std::string& text, int32_t& id);

// Reads the arguments FILE ID (no options) and opens FILE read-only as by openLibraryAs. Returns Ok, or
// the exit code to end with after the reason was printed; usage is the usage message.
int openFileAndId(const std::vector<std::string>& raw, const std::string& usage, store::ctreebook& book,
                  int32_t& id);

// Whether the record exists in the main table.
bool recordExists(store::ctreebook& book, int32_t id);

// Reads the decoded content of document id into content (empty for an empty document). Ok, or
// the exit code after the reason was printed: no such record, a class, damaged content.
int readDocument(store::ctreebook& book, int32_t id, store::Bytes& content);

}  // namespace vlib
