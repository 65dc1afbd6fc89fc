// Finding the chapters of a 50 MB novel against one memchr pass counting the line ends of the
// same bytes (the text as the reader holds it, UTF-16).
#include "support/bench.h"
#include "support/novel.h"

#include "util/chapters.h"
#include "util/codepage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

std::u16string novel;

size_t countLineEnds(const std::u16string& text) {
    const auto* p = reinterpret_cast<const char*>(text.data());
    const auto* end = p + text.size() * sizeof(char16_t);
    size_t count = 0;
    while (const void* hit = std::memchr(p, '\n', size_t(end - p))) {
        ++count;
        p = static_cast<const char*>(hit) + 1;
    }
    return count;
}

}  // namespace

void registerBenchmarks() {
    bench::pair(
        "chapter_scan", [] { benchmark::DoNotOptimize(util::findChapters(novel)); },
        [] { benchmark::DoNotOptimize(countLineEnds(novel)); },
        [] { novel = util::utf8ToUtf16(bench::generatedNovel(size_t{50} << 20)); });
}
