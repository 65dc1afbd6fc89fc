// Library and class passwords: storing, checking, the two prompt procedures.
#include <gtest/gtest.h>

#include "recorders.h"
#include "support/write_lock.h"
#include "util/file_path.h"

namespace {

using store::ctreebook;
using store_test::TestLibrary;

// The fixture makes a class "Private" under the root. Both prompt seams log every prompt text they
// are shown and return answer or newPassword, so tests can see whether, how often and with which
// text the user was asked.
class Passwords : public ::testing::Test {
protected:
    void SetUp() override {
        // insertPathBT returns the new class's id, which the tests use as cls.
        cls = b.insertPathBT("Private", 1);
        b.passwordPrompts.askPassword = [this](const std::string& prompt) {
            prompts.push_back(prompt);
            return answer;
        };
        b.passwordPrompts.changePassword = [this](const std::string& old, const std::string& prompt) {
            prompts.push_back(prompt);
            oldAsked = old;
            return newPassword;
        };
    }
    TestLibrary lib;
    ctreebook& b = lib.book;
    int32_t cls = 0;
    // oldAsked starts with a marker text, so a test can tell a change prompt that was never shown
    // from one shown with an empty old password.
    std::string answer, newPassword, oldAsked = "(not asked)";
    std::vector<std::string> prompts;
};

// getPasswd answers "ok" both for a class without a password and for id 0. askPassword then
// succeeds without calling the prompt seam.
TEST_F(Passwords, AClassWithoutPasswordOpensWithoutAPrompt) {
    EXPECT_EQ(b.getPasswd(cls), "ok");
    EXPECT_EQ(b.getPasswd(0), "ok");
    EXPECT_TRUE(store::askPassword(b, cls, ""));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(Passwords, TheEnteredPasswordMustMatchExactly) {
    // Besides storing the text, putPasswd sets bit 0x1000 in the class's attribute.
    ASSERT_TRUE(b.putPasswd("Secret 密码", cls));
    EXPECT_EQ(b.attrByid(cls) & 0x1000, 0x1000);
    EXPECT_EQ(b.getPasswd(cls), "Secret 密码");
    struct Case {
        std::string entered;
        bool opens;
    } cases[] = {{"secret 密码", false}, {"", false}, {"Secret", false}, {"  Secret 密码  ", true}};
    for (const Case& c : cases) {
        answer = c.entered;
        EXPECT_EQ(store::askPassword(b, cls, "Open Private"), c.opens) << c.entered;
    }
    // Every attempt, failed or not, shows the prompt text the caller passed.
    EXPECT_EQ(prompts, std::vector<std::string>(4, "Open Private"));
    // Given once, the class stays open until another library is opened.
    EXPECT_EQ(b.getPasswd(cls), "ok");
    EXPECT_TRUE(store::askPassword(b, cls, ""));
    EXPECT_EQ(prompts.size(), 4u);
    ASSERT_TRUE(b.openDB(lib.file));
    // Opening the library again forgets given passwords, so getPasswd returns the stored text once
    // more.
    EXPECT_EQ(b.getPasswd(cls), "Secret 密码");
    b.closeDB();
    EXPECT_EQ(b.getPasswd(cls), "ok");  // closed: nothing to protect
}

// Id 0 stands for the library itself. With an empty prompt text, askPassword builds one naming the
// file. Once it is given, the root id 1 also answers "ok".
TEST_F(Passwords, TheLibraryPromptNamesTheFile) {
    ASSERT_TRUE(b.putPasswd("pw", 0));
    answer = "pw";
    EXPECT_TRUE(store::askPassword(b, 0, ""));
    EXPECT_EQ(prompts, std::vector<std::string>{"Please input password for book lib lib.mdb"});
    EXPECT_EQ(b.getPasswd(1), "ok");
    // Once given, changing it asks no old password.
    newPassword = "new";
    EXPECT_TRUE(store::changePassword(b, 1, ""));
    EXPECT_EQ(oldAsked, "");
    EXPECT_EQ(prompts.back(), "Change password for book Lib or book class.");
    EXPECT_EQ(b.getPasswd(1), "ok");  // changing does not lock an open class
    ASSERT_TRUE(b.openDB(lib.file));
    EXPECT_EQ(b.getPasswd(1), "new");
}

// When the change seam returns "cancel", changePassword fails, but the stored password has already
// been offered to the seam as the old one. An empty new password removes the text and clears bit
// 0x1000.
TEST_F(Passwords, AnEmptyNewPasswordRemovesTheFlag) {
    ASSERT_TRUE(b.putPasswd("pw", cls));
    newPassword = "cancel";
    EXPECT_FALSE(store::changePassword(b, cls, "t"));
    EXPECT_EQ(oldAsked, "pw");
    newPassword = "";
    EXPECT_TRUE(store::changePassword(b, cls, "t"));
    EXPECT_EQ(b.attrByid(cls) & 0x1000, 0);
    EXPECT_EQ(b.getPasswd(cls), "ok");
    prompts.clear();
    EXPECT_TRUE(store::askPassword(b, cls, "t"));
    EXPECT_TRUE(prompts.empty());
    // Passwords are for classes; spaces around one are dropped as the prompt drops them.
    EXPECT_FALSE(b.putPasswd("pw", b.insertNRBT(cls, "doc", "x")));
    ASSERT_TRUE(b.putPasswd("  pw  ", cls));
    ASSERT_TRUE(b.openDB(lib.file));
    EXPECT_EQ(b.getPasswd(cls), "pw");
}

TEST_F(Passwords, AFlagWithoutStoredPasswordNeverOpens) {
    // Setting bit 0x1000 by hand, with no stored text, makes getPasswd give "". No entry, the
    // empty one included, then opens the class until unpasswordedAllPath clears the flags.
    ASSERT_TRUE(b.changeAttr(cls, 0x1000));
    EXPECT_EQ(b.getPasswd(cls), "");
    for (const std::string entered : {"", "x"}) {
        answer = entered;
        EXPECT_FALSE(store::askPassword(b, cls, "t"));
    }
    EXPECT_TRUE(b.unpasswordedAllPath());
    EXPECT_TRUE(store::askPassword(b, cls, "t"));
}

TEST_F(Passwords, TheStoredValueIsTheScrambledTextInUtf16) {
    ASSERT_TRUE(b.putPasswd("ab", cls));
    const store_test::Bytes stored = lib.stored(cls);
    // Every odd byte is zero, so the value is ASCII held as two-byte little-endian units. Joining
    // the low bytes gives the digit string that clsFilePath::Decode turns back into "ab".
    ASSERT_EQ(stored.size(), 2u * 16u);  // two bytes, eight digits each, two bytes a digit
    std::string digits;
    for (size_t i = 0; i < stored.size(); i += 2) {
        EXPECT_EQ(stored[i + 1], 0);
        digits += static_cast<char>(stored[i]);
    }
    EXPECT_EQ(clsFilePath::Decode(digits), "ab");
    EXPECT_EQ(b.sizeByidNR(cls), 0);  // no content: nothing for a reader to show
}

}  // namespace

namespace {

// Each password must survive storing, reopening and typing again. Each round ends by storing "ok"
// before the next password.
TEST_F(Passwords, AnyCharacterCanBeTypedAgain) {
    // Characters code page 936 lacks: once stored as "?", such a password could never be typed.
    for (const std::string password : {"Jörg密码", "Ελλάδα €5", "emoji 😀 ok", "𠀀 rare"}) {
        SCOPED_TRACE(password);
        ASSERT_TRUE(b.putPasswd(password, cls));
        b.openDB(lib.file);  // forgets given passwords
        EXPECT_EQ(b.getPasswd(cls), password);
        answer = password;
        EXPECT_TRUE(store::askPassword(b, cls, ""));
        ASSERT_TRUE(b.putPasswd("ok", cls));
    }
}

// While another holder keeps the write lock, askPassword fails without prompting and records a
// Busy failure. changeReaded and getSubID also report Busy instead of behaving as if the class
// were empty. clearFailure between calls lets each check see only its own failure. Once the lock
// is released, one prompt opens the class.
TEST_F(Passwords, AClassThatCannotBeReadDoesNotOpen) {
    const int32_t doc = b.insertNRBT(cls, "diary", "dear diary");
    ASSERT_TRUE(b.putPasswd("vyne", cls));
    b.openDB(lib.file);
    answer = "vyne";
    {
        testing_support::WriteLock other(lib.file);
        EXPECT_FALSE(store::askPassword(b, cls, ""));
        EXPECT_TRUE(prompts.empty());  // nothing asked: the class could not be checked
        EXPECT_EQ(b.lastFailure().kind, ctreebook::FailureKind::Busy);
        EXPECT_EQ(b.lastFailure().text, "the library is busy: another program is changing it");
        b.clearFailure();
        EXPECT_FALSE(b.changeReaded(doc, true));
        EXPECT_EQ(b.lastFailure().kind, ctreebook::FailureKind::Busy);
        b.clearFailure();
        std::vector<int32_t> ids;
        b.getSubID(cls, ids);
        EXPECT_EQ(b.lastFailure().kind, ctreebook::FailureKind::Busy);  // not an empty class
    }
    EXPECT_TRUE(store::askPassword(b, cls, ""));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(b.changeReaded(doc, true));
}

}  // namespace
