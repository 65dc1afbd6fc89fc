// Opening a library, the history of opened libraries and the reading position in each.
#include "browser/main_window.h"

#include "platform/dialogs.h"
#include "platform/pump.h"
#include "settings/ui/ini_qt.h"
#include "store/password_prompts.h"
#include "util/app_path.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>

namespace browser {

namespace {

// Shorthand for the QString-to-std::string conversion the store calls need.
std::string s(const QString& text) { return text.toStdString(); }

// A library by every test of its kind that the store fails to open all the same.
QString cannotOpenText(const QString& fileName) {
    return "The book library " + fileName + " cannot be opened: it may be damaged, in use by another program or unreadable.";
}

}  // namespace

// The canonical path resolves links but is empty for a file that does not exist. In that case the
// cleaned absolute path is used, so a name like "a/../lib.mdb" still becomes one fixed full path.
QString libraryFileName(const QString& fileName) {
    const QFileInfo file(fileName);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : canonical;
}

// A library is trial-opened in a temporary ctreebook, so a failure leaves cbook and the shown
// library untouched. Settings are saved before myDBName_ and libTitle_ change, so the reading
// position is stored for the library being left.
bool MainWindow::openBookLib(const QString& given) {
    // Kept by its full name: the history and the next start find it from any folder.
    const QString fileName = given.isEmpty() ? given : libraryFileName(given);
    if (!store::ctreebook::isVYNEFile(s(fileName))) {
        showStatus("File " + fileName + " is not a book Library!, can't load into the browser.", 99);
        return false;
    }
    // A library that cannot be opened changes nothing: the one shown stays.
    if (!store::ctreebook().openDB(s(fileName), settings_.myTabName, settings_.myNRTabName)) {
        showStatus(cannotOpenText(fileName), 99);
        return false;
    }
    addLibHistory(fileName);
    saveSettingsNow();
    // The busy pointer lasts until this method returns, covering the close, the password and the
    // tree fill.
    platform::BusyPointer busy;
    myDBName_ = fileName;
    cbook.closeDB();
    if (!enterLibrary("The password isn't correct!")) return false;
    restoreReadingPosition();
    layoutWindow();
    return true;
}

// Reopens the library named in myDBName_ with neither the type check nor the trial open of
// openBookLib. loadWindow calls it only after openRefusal has given no reason.
void MainWindow::showLibrary() {
    myDBName_ = libraryFileName(myDBName_);
    if (enterLibrary("The password Is Wrong!")) restoreReadingPosition();
}

// Returns false for two causes. If the open fails, the tree is cleared and the title reset. If the
// password is refused, the database is closed. Views and the content index are forgotten before
// either check, so nothing from the previous library survives a failure.
bool MainWindow::enterLibrary(const QString& wrongPassword) {
    forgetLibraryViews();
    const bool opened = cbook.openDB(s(myDBName_), settings_.myTabName, settings_.myNRTabName);
    forgetContentIndex();
    if (!opened) {
        showStatus(cannotOpenText(myDBName_), 99);
        cbook.closeDB();
        tree_.clear();
        setWindowTitle("VYNE Browser");
        return false;
    }
    // The library password is asked after the open. On refusal the status gets the caller's own
    // wording.
    if (!store::askPassword(cbook, 1, "")) {
        showStatus(wrongPassword, 1);
        cbook.closeDB();
        tree_.clear();
        return false;
    }
    libTitle_ = QString::fromStdString(filePath.getFileTitleName(s(myDBName_)));
    // Runs after libTitle_ is set, because the stored place and tree width are kept under the
    // title.
    loadLibrarySettings();
    tree_.clear();
    // The children of node "1id" are loaded and expanded only when the first fill succeeded and
    // that node exists.
    if (cbook.book2TVWzlx(tree_, 0) && tree_.item("1id")) {
        cbook.book2TVWsub(tree_, "1id", true);
        tree_.item("1id")->setExpanded(true);
    }
    setWindowTitle("VYNE Browser -- " + myDBName_);
    reportReadOnly();
    indexLibrary();
    return true;
}

// Panel 3 is cleared unless an open library reports that it is read-only.
void MainWindow::reportReadOnly() {
    if (!cbook.openOK() || !cbook.myDB() || !cbook.myDB()->readOnly()) {
        showStatus(QString(), 3);
        return;
    }
    showStatus("This library is read-only (an older format): read marks and passwords cannot be "
               "changed until it is converted with \"vlib convert\".",
               3);
}

void MainWindow::command1Click() {
    std::string start = settings_.currWorkPath;
    // The first library chosen on an installed program: the dialog begins at the demo library.
    if (start.empty() && !util::installedDataPath().empty()) start = util::installedDataPath() + "demo";
    const QString chosen = platform::pickOpenFile(this, "Please select DB file of book Library.", "*.mdb",
                                                  QString::fromStdString(start));
    if (chosen.isEmpty()) return;
    settings_.currWorkPath = s(chosen);
    // The history menu is rebuilt only after a successful open, since addLibHistory may have
    // appended an entry.
    if (openBookLib(chosen)) buildHistoryMenu();
}

// A file that does not exist is never added. A case-insensitive match only selects the existing
// combo entry. Otherwise the path is appended to the history and the combo gets its file name at
// the same index, which keeps combo index i and history[i] the same library for the Combo1
// handler.
void MainWindow::addLibHistory(const QString& fileName) {
    if (!filePath.fileExist(s(fileName))) return;
    for (size_t i = 0; i < settings_.history.size(); ++i) {
        if (QString::fromStdString(settings_.history[i]).compare(fileName, Qt::CaseInsensitive) == 0) {
            Combo1->setCurrentIndex(int(i));
            return;
        }
    }
    settings_.history.push_back(s(fileName));
    Combo1->addItem(QString::fromStdString(filePath.GetFileName(s(fileName))));
    Combo1->setCurrentIndex(Combo1->count() - 1);
    storeSettings();
}

// An empty name, or one that exists, is returned unchanged. Otherwise the name that GetFileName
// gives is placed after util::appPath().
std::string MainWindow::resolveLibPath(const std::string& fileName) const {
    if (fileName.empty() || filePath.fileExist(fileName)) return fileName;
    return util::appPath() + filePath.GetFileName(fileName);
}

// Rewrites the history from its resolved paths and refills Combo1 in the same order, selecting the
// first entry or none.
void MainWindow::fillHistoryCombo() {
    // Files that are gone are dropped; a file that moved into the program folder is found there.
    std::vector<std::string> kept;
    for (const std::string& name : settings_.history) {
        const std::string found = resolveLibPath(name);
        if (filePath.fileExist(found)) kept.push_back(found);
    }
    settings_.history = kept;
    Combo1->clear();
    for (const std::string& name : settings_.history) Combo1->addItem(QString::fromStdString(filePath.GetFileName(name)));
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
}

void MainWindow::buildHistoryMenu() {
    // The submenu is found by the object name buildMenus gave it, so buildMenus must have run
    // first.
    auto* select = pmenu->findChild<QMenu*>("menu_选择书库文件");
    select->clear();
    // With no history the menu keeps its one item, "Book Lib In History", which opens nothing.
    if (settings_.history.empty()) {
        QAction* none = select->addAction("Book Lib In History");
        none->setObjectName("menu_s");
        none->setEnabled(false);
    }
    for (const std::string& name : settings_.history) {
        QAction* item = select->addAction(QString::fromStdString(filePath.GetFileName(name)));
        item->setObjectName("menu_s");
        // Each action carries the full path, so a file name shared by two folders still opens the
        // right library.
        item->setData(QString::fromStdString(name));
        connect(item, &QAction::triggered, this, [this, item] { openBookLib(item->data().toString()); });
    }
}

// The position loaded for the title replaces any copy held in settings_.positions. Example: with a
// window 1000 wide, a stored tree width of 600 exceeds 500, so kDefaultTreeWidth is used.
void MainWindow::loadLibrarySettings() {
    if (libTitle_.isEmpty()) return;
    const ReadingPosition& p = settings_.positions[s(libTitle_)] = seams_.settings->loadLibrary(s(libTitle_));
    // A library seen for the first time keeps the window's place, at least the smallest size
    // and fitted to the screen.
    constexpr int32_t kSmallestTwips = 3000;
    settings::placeWindow(*this, cInifile::fitFormPlace(p.window, settings::formPositionOf(*this), kSmallestTwips,
                                                        kSmallestTwips, settings::screenOf(*this)));
    // No width, or one wider than half the window: the tree's default width.
    const bool stored = p.treeWidth > 0 && p.treeWidth <= width() / 2;
    tvw1->resize(stored ? p.treeWidth : kDefaultTreeWidth, tvw1->height());
    layoutWindow();
}

// The node path is stored from the selected node up to the root, leaf first. With an empty tree
// the earlier node path and text position are kept.
void MainWindow::rememberReadingPosition() {
    if (libTitle_.isEmpty()) return;
    ReadingPosition& p = settings_.positions[s(libTitle_)];
    cInifile::keepFormPosition(p.window, settings::formPositionOf(*this));
    p.treeWidth = tvw1->width();
    if (tvw1->topLevelItemCount() == 0) return;
    p.nodePath.clear();
    for (QTreeWidgetItem* node = selectedNode(); node; node = node->parent())
        p.nodePath.push_back(s(platform::keyOf(node)));
    p.bookPos = int(rt1->selectionStart());
}

// Walks the stored path in reverse, from the root down, selecting each node in turn. Keys with id
// 0 and "url" nodes are skipped, and the walk stops at the first key missing from the tree.
void MainWindow::restoreReadingPosition() {
    if (tvw1->topLevelItemCount() == 0) return;
    const auto found = settings_.positions.find(s(libTitle_));
    if (found == settings_.positions.end()) return;
    const ReadingPosition& p = found->second;
    for (auto key = p.nodePath.rbegin(); key != p.nodePath.rend(); ++key) {
        const int32_t id = platform::idOfKey(QString::fromStdString(*key));
        if (id == 0) continue;
        if (cbook.gsByid(id) == "url") continue;
        QTreeWidgetItem* node = tree_.item(QString::fromStdString(*key));
        if (!node) return;
        selectAndShow(node);
    }
    QTreeWidgetItem* node = selectedNode();
    // The text position is restored only when the node reached is an "nr" node whose type
    // isTxtLiked accepts; then 10 characters from bookPos are selected.
    if (node && platform::tagOf(node) == "nr" && clsFilePath::isTxtLiked(cbook.gsByid(platform::idOf(node)))) {
        rt1->setSelection(p.bookPos, 10);
        rt1->setFocus();
    }
}

}  // namespace browser
