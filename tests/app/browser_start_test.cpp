// The reader itself, started as a user starts it: no sandbox switch in its environment. Run as
// root (as tests and fresh machines often are), the web engine would end the whole program
// unless the program handles its sandbox itself.
#include "store/ctreebook.h"
#include "support/temp_dir.h"
#include "vlib_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

using testing_support::TempDir;

TEST(BrowserStart, ComesUpWithoutTheSandboxSwitchShowsAWebPageAndQuitsCleanly) {
    TempDir dir;
    const std::string library = dir.file("start.mdb");
    {
        store::ctreebook book;
        ASSERT_TRUE(book.createBookMDB(library));
        ASSERT_TRUE(book.openDB(library));
        const std::string page = "<html><body><p>hello</p></body></html>";
        ASSERT_GT(book.insertRec(1, "Page", "htm", store::Bytes(page.begin(), page.end())), 0);
    }
    // The program shows the page, draws its window into the picture and quits. On this
    // platform the window's note is not shown but logged on standard error.
    const auto start = [&](const std::string& shot) {
        const std::string command =
            "env -u QTWEBENGINE_DISABLE_SANDBOX -u QTWEBENGINE_CHROMIUM_FLAGS QT_QPA_PLATFORM=offscreen"
            " VYNE_HOME=" + vlib_test::quoted(dir.file("home")) + " XDG_CACHE_HOME=" +
            vlib_test::quoted(dir.file("cache")) + " VYNE_SHOT=" + vlib_test::quoted(shot) +
            " VYNE_SHOT_TITLE=Page timeout 120 " VYNE_BROWSER_PATH " " + vlib_test::quoted(library) +
            " >/dev/null 2>" + vlib_test::quoted(dir.file("err"));
        const int status = std::system(command.c_str());
        const std::string err = testing_support::readFile(dir.file("err"));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
        EXPECT_GT(std::filesystem::exists(shot) ? std::filesystem::file_size(shot) : 0, 0u) << err;
        EXPECT_EQ(err.find("Running as root without --no-sandbox"), std::string::npos) << err;
        return err;
    };
    const std::string first = start(dir.file("first.png"));
    const std::string second = start(dir.file("second.png"));
    if (::geteuid() == 0) {
        // Said on standard error at every start, and by the window at the first start only.
        const auto notes = [](const std::string& err) {
            int count = 0;
            for (size_t at = err.find("runs as the administrator"); at != std::string::npos;
                 at = err.find("runs as the administrator", at + 1))
                ++count;
            return count;
        };
        EXPECT_NE(first.find("web pages are shown without it"), std::string::npos) << "the note says why: " << first;
        EXPECT_EQ(notes(first), 2) << first;
        EXPECT_EQ(notes(second), 1) << second;
    }
}

}  // namespace
