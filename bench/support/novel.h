// A generated novel for the text benchmarks: Chinese prose in paragraphs indented with
// ideographic spaces, a chapter heading (第N章 and a title) every few thousand characters, and
// lines that start like headings but are prose (第一封信…). The same size and seed give the
// same text.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// UTF-8 text of about `bytes` bytes, lines ending in CR LF.
std::string generatedNovel(size_t bytes);

}  // namespace bench
