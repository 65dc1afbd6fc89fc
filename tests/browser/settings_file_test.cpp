// The main window's settings in the settings file: a file the Windows program wrote, window
// places and reading positions per library, bad files, a file that cannot be written.
#include "window_fixture.h"

#include "reader/form_book.h"
#include "util/codepage.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace browser_test {
namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Converts UTF-8 text to the code page 936 bytes the Windows program writes, returned as a
// std::string for writeFile and find.
std::string ansi(const std::string& utf8) {
    const util::Bytes bytes = util::utf8ToAnsi(utf8);
    return std::string(bytes.begin(), bytes.end());
}

// The lines of the text, each with its line end.
std::vector<std::string> linesOf(const std::string& text) {
    // For "a\nb" the result is "a\n" and "b". A last line without '\n' is kept, and empty text
    // gives no lines.
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // npos means the last line has no '\n', so it runs to the end of the text. Otherwise the
        // '\n' stays with its line.
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Fixture that opens the window on an INI store at iniFile. An empty command line makes the window
// open the library the file names.
class SettingsFileTest : public WindowTest {
protected:
    browser::MainWindow& openOnFile(const QString& commandLine) {
        browser::MainWindowSeams seams;
        seams.makeViewer = fakeViewers;
        seams.settings = browser::makeIniSettingsStore(iniFile);
        window = std::make_unique<browser::MainWindow>(std::move(seams));
        window->resize(700, 500);
        window->show();
        window->loadWindow(commandLine);
        return *window;
    }

    // Kept in home, the folder that test 578's library lookup treats as the program folder.
    std::string iniFile = home.file("vyne.ini");
};

// Written as the Windows program writes it: code page 936, CR LF, backslash paths, the font
// keys in lower case, a per-library section in twips, another program's section with a
// comment.
std::string windowsFile() {
    // Converted with ansi so the bytes match a code page 936 file. [童话] is the per-library
    // section, named after the library file.
    return ansi(
        "[System]\r\n"
        "myDBName=D:\\Books\\童话.mdb\r\n"
        "myTabName=\r\n"
        "currWorkPath=D:\\Books\\新书.mdb\r\n"
        "ddScale=0\r\n"
        "wSleep=9\r\n"
        "ExplainMode=2\r\n"
        "currIconSize=32\r\n"
        "TextWinBackPicFile=D:\\图片\r\n"
        "\r\n"
        "[TViewFontColor]\r\n"
        "Name=黑体\r\n"
        "Size=12\r\n"
        "Bold=True\r\n"
        "Indentation=450\r\n"
        "clzlxCOLOR=128\r\n"
        "readedCOLOR=0\r\n"
        "\r\n"
        "[mainWinTextFont]\r\n"
        "name=宋体\r\n"
        "size=10.5\r\n"
        "bold=1\r\n"
        "italic=1\r\n"
        "underline=0\r\n"
        "strikethrough=1\r\n"
        "weight=700\r\n"
        "charset=134\r\n"
        "backColor=15790320\r\n"
        "foreColor=255\r\n"
        "\r\n"
        "[童话]\r\n"
        "Maximised=0\r\n"
        "Left=900\r\n"
        "Top=600\r\n"
        "Width=9000\r\n"
        "Height=6000\r\n"
        "tvwDialogWidth=150\r\n"
        "bookIndex1=3id\r\n"
        "bookIndex2=2id\r\n"
        "bookIndexNum=2\r\n"
        "bookPos=4\r\n"
        "\r\n"
        "; kept by another program\r\n"
        "[Other]\r\n"
        "path=C:\\Program Files\\别的\r\n");
}

// Reading fills gaps with defaults: an empty myTabName gives "tree", ddScale 0 gives 1, a missing
// comResizeMinWidth gives 7, and readedCOLOR 0 gives 65280. Set values come through as written.
// loadLibrary reads the per-library section by name, with the twip numbers as stored.
TEST_F(SettingsFileTest, AFileOfTheWindowsProgramReadsIntoItsValues) {
    writeFile(iniFile, windowsFile());
    const browser::BrowserSettings s = browser::makeIniSettingsStore(iniFile)->load();
    EXPECT_EQ(s.myDBName, "D:\\Books\\童话.mdb");
    EXPECT_EQ(s.myTabName, "tree");
    EXPECT_EQ(s.currWorkPath, "D:\\Books\\新书.mdb");
    EXPECT_EQ(s.ddScale, 1.0f);
    EXPECT_EQ(s.wSleep, 9);
    EXPECT_EQ(s.explainMode, 2);
    EXPECT_EQ(s.currIconSize, 32);
    EXPECT_EQ(s.comResizeMinWidth, 7);
    EXPECT_EQ(s.textWinBackPicFile, "D:\\图片");
    EXPECT_EQ(s.treeLook.font.name, "黑体");
    EXPECT_TRUE(s.treeLook.font.bold);
    EXPECT_EQ(s.treeIndentation, 450);
    EXPECT_EQ(s.colours.zlx, 128u);
    EXPECT_EQ(s.colours.readed, 65280u) << "a stored 0 keeps the default";
    const IniFont& text = s.textFont;
    EXPECT_EQ(text.name, "宋体");
    EXPECT_EQ(text.size, 10.5f);
    EXPECT_TRUE(text.bold && text.italic && text.strikethrough && !text.underline);
    EXPECT_EQ(text.weight, 700);
    EXPECT_EQ(text.charset, 134);
    EXPECT_EQ(s.textBackColour, 15790320u);
    EXPECT_EQ(s.textForeColour, 255u);

    const browser::ReadingPosition p = browser::makeIniSettingsStore(iniFile)->loadLibrary("童话");
    EXPECT_EQ(p.window.left, 900);
    EXPECT_EQ(p.window.height, 6000);
    EXPECT_EQ(p.nodePath, (std::vector<std::string>{"3id", "2id"}));
    EXPECT_EQ(p.bookPos, 4);
    EXPECT_EQ(p.treeWidth, 150);
}

// The stored path D:\Books\童话.mdb names no file here, so the window finds 童话.mdb in the program
// folder. Twips are divided by 15: indentation 450 gives 30, Left 900 and Top 600 give 60 and 40,
// and Width 9000 by Height 6000 give the 600 by 400 outer frame.
TEST_F(SettingsFileTest, ALibraryNamedByAWindowsPathIsFoundInTheProgramFolderAndSavingKeepsEveryOtherLine) {
    std::filesystem::copy_file(library, home.file("童话.mdb"));
    const std::string before = windowsFile();
    writeFile(iniFile, before);
    browser::MainWindow& w = openOnFile("");
    EXPECT_EQ(w.myDBName().toStdString(), home.path() + "/童话.mdb");
    EXPECT_EQ(w.rt1->font().family(), "宋体");
    EXPECT_TRUE(w.rt1->font().italic());
    EXPECT_TRUE(w.rt1->font().strikeOut());
    EXPECT_EQ(w.tvw1->indentation(), 30) << "450 twips";
    EXPECT_EQ(w.tvw1->width(), 150);
    EXPECT_EQ(w.frameGeometry(), QRect(60, 40, 600, 400)) << "the stored outer place in twips";
    // Destroying the window saves the settings file.
    window.reset();  // saves

    const std::string after = readFile(iniFile);
    // Keys the program writes with the value they had keep their lines; all other lines stay.
    const std::vector<std::string> rewritten = {
        ansi("myDBName=D:\\Books\\童话.mdb\r\n"), "myTabName=\r\n", "ddScale=0\r\n", "readedCOLOR=0\r\n",
        "bookIndexNum=2\r\n"};
    // Each line of the old file that the save does not rewrite must appear in the new file after
    // the previous match, so such lines keep their order. at is where the next search starts.
    size_t at = 0;
    for (const std::string& line : linesOf(before)) {
        // These exact lines are rewritten by the save (the library path, ddScale, readedCOLOR and
        // others) and are skipped.
        const bool owned = std::find(rewritten.begin(), rewritten.end(), line) != rewritten.end();
        const size_t found = after.find(line, at);
        if (owned) continue;
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    // The other program's comment and section must survive byte for byte, including the blank line
    // before them.
    const std::string foreign = ansi("\r\n; kept by another program\r\n[Other]\r\npath=C:\\Program Files\\别的\r\n");
    EXPECT_NE(after.find(foreign), std::string::npos);
    EXPECT_EQ(iniValue(iniFile, "System", "myDBName"), home.path() + "/童话.mdb");
    EXPECT_EQ(iniValue(iniFile, "System", "ddScale"), "1");
    EXPECT_EQ(iniValue(iniFile, "mainWinTextFont", "Italic"), "1");
    EXPECT_EQ(iniValue(iniFile, "mainWinTextFont", "Charset"), "134");
    EXPECT_EQ(iniValue(iniFile, "BookLibHistory", "DBNum"), "0");
    // The first '\n' of the file is preceded by '\r', so the rewrite keeps CR LF line ends.
    EXPECT_EQ(after.find('\n', 0) - 1, after.find("\r\n")) << "CR LF";
}

// Closing saves the place, the tree width, the selected document and the caret for the library. A
// start with an empty command line returns to all of them.
TEST_F(SettingsFileTest, AWindowClosedOnADocumentReopensThereAtThatSize) {
    browser::MainWindow& w = openOnFile(QString::fromStdString(library));
    click("Alpha");
    click("Story");
    w.rt1->setCaretOffset(3);
    w.tvw1->resize(170, w.tvw1->height());
    w.setGeometry(50, 70, 620, 430);
    window.reset();

    browser::MainWindow& again = openOnFile("");
    EXPECT_EQ(again.geometry(), QRect(50, 70, 620, 430));
    EXPECT_EQ(again.tvw1->width(), 170);
    ASSERT_NE(again.selectedNode(), nullptr);
    EXPECT_EQ(again.selectedNode()->text(0), "Story");
    EXPECT_EQ(again.rt1->selectionStart(), 3);
    // Left is the frame's x in twips, 15 per pixel.
    EXPECT_EQ(iniValue(iniFile, "books", "Left"), std::to_string(again.frameGeometry().x() * 15)) << "the outer place";
    EXPECT_EQ(iniValue(iniFile, "books", "bookIndexNum"), "3");
}

// Each case starts from a fresh file placing the window at 30, 20, 600 by 400 pixels (450, 300,
// 9000, 6000 twips) and overrides some keys. A left edge off screen moves to 4. An oversized width
// shrinks to 800 - 8. A tree width of 400, 0 or -7 becomes 200.
TEST_F(SettingsFileTest, PlacesAndTreeWidthsAreFittedAsTheyAreRead) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        QRect wanted;
        int treeWidth;
    } cases[] = {
        {"off the left edge, a tree wider than half the window", {{"Left", "-500"}, {"tvwDialogWidth", "400"}},
         QRect(4, 20, 600, 400), 200},
        {"wider than the screen, no tree width", {{"Left", "0"}, {"Width", "2000000000"}, {"tvwDialogWidth", "0"}},
         QRect(4, 20, 800 - 8, 400), 200},
        {"numbers out of range", {{"Width", "1e20"}, {"Top", "-7"}, {"tvwDialogWidth", "-7"}}, QRect(30, 4, 704, 400),
         200},
    };
    for (const auto& c : cases) {
        // Removed so no key from an earlier case carries over.
        std::filesystem::remove(iniFile);
        setIniValue(iniFile, "books", "Top", "300");
        setIniValue(iniFile, "books", "Left", "450");
        setIniValue(iniFile, "books", "Width", "9000");
        setIniValue(iniFile, "books", "Height", "6000");
        for (const auto& [key, value] : c.keys) setIniValue(iniFile, "books", key, value);
        browser::MainWindow& w = openOnFile(QString::fromStdString(library));
        EXPECT_EQ(w.frameGeometry(), c.wanted) << c.what;
        EXPECT_EQ(w.tvw1->width(), c.treeWidth) << c.what;
        // Destroying the window saves its place, which the next case's fresh file then replaces.
        window.reset();
    }
}

// A library in a folder whose name holds letters code page 936 lacks is shown again at the
// next start.
TEST_F(SettingsFileTest, ALibraryInAFolderOfAnyLettersIsShownAgainAtTheNextStart) {
    const std::string folder = dir.file("j\u00f6rg/B\u00fccher \ud55c");
    std::filesystem::create_directories(folder);
    const std::string moved = folder + "/books.mdb";
    std::filesystem::copy_file(library, moved);
    openOnFile(QString::fromStdString(moved));
    window.reset();
    browser::MainWindow& again = openOnFile("");
    // canonical gives the fully resolved path, which the window must keep both as myDBName and as
    // the only history entry.
    const std::string kept = std::filesystem::canonical(moved).string();
    EXPECT_EQ(again.myDBName().toStdString(), kept);
    EXPECT_TRUE(again.cbook.openOK());
    EXPECT_EQ(again.history(), std::vector<std::string>{kept});
}

// A library seen for the first time keeps the window's place, made at least 3000 twips each
// way and fitted to the screen.
TEST_F(SettingsFileTest, ALibrarySeenForTheFirstTimeFitsTheWindow) {
    // setGeometry puts the window off the left edge at 100 by 120. Opening a library with no
    // section moves it to x 4 and grows it to 200 by 200, which is 3000 twips.
    browser::MainWindow& w = openOnFile("");
    w.setGeometry(-300, 30, 100, 120);
    ASSERT_TRUE(w.openBookLib(QString::fromStdString(library)));
    EXPECT_EQ(w.frameGeometry().x(), 4);
    EXPECT_EQ(w.frameGeometry().size(), QSize(200, 200));
}

TEST_F(SettingsFileTest, ALinkDocumentReopensAtItsClass) {
    // The stored node path names the link document Site, its class Alpha, and "1id". The window
    // must select Alpha, and the viewer log must hold no entry starting with "web:".
    setIniValue(iniFile, "books", "bookIndex1", platform::keyOfId(ids["Site"]).toStdString());
    setIniValue(iniFile, "books", "bookIndex2", platform::keyOfId(ids["Alpha"]).toStdString());
    setIniValue(iniFile, "books", "bookIndex3", "1id");
    setIniValue(iniFile, "books", "bookIndexNum", "3");
    browser::MainWindow& w = openOnFile(QString::fromStdString(library));
    ASSERT_NE(w.selectedNode(), nullptr);
    EXPECT_EQ(w.selectedNode()->text(0), "Alpha");
    for (const QString& shown : viewerLog()) EXPECT_FALSE(shown.startsWith("web:")) << shown.toStdString();
}

// Three libraries in the history give three menu entries. A library deleted before close is
// dropped when the history is saved, and the entries after it move up. With no settings file, the
// menu holds one disabled placeholder.
TEST_F(SettingsFileTest, TheHistoryDropsLibrariesThatAreGoneAndHasItsMenu) {
    const std::string second = dir.file("second.mdb"), third = dir.file("third.mdb");
    makeLibrary(second);
    makeLibrary(third);
    setIniValue(iniFile, "BookLibHistory", "DBNum", "3");
    setIniValue(iniFile, "BookLibHistory", "DBFIleName1", library);
    setIniValue(iniFile, "BookLibHistory", "DBFIleName2", second);
    setIniValue(iniFile, "BookLibHistory", "DBFIleName3", third);
    browser::MainWindow& w = openOnFile("");
    auto* select = w.pmenu->findChild<QMenu*>("menu_选择书库文件");
    ASSERT_EQ(select->actions().size(), 3);
    EXPECT_EQ(select->actions()[1]->text(), "second.mdb");
    std::filesystem::remove(second);
    window.reset();
    EXPECT_EQ(iniValue(iniFile, "BookLibHistory", "DBNum"), "2");
    EXPECT_EQ(iniValue(iniFile, "BookLibHistory", "DBFIleName1"), library);
    EXPECT_EQ(iniValue(iniFile, "BookLibHistory", "DBFIleName2"), third);

    std::filesystem::remove(iniFile);
    browser::MainWindow& empty = openOnFile("");
    auto* none = empty.pmenu->findChild<QMenu*>("menu_选择书库文件");
    ASSERT_EQ(none->actions().size(), 1);
    EXPECT_EQ(none->actions()[0]->text(), "Book Lib In History");
    EXPECT_FALSE(none->actions()[0]->isEnabled());
}

TEST_F(SettingsFileTest, BadSettingsFilesStartWithTheDefaults) {
    std::string garbage;
    // 7919 and 256 share no factor, so over 65536 steps every byte value appears 256 times.
    for (int i = 0; i < 65536; ++i) garbage += char((i * 7919 + 13) % 256);
    std::string big;
    while (big.size() < 10 * 1024 * 1024) big += "[section " + std::to_string(big.size() % 1009) + "]\r\nkey=value\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary garbage", garbage},
        {"a file of 10 MB", big},
        {"NUL bytes", std::string("[System]\r\nwSleep=\0\0\r\n[mainWinTextFont]\r\nname=\0x\r\n", 44)},
        {"no final line end, repeated sections, keys without =", "[System]\r\nwSleep\r\n[System]\r\nwSleep=3"},
        {"counts of billions",
         "[BookLibHistory]\r\nDBNum=2000000000\r\n[books]\r\nbookIndexNum=2000000000\r\n[Messages]\r\n"},
        {"numbers out of range",
         "[System]\r\nwSleep=1e20\r\ncurrIconSize=-7\r\ncomResizeMinWidth=1e20\r\nddScale=-7\r\n"
         "[TViewFontColor]\r\nIndentation=1e20\r\nclzlxCOLOR=-7\r\n[books]\r\nWidth=1e20\r\nbookPos=-7\r\n"},
        {"a font size of 0", "[mainWinTextFont]\r\nsize=0\r\nweight=0\r\n[TViewFontColor]\r\nSize=0\r\n"},
    };
    // Each file must leave the window with defaults (speed 6, icon size 16, indentation 16, window
    // 700 by 500) and the library open, and the start must stay quick.
    for (const auto& c : cases) {
        writeFile(iniFile, c.bytes);
        QElapsedTimer clock;
        clock.start();
        browser::MainWindow& w = openOnFile(QString::fromStdString(library));
        // A loop over a claimed count of billions would take minutes. The start itself takes far
        // less than a second; the bound leaves room for a busy machine's disk, since the start
        // writes the reading-time values and so replaces the whole 10 MB file once.
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
        EXPECT_EQ(w.settings().wSleep, 6) << c.what;
        EXPECT_EQ(w.settings().currIconSize, 16) << c.what;
        EXPECT_EQ(w.settings().comResizeMinWidth, 7) << c.what;
        EXPECT_EQ(w.settings().ddScale, 1.0f) << c.what;
        EXPECT_GT(w.rt1->font().pointSizeF(), 0) << c.what;
        EXPECT_EQ(w.cbook.colours.zlx, 255u) << c.what;
        EXPECT_EQ(w.tvw1->indentation(), 16) << c.what;
        EXPECT_EQ(w.geometry().size(), QSize(700, 500)) << c.what;
        EXPECT_TRUE(w.cbook.openOK()) << c.what;
        window.reset();
        // After the save, the file still begins with the same 8 bytes it was written with.
        EXPECT_EQ(readFile(iniFile).substr(0, 8), c.bytes.substr(0, 8)) << c.what;
    }
}

// A read-only file is still read. The first failing save writes a note to status field 1, a second
// failing save does not repeat it, and the file stays byte for byte.
TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsSaidOnce) {
    const std::string stored = "[System]\r\nwSleep=9\r\nmyDBName=" + library + "\r\n";
    writeFile(iniFile, stored);
    ::chmod(iniFile.c_str(), 0444);
    browser::MainWindow& w = openOnFile("");
    EXPECT_EQ(w.settings().wSleep, 9) << "a read-only file is still read";
    EXPECT_TRUE(w.cbook.openOK());
    click("Alpha");
    const QString note = "The settings cannot be saved: the settings file or its folder cannot be written.";
    // applyOptions saves the settings, which here fails.
    w.applyOptions(w.optionValues());  // saves
    EXPECT_EQ(w.statusText(1), note);
    w.showStatus("something else", 1);
    w.applyOptions(w.optionValues());
    EXPECT_EQ(w.statusText(1), "something else") << "said once";
    window.reset();
    EXPECT_EQ(readFile(iniFile), stored);
}

// The file cannot take the new contents (a full disk, here a limit on the size of files the
// program may write): the status bar says so, though every key was accepted on the way.
TEST_F(SettingsFileTest, AReplacementThatFailsIsSaid) {
    browser::MainWindow& w = openOnFile(QString::fromStdString(library));
    click("Alpha");
    const std::string before = readFile(iniFile);
    // The file must be larger than the 64-byte limit set below, so that writing the new contents
    // runs into it.
    ASSERT_GT(before.size(), 64u);
    rlimit kept{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = kept;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    w.applyOptions(w.optionValues());  // saves
    ::setrlimit(RLIMIT_FSIZE, &kept);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(w.statusText(1), "The settings cannot be saved: the settings file or its folder cannot be written.");
    // The failed replacement must leave the old file whole.
    EXPECT_EQ(readFile(iniFile), before);
}

// Closing the reader writes its font and fore colour to fullScreenTextFont. With the reader open
// again, applyLooks changes its font and back colour at once and writes them too. 0x000000FF is
// red, stored as backColor 255.
TEST_F(SettingsFileTest, TheReadersLookIsSavedWhenItClosesAndOptionsReachAnOpenReader) {
    browser::MainWindow& w = openOnFile(QString::fromStdString(library));
    click("Alpha");
    click("Story");
    w.Command4->click();
    reader::FormBook* book = w.formBook();
    ASSERT_NE(book, nullptr);
    QFont font = book->rt1->font();
    font.setItalic(true);
    font.setPointSize(19);
    book->rt1->setFont(font);
    book->setfc(0x0000FF00);
    book->close();
    EXPECT_EQ(iniValue(iniFile, "fullScreenTextFont", "size"), "19");
    EXPECT_EQ(iniValue(iniFile, "fullScreenTextFont", "Italic"), "1");
    EXPECT_EQ(iniValue(iniFile, "fullScreenTextFont", "foreColor"), std::to_string(0x0000FF00));

    w.Command4->click();
    settings::OptionValues v = w.optionValues();
    EXPECT_TRUE(v.fullScreen.font.italic());
    v.fullScreen.font.setPointSize(25);
    v.fullScreen.backColour = 0x000000FF;
    w.applyLooks(v);
    EXPECT_EQ(book->rt1->font().pointSize(), 25) << "the open reader takes it at once";
    EXPECT_EQ(book->rt1->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(iniValue(iniFile, "fullScreenTextFont", "size"), "25");
    EXPECT_EQ(iniValue(iniFile, "fullScreenTextFont", "backColor"), "255");
}

}  // namespace
}  // namespace browser_test
