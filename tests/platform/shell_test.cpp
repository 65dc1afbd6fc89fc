/*
 * Tests platform::openWithOS with the system opener replaced by a recorder, so nothing is ever
 * launched. SetUp installs a lambda that stores each URL in opened and answers with systemAnswers,
 * and TearDown removes it. Each test writes files into a temporary directory through write, calls
 * openWithOS and checks the optional it returns: empty means the file was handed to the opener, a
 * value is a reason that names the file. The last test installs the shell hook so that
 * util::openFile goes through the same checks and the same recorder.
 */
#include "platform/shell.h"
#include "support/temp_dir.h"
#include "util/hooks.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using testing_support::TempDir;

namespace {

// Records what would have been handed to the system instead of launching anything.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second argument is ignored; systemAnswers becomes openWithOS's view of whether the
        // system managed to open the URL.
        platform::setOsOpener([this](const QUrl& url, const QString&) {
            opened.push_back(url);
            return systemAnswers;
        });
    }
    // The lambda captures this, so it must be cleared before the fixture is destroyed.
    void TearDown() override { platform::setOsOpener({}); }

    // Returns the full path as a QString, the form openWithOS takes.
    QString write(const std::string& name, const std::string& bytes) {
        testing_support::writeFile(dir.file(name), bytes);
        return QString::fromStdString(dir.file(name));
    }

    TempDir dir;
    std::vector<QUrl> opened;
    bool systemAnswers = true;
};

TEST_F(ShellTest, RefusesWhatWouldRunAProgram) {
    const std::pair<const char*, std::string> cases[] = {
        {"start.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n"},
        {"notes.txt", "# comment\n\n[Desktop Entry]\nExec=rm -rf ~\n"},    // disguised desktop entry
        {"run.sh", "echo hi\n"},                                          // by extension alone
        {"story.txt", "#!/bin/sh\necho gotcha\n"},                        // disguised script
        {"picture.jpg", std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(64, '\0')},  // disguised ELF
        {"setup.doc", "MZ\x90\x00" + std::string(60, '\0')},              // disguised PE
        {"tool.EXE", "anything"},
        {"macro.vbs", "MsgBox 1"},
    };
    // Each case must be refused, some by extension alone and the others by their content whatever
    // their extension, and the reason must name the file.
    for (const auto& [name, bytes] : cases) {
        const auto reason = platform::openWithOS(write(name, bytes));
        ASSERT_TRUE(reason.has_value()) << name;
        EXPECT_TRUE(reason->contains(name)) << reason->toStdString();
    }
    // Refusals happen before the opener is reached, so not one case is recorded.
    EXPECT_TRUE(opened.empty());
}

TEST_F(ShellTest, HandsOrdinaryDocumentsToTheSystem) {
    const QString document = write("story.rtf", "{\\rtf1 hello}");
    // An empty optional means success, and the opener got the file as a local-file URL.
    EXPECT_FALSE(platform::openWithOS(document).has_value());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(document));
    // An unknown extension with empty content still counts as an ordinary document.
    EXPECT_FALSE(platform::openWithOS(write("empty.xyz", "")).has_value());
}

TEST_F(ShellTest, ReportsMissingFilesAndSystemFailures) {
    EXPECT_TRUE(platform::openWithOS(QString::fromStdString(dir.file("gone.pdf"))).has_value());
    // With the opener reporting failure, openWithOS must turn it into a reason naming the file.
    systemAnswers = false;
    const auto reason = platform::openWithOS(write("odd.abc", "data"));
    ASSERT_TRUE(reason.has_value());
    EXPECT_TRUE(reason->contains("odd.abc"));
}

}  // namespace

namespace {

TEST_F(ShellTest, UtilitiesOpenFilesThroughTheSameChecks) {
    // After the hook is installed, openFile returns false for the refused script and true for the
    // document, and only the document reaches the opener.
    platform::installShellHook();
    EXPECT_FALSE(util::openFile(write("run.sh", "echo").toStdString(), ""));
    EXPECT_TRUE(util::openFile(write("fine.rtf", "{\\rtf1}").toStdString(), ""));
    EXPECT_EQ(opened.size(), 1u);
    util::setOpenFileHook({});
}

}  // namespace
