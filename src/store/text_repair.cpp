// Character-set and HTML conversions of stored documents, rewritten in place.
#include "store/ctreebook.h"
#include "util/codepage.h"
#include "util/text_charset.h"

namespace store {

// Writes back only when the read returned content, convert reported a change and the result is not
// empty. convert edits bytes in place.
bool ctreebook::rewriteContent(int32_t id, const std::function<bool(Bytes&)>& convert) {
    Bytes bytes;
    if (getNR(id, bytes) <= 0 || !convert(bytes) || bytes.empty()) return false;
    return putNR(id, bytes);
}

bool ctreebook::HtmToTxt(int32_t id) {
    const std::string text = getHtmNR(id);
    if (text.empty()) return false;
    Bytes bytes = util::utf8ToAnsi(text);
    // The format becomes "txt" only after the new content has been stored.
    return !bytes.empty() && putNR(id, bytes) && changeGS(id, "txt");
}

bool ctreebook::uncode2ansi(int32_t id) {
    return rewriteContent(id, [](Bytes& bytes) {
        // Content already detected as ANSI is left alone and reported as not rewritten.
        if (util::detectTextCharset(bytes) == util::TextCharset::Ansi) return false;
        util::convertTextToAnsi(bytes);
        return true;
    });
}

bool ctreebook::uncode2ansi2(int32_t id) {
    // A converter count of zero or less means nothing is written.
    return rewriteContent(id, [](Bytes& bytes) { return clsFilePath::unicode2ANSI(bytes) > 0; });
}

bool ctreebook::utf82ansi2(int32_t id) {
    return rewriteContent(id, [](Bytes& bytes) { return clsFilePath::UTF82ANSI(bytes) > 0; });
}

}  // namespace store
