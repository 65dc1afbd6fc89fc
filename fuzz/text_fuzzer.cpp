// libFuzzer harness over reading an imported text: any bytes are told a character set, decoded,
// turned into the library's form, and searched for chapters.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/chapters.h"
#include "util/codepage.h"
#include "util/text_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    const std::u16string text = util::utf8ToUtf16(util::decodeText(bytes));
    util::findChapters(text);
    util::convertTextToAnsi(bytes);
    return 0;
}
