/*
 * Looks up explanations in a read-only dictionary database with four tables: ci, idioms, hz and
 * english. openDictionary picks the file, and openDictionaryFile opens either all four tables on
 * their "primaryKey" index or none of them. explain routes a key by its content: printable ASCII
 * goes to the English table, one character to hz, four characters to idioms and then ci, and any
 * other length to ci and then idioms. Each lookup first positions its table with seek and then
 * reads fields of that current record, so seek must come first. Any exception during a lookup
 * becomes an empty result, which explain treats as not found.
 */
#include "aids/explain_module.h"

#include "aids/explain_text.h"
#include "store/engine/database.h"
#include "util/file_path.h"
#include "util/path_text.h"
#include "util/text.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace aids {
namespace {

// A field's text, or nothing for Null; a value longer than kMaxValueBytes is cut to them (at
// a character boundary), so that an oversized value costs no more than a long one.
std::optional<std::string> fieldText(const engine::Recordset& table, const char* name) {
    engine::Value value = table.field(name);
    if (value.isNull()) return std::nullopt;
    std::string text = std::move(value).toText();
    if (text.size() > kMaxValueBytes) {
        size_t cut = kMaxValueBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    return text;
}

// A Null field becomes empty text, so callers always get a string to append.
std::string cleanedOrEmpty(const engine::Recordset& table, const char* name) {
    return cleanField(fieldText(table, name).value_or(""));
}

// True for empty text. Tabs, line ends and every byte of a multibyte UTF-8 character fail the
// test, whether char is signed or not.
bool isPrintableAscii(const std::string& text) {
    return std::ranges::all_of(text, [](char c) { return c >= 32 && c <= 126; });
}

// Runs a look-up; any failure on the way counts as not found.
template <class Lookup>
std::string quietly(Lookup lookup) {
    // Only std::exception is caught. The empty string returned is what every lookup treats as not
    // found.
    try {
        return lookup();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

ExplainModule::ExplainModule() = default;
ExplainModule::~ExplainModule() { closeDictionary(); }

std::string ExplainModule::dictionaryPath(const std::string& explainFolder) {
    // An empty folder argument means the program's "data" folder.
    const std::string folder = explainFolder.empty() ? util::appPath() + "data" : explainFolder;
    std::string inFolder = util::joinPath(folder, kDictionaryFileName);
    // Falls back to the program folder even when the file is missing there too, so
    // openDictionaryFile checks again.
    if (clsFilePath().fileExist(inFolder)) return inFolder;
    return util::joinPath(util::appPath(), kDictionaryFileName);
}

bool ExplainModule::openDictionary(const std::string& explainFolder) {
    return openDictionaryFile(dictionaryPath(explainFolder));
}

bool ExplainModule::openDictionaryFile(const std::string& path) {
    // Closing first means a failed open leaves the module closed, not holding the previous
    // dictionary.
    closeDictionary();
    if (!clsFilePath().fileExist(path)) return false;
    try {
        db_ = engine::openDatabase(path, {.readOnly = true});
        // Every table uses the "primaryKey" index, so seek("=") finds a record by its key.
        const auto openIndexed = [this](const char* name) {
            std::unique_ptr<engine::Recordset> table = db_->openTable(name);
            table->setIndex("primaryKey");
            return table;
        };
        ci_ = openIndexed("ci");
        idioms_ = openIndexed("成语");
        hz_ = openIndexed("hz");
        english_ = openIndexed("english");
        return true;
    } catch (const std::exception&) {
        // If a later table fails to open, the tables already opened are closed and reset here too.
        closeDictionary();
        return false;
    }
}

void ExplainModule::closeDictionary() {
    // Tables close before the database. Each pointer is reset even when its close throws.
    for (auto* table : {&english_, &idioms_, &ci_, &hz_}) {
        if (*table) quietly([&] { (*table)->close(); return std::string(); });
        table->reset();
    }
    if (db_) quietly([&] { db_->close(); return std::string(); });
    db_.reset();
}

bool ExplainModule::seek(engine::Recordset* table, const std::string& key) {
    // An unopened table or an empty key fails without touching the table.
    if (!table || key.empty()) return false;
    try {
        table->seek("=", engine::Value(key));
        return !table->noMatch();
    } catch (const std::exception&) {
        return false;
    }
}

std::string ExplainModule::explain(const std::string& key, int mode) {
    // The length is checked before trimming. A closed dictionary or an overlong key gives empty
    // text, not kNoExplain.
    if (!dictionaryOpen() || key.empty() || static_cast<size_t>(clsFilePath::ddStrlen(key)) > kMaxKeyBytes)
        return {};
    const std::string trimmed = util::trimSpaces(key);
    if (trimmed.empty()) return kNoExplain;  // only spaces: an English key that is never found
    if (isPrintableAscii(trimmed)) {
        std::string found = englishLookup(trimmed);
        return found.empty() ? kNoExplain : found;
    }
    const size_t characters = util::utf8Characters(trimmed).size();
    // In plain mode only the spelling is returned. A character that is not found gives empty text
    // here, not kNoExplain.
    if (characters == 1) return characterLookup(trimmed, mode == kExplainPlain);
    std::string found = characters == 4 ? idiomLookup(trimmed) : wordLookup(trimmed);
    // A four-character key tries idioms, then words; a two-character key tries words, then idioms.
    if (found.empty()) found = characters == 4 ? wordLookup(trimmed) : idiomLookup(trimmed);
    return found.empty() ? kNoExplain : found;
}

std::string ExplainModule::englishLookup(const std::string& key) {
    return quietly([&] {
        std::string word = util::trimSpaces(key);
        // If the exact word is missing, the single retry key from englishRetryKey is tried; with
        // no retry key the result is empty.
        if (!seek(english_.get(), word)) {
            const std::optional<std::string> stem = englishRetryKey(word);
            if (!stem || !seek(english_.get(), *stem)) return std::string();
        }
        return withoutControlCharacters(fieldText(*english_, "内容").value_or(""));
    });
}

std::string ExplainModule::characterLookup(const std::string& key, bool spellOnly) {
    return quietly([&] {
        const std::string trimmed = util::trimSpaces(key);
        if (trimmed.empty()) return std::string();
        // Only the first character of the key is looked up.
        const std::string character(util::utf8Characters(trimmed).front());
        if (!seek(hz_.get(), character)) return std::string();
        std::string result = cleanedOrEmpty(*hz_, "spell");
        if (spellOnly) return result;
        // Null fields are skipped entirely, so the number of colons varies. Spell "a" with only
        // part and Content present gives "a:part:content".
        for (const char* name : {"part", "strokes", "oldname", "Content"})
            if (std::optional<std::string> value = fieldText(*hz_, name)) result.append(":").append(cleanField(*value));
        return result;
    });
}

std::string ExplainModule::wordLookup(const std::string& key) {
    return quietly([&] {
        if (!seek(ci_.get(), util::trimSpaces(key))) return std::string();
        const std::optional<std::string> spell = fieldText(*ci_, "spell");
        const std::optional<std::string> content = fieldText(*ci_, "Content");
        // Both fields are required; if either is Null the word counts as not found and explain
        // tries the idiom table.
        if (!spell || !content) return std::string();
        return cleanField(*spell) + "，" + cleanField(*content);
    });
}

std::string ExplainModule::idiomLookup(const std::string& key) {
    return quietly([&] {
        // Null fields become empty text, so a found record with both fields Null still gives "()",
        // which counts as found.
        if (!seek(idioms_.get(), util::trimSpaces(key))) return std::string();
        // Appended: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string.
        return std::string("(").append(cleanedOrEmpty(*idioms_, "拼音")).append(")").append(cleanedOrEmpty(*idioms_, "解释"));
    });
}

}  // namespace aids
