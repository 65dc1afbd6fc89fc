// Class and library passwords: where they are kept, how they are checked, the two prompts.
#include "store/ctreebook.h"
#include "store/values.h"
#include "util/codepage.h"

namespace store {

namespace {

// Bit in a tree record's attr field that marks a class or the library as password-protected.
constexpr int32_t kPasswordFlag = 0x1000;
// Returned in place of a password when nothing needs to be asked. A new password equal to it
// removes protection.
const std::string kNoPassword = "ok";

// Id 0 stands for the library record, id 1.
int32_t libraryIfZero(int32_t id) { return id == 0 ? 1 : id; }

// Widens each char to two bytes with a zero high byte, so "ab" becomes 'a', 0, 'b', 0. The input
// is taken as ASCII.
engine::Bytes utf16le(const std::string& ascii) {
    engine::Bytes out;
    out.reserve(ascii.size() * 2);
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

}  // namespace

std::string ctreebook::getPasswd(int32_t id) { return passwordToAsk(id).value_or(std::string()); }

// Gives kNoPassword when no library is open, the record is missing, its attr lacks the flag, or
// the id was marked checked since opening. It gives an empty string when the record is flagged but
// has no content record, and the decoded stored password otherwise. It gives nullopt after a noted
// failure.
std::optional<std::string> ctreebook::passwordToAsk(int32_t id) {
    id = libraryIfZero(id);
    if (!open_ || !rs_ || !nrRS_) return kNoPassword;
    try {
        if (!seekID(*rs_, id) || !(longOrZero(rs_->field("attr")) & kPasswordFlag)) return kNoPassword;
        if (passwdChecked_ && passwdChecked_->count(KeyById(id))) return kNoPassword;
        if (!seekID(*nrRS_, id)) return std::string();
        const engine::Bytes stored = nrRS_->getChunk("nr", 0, nrRS_->fieldSize("nr"));
        return clsFilePath::Decode(util::utf16leToUtf8(stored.data(), stored.size()));
    } catch (...) {
        noteFailure();
        return std::nullopt;
    }
}

void ctreebook::setPasswdCheckOK(int32_t id) {
    if (passwdChecked_) passwdChecked_->insert(KeyById(libraryIfZero(id)));
}

// An empty or "ok" password clears the flag. Otherwise, inside inTransaction, it sets the flag and
// appends the encoded text to the content record, creating that record if it is absent.
bool ctreebook::putPasswd(const std::string& password, int32_t id) {
    id = libraryIfZero(id);
    // The password box drops surrounding spaces from what is typed, so a password is kept
    // without them; an empty one could never be typed and removes the password instead.
    const std::string wanted = clsFilePath::trim(password);
    if (!pathByid(id)) return false;
    if (wanted.empty() || wanted == kNoPassword) return changeAttr(id, ~kPasswordFlag);
    return inTransaction([&] {
        if (!changeAttr(id, kPasswordFlag)) return false;
        if (seekID(*nrRS_, id)) {
            nrRS_->edit();
        } else {
            nrRS_->addNew();
            nrRS_->setField("id", engine::Value(id));
        }
        nrRS_->appendChunk("nr", utf16le(clsFilePath::Encode(wanted)));
        nrRS_->update();
        wrote(id);
        return true;
    });
}

// Flagged ids are all collected before any attr is changed, so the scan over rs_ is not mixed with
// the edits.
bool ctreebook::unpasswordedAllPath() {
    return inTransaction([&] {
        std::vector<int32_t> flagged;
        rs_->setIndex("primaryKey");
        for (rs_->moveFirst(); !rs_->eof(); rs_->moveNext())
            if (longOrZero(rs_->field("attr")) & kPasswordFlag) flagged.push_back(longOrZero(rs_->field("id")));
        for (int32_t id : flagged)
            if (!changeAttr(id, ~kPasswordFlag)) return false;
        return true;
    });
}

// Without a prompt callback nothing is entered and the answer is false. An empty entry never
// matches, so a flagged record with no stored password cannot be opened here.
bool askPassword(ctreebook& store, int32_t id, const std::string& title) {
    const std::optional<std::string> toAsk = store.passwordToAsk(id);
    if (!toAsk) return false;  // a class that cannot be checked stays closed
    const std::string& password = *toAsk;
    if (password == kNoPassword) return true;
    const std::string prompt =
        title.empty() ? "Please input password for book lib " + clsFilePath().GetFileName(store.myDBName())
                      : title;
    const std::string entered =
        store.passwordPrompts.askPassword ? clsFilePath::trim(store.passwordPrompts.askPassword(prompt)) : "";
    if (entered.empty() || entered != password) return false;
    store.setPasswdCheckOK(id);
    return true;
}

// A missing callback counts as "cancel". An empty new password becomes kNoPassword, which
// putPasswd treats as removing the password.
bool changePassword(ctreebook& store, int32_t id, const std::string& title) {
    const std::optional<std::string> current = store.passwordToAsk(id);
    if (!current) return false;
    std::string old = *current == kNoPassword ? std::string() : *current;
    const std::string prompt = title.empty() ? "Change password for book Lib or book class." : title;
    std::string entered = store.passwordPrompts.changePassword
                              ? store.passwordPrompts.changePassword(old, prompt)
                              : "cancel";
    if (entered == "cancel") return false;
    if (entered.empty()) entered = kNoPassword;
    return store.putPasswd(entered, id);
}

}  // namespace store
