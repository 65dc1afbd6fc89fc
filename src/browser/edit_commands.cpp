// Changing the library from the window: new libraries, classes, titles, moves, deletions and
// the conversion of read-only libraries. Every command runs one of the store's operations and
// then shows the new state in the tree, the list and the status line.
#include "browser/main_window.h"

#include "browser/tree_nodes.h"
#include "platform/dialogs.h"
#include "platform/pump.h"
#include "store/convert.h"
#include "store/password_prompts.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <set>

namespace browser {

namespace {

// The store's calls take and return std::string, so titles and file names pass through these two
// at every call.
std::string s(const QString& text) { return text.toStdString(); }
QString q(const std::string& text) { return QString::fromStdString(text); }

// "1 class", "3 classes".
QString counted(size_t n, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular form, so 0 gives "0 classes".
    return QString::number(n) + " " + (n == 1 ? one : many);
}

// A library file name with the extension libraries have.
QString withLibraryExtension(const QString& name) {
    // ".mdb" is added only when the name has no suffix at all: "books" becomes "books.mdb", while
    // "books.bak" is kept as it stands.
    return QFileInfo(name).suffix().isEmpty() ? name + ".mdb" : name;
}

bool sameFile(const QString& a, const QString& b) {
    // An empty name never matches, so with no library open the check passes; absolute paths are
    // compared as text, so relative and absolute spellings of one file match.
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Commits a title edited in place through the window, which renames the record and shows
// the title as stored; the item itself is never written by the editor.
class TitleEditor : public QStyledItemDelegate {
public:
    TitleEditor(MainWindow* window, QObject* parent) : QStyledItemDelegate(parent), window_(window) {}

    // The model is never written here: the record comes from the key under kKeyRole, and
    // renameRecord sets the node text. A refused or empty title therefore leaves the old text
    // shown. Editors other than a QLineEdit are ignored.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            window_->renameRecord(platform::idOfKey(index.data(platform::kKeyRole).toString()), line->text());
    }

private:
    MainWindow* window_;
};

}  // namespace

// An empty result means changes are allowed. The Jet test comes before the read-only test, so a
// Jet library on a read-only medium gets the Jet message.
QString MainWindow::readOnlyReason() const {
    const engine::Database* db = cbook.openOK() ? cbook.myDB() : nullptr;
    if (!db) return "No book library is open.";
    if (db->format() == engine::Format::Jet)
        return "This library is in the older Jet format, which can be read but not changed: "
               "\"Convert To Editable Lib...\" makes a copy that can be changed.";
    if (db->readOnly())
        return "This library file cannot be written (a read-only file, folder or medium): "
               "\"Convert To Editable Lib...\" makes a copy that can be changed.";
    return {};
}

bool MainWindow::editAllowed() {
    // During an import, edits are refused without a status message.
    if (importing_) return false;
    const QString reason = readOnlyReason();
    if (reason.isEmpty()) return true;
    showStatus(reason, 1);
    return false;
}

// The class a new or pasted record goes to: a selected class itself, or the parent of a selected
// document. It falls back to id 1, which the commands treat as the library itself, when nothing is
// selected or a node has no parent.
int32_t MainWindow::targetClass() const {
    QTreeWidgetItem* node = selectedNode();
    if (!node) return 1;
    if (isClassTag(platform::tagOf(node))) return platform::idOf(node);
    return node->parent() ? platform::idOf(node->parent()) : 1;
}

bool MainWindow::passwordsGiven(int32_t id, bool below) {
    std::vector<int32_t> ids;
    cbook.getParentIDs(id, ids);
    // The parent chain is reversed before asking. With below set, every id under the record is
    // appended after the chain, so the whole subtree is unlocked too.
    std::reverse(ids.begin(), ids.end());
    if (below) {
        std::vector<int32_t> inside;
        cbook.getAllSubID(id, inside);
        ids.insert(ids.end(), inside.begin(), inside.end());
    }
    for (int32_t each : ids) {
        // Classes whose password was already given are skipped. Id 1 is never skipped: askPassword
        // decides for it, with an empty prompt.
        if (each != 1 && cbook.getPasswd(each) == "ok") continue;
        const std::string prompt = each == 1 ? std::string() : s(classPasswordPrompt(q(cbook.BTByID(each))));
        // The first wrong password stops the walk, so nothing further is asked.
        if (!store::askPassword(cbook, each, prompt)) {
            showStatus("Password Not Correct!", 1);
            return false;
        }
    }
    return true;
}

void MainWindow::reloadClass(int32_t pid) {
    // A size of 0 is counted again from the documents when the class is next shown.
    std::vector<int32_t> chain;
    cbook.getParentIDs(pid, chain);
    for (int32_t each : chain) cbook.changeSize(each, 0);
    // A loaded level loses the nodes whose records left the class and gains the new ones at
    // its end; the rest keep their place and whatever of them is unfolded.
    if (QTreeWidgetItem* node = tree_.item(platform::keyOfId(pid)); node && node->childCount() > 0) {
        std::vector<int32_t> kids;
        cbook.getSubID(pid, kids);
        const std::set<int32_t> inClass(kids.begin(), kids.end());
        // The loop walks backwards so that removing a child does not shift the indexes still to be
        // visited.
        for (int i = node->childCount() - 1; i >= 0; --i)
            if (!inClass.contains(platform::idOf(node->child(i)))) tree_.removeItem(node->child(i));
        for (int32_t kid : kids)
            if (!tree_.item(platform::keyOfId(kid)) && cbook.getRecByID(kid))
                cbook.addNode(tree_, kid, cbook.currRec().path, s(platform::keyOf(node)),
                              clsFilePath::trim(cbook.currRec().bt), cbook.currRec().readed);
        showUnopenedExpanders(node);
    } else if (node) {
        // An unloaded class gets an expander, so its new first record can be opened.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // The list is rebuilt only when it shows this class.
    if (listedClassId() == pid) {
        cbook.btToListView(list1_, pid, false);
        list1_.flush();
    }
}

void MainWindow::libraryChanged() { indexLibrary(); }

void MainWindow::reportRefused(const QString& what) {
    // The store's own cause (busy, disk full, ...) where it noted one.
    const store::ctreebook::Failure failure = cbook.lastFailure();
    cbook.clearFailure();
    QString reason = readOnlyReason();
    if (reason.isEmpty() && failure.kind != store::ctreebook::FailureKind::None)
        reason = QString::fromStdString(failure.text) + ".";
    showStatus(what + (reason.isEmpty() ? ": the library refused the change." : ": " + reason), 1);
}

void MainWindow::newBookLib() {
    // editAllowed is not used: a new library can be made while a read-only one is open.
    if (importing_) return;
    const QString chosen = platform::pickSaveFile(this, "New Book Lib", "*.mdb", q(settings_.currWorkPath));
    if (chosen.isEmpty()) return;
    const QString fileName = withLibraryExtension(chosen);
    if (sameFile(fileName, myDBName_) && cbook.openOK()) {
        showStatus(fileName + " is the library open now: choose another name.", 99);
        return;
    }
    // The store asks before it replaces an existing file; the open library stays open meanwhile.
    store::ctreebook maker;
    bool declined = false;
    maker.seams.askYesNo = [this, &declined](const std::string& question) {
        // The question goes to cbook's handler. A missing handler counts as a "no", and declined
        // keeps the failure message from showing after the user said no.
        declined = !cbook.seams.askYesNo || !cbook.seams.askYesNo(question);
        return !declined;
    };
    if (!maker.createBookMDB(s(fileName))) {
        if (!declined) showStatus("The library " + fileName + " could not be made.", 99);
        return;
    }
    settings_.currWorkPath = s(fileName);
    // The history menu is rebuilt only when the new library opened.
    if (openBookLib(fileName)) buildHistoryMenu();
}

void MainWindow::newClass() {
    if (!editAllowed()) return;
    const int32_t pid = targetClass();
    if (!passwordsGiven(pid, false)) return;
    QString title = "New Class";
    // The first title free in the class is taken: "New Class", then "New Class 2", "New Class 3"
    // and so on.
    for (int n = 2; cbook.btExist(pid, s(title)); ++n) title = "New Class " + QString::number(n);
    const int32_t id = cbook.insertPathBT(s(title), pid);
    // Id 0 means the store refused to make the class.
    if (id == 0) return reportRefused("The class could not be made");
    libraryChanged();
    reloadClass(pid);
    if (QTreeWidgetItem* parent = tree_.item(platform::keyOfId(pid))) {
        // reloadClass only adds nodes to a level that is already loaded. An unloaded parent is
        // opened here, so that the new class gets a node to select and rename.
        if (parent->childCount() == 0) openClassNode(parent);
        parent->setExpanded(true);
    }
    QTreeWidgetItem* node = tree_.item(platform::keyOfId(id));
    if (!node) return;
    selectAndShow(node);
    startRename(node);
}

void MainWindow::startRename(QTreeWidgetItem* node) {
    // Edit triggers are off for the tree, so the editable flag is set here just before the editor
    // opens.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    tvw1->scrollToItem(node);
    tvw1->editItem(node, 0);
}

void MainWindow::renameSelected() {
    QTreeWidgetItem* node = selectedNode();
    // Passwords are asked before the editor opens; renameRecord asks again when the title is
    // committed.
    if (!node || !editAllowed() || !passwordsGiven(platform::idOf(node), false)) return;
    startRename(node);
}

bool MainWindow::renameRecord(int32_t id, const QString& title) {
    const QString wanted = title.trimmed();
    if (wanted.isEmpty()) {
        showStatus("A title cannot be empty: the old one is kept.", 1);
        return false;
    }
    if (!editAllowed() || !passwordsGiven(id, false)) return false;
    // Committing the unchanged title counts as success, with nothing written.
    if (q(cbook.BTByID(id)) == wanted) return true;
    if (!cbook.changeBT(id, s(wanted))) {
        reportRefused("The title could not be changed");
        return false;
    }
    libraryChanged();
    // The title is read back because the store may cut it to titleLimit. The shorter text is what
    // the node shows and what the status line reports.
    const QString stored = q(cbook.BTByID(id));
    QTreeWidgetItem* node = tree_.item(platform::keyOfId(id));
    if (node) node->setText(0, stored);
    const int32_t pid = cbook.pidByID(id);
    if (listedClassId() == pid) {
        cbook.btToListView(list1_, pid, false);
        list1_.flush();
    }
    // A class on show is listed again, so that its path on the status line is the new one.
    if (node && node == selectedNode() && isClassTag(platform::tagOf(node))) showBookClass(id);
    if (stored != wanted)
        showStatus("The title was cut to " + QString::number(cbook.titleLimit()) + " characters: " + stored, 1);
    return true;
}

void MainWindow::cutSelected() {
    QTreeWidgetItem* node = selectedNode();
    if (!node || !editAllowed()) return;
    if (platform::idOf(node) == 1) {
        showStatus("The library itself cannot be moved.", 1);
        return;
    }
    // Only the id is kept. Nothing moves, and no password is asked, until pasteInto calls
    // moveRecord.
    cutId_ = platform::idOf(node);
    showStatus(node->text(0) + " is cut: select a class and choose \"Paste Into\" to move it there.", 1);
}

void MainWindow::pasteInto() {
    if (!editAllowed()) return;
    // The cut record may have been deleted since it was cut; the stale id is then dropped.
    if (cutId_ == 0 || !cbook.getRecByID(cutId_)) {
        cutId_ = 0;
        showStatus("Nothing is cut: choose \"Cut\" on a class or document first.", 1);
        return;
    }
    QTreeWidgetItem* node = selectedNode();
    if (!node || !isClassTag(platform::tagOf(node))) {
        showStatus("Select the class to paste into.", 1);
        return;
    }
    // The cut is cleared only after a successful move, so a refused paste can be tried again.
    if (moveRecord(cutId_, platform::idOf(node))) cutId_ = 0;
}

bool MainWindow::moveRecord(int32_t id, int32_t target) {
    // An id of 1 or less is refused, which covers the library itself and 0, and the target must
    // resolve to a path.
    if (!editAllowed() || id <= 1 || !cbook.pathByid(target)) return false;
    if (id == target || cbook.isMyChild(target, id)) {
        showStatus("A class cannot be moved into itself or below itself.", 1);
        return false;
    }
    const int32_t from = cbook.pidByID(id);
    // A move to the class the record is already in succeeds without touching the store.
    if (from == target) return true;
    // Both the record's chain and the target's chain must be unlocked.
    if (!passwordsGiven(id, false) || !passwordsGiven(target, false)) return false;
    if (!cbook.changePid(id, target)) {
        reportRefused("Nothing was moved");
        return false;
    }
    libraryChanged();
    // Both classes are reloaded: one loses the node and the other gains it.
    reloadClass(from);
    reloadClass(target);
    // The record is shown in its new place.
    if (selectDocById(id)) treeSelectionHandler();
    return true;
}

void MainWindow::deleteSelected() {
    QTreeWidgetItem* node = selectedNode();
    if (!node || !editAllowed()) return;
    const int32_t id = platform::idOf(node);
    if (id == 1) {
        showStatus("The library itself cannot be deleted.", 1);
        return;
    }
    const bool isClass = isClassTag(platform::tagOf(node));
    // A class asks for the passwords of everything below it as well, and a document only for its
    // chain.
    if (!passwordsGiven(id, isClass)) return;
    const QString title = q(cbook.BTByID(id));
    QString question = (isClass ? "Delete class " : "Delete document ") + title;
    if (isClass) {
        std::vector<int32_t> below;
        cbook.getAllSubID(id, below);
        const size_t documents = size_t(std::max(cbook.countPid(id, true), 0));
        if (!below.empty())
            question += " with " + counted(below.size() - std::min(documents, below.size()), "class", "classes") +
                        " and " + counted(documents, "document", "documents");
    }
    if (!platform::askQuestion(this, "Delete", question + "?")) return;
    // The parent is read before the delete, while the record still exists.
    const int32_t pid = cbook.pidByID(id);
    if (!(isClass ? cbook.deletePath(id) : cbook.deleteRec(id))) return reportRefused("Nothing was deleted");
    libraryChanged();
    // A cut record deleted along with its class is forgotten.
    if (cutId_ != 0 && !cbook.getRecByID(cutId_)) cutId_ = 0;
    reloadClass(pid);
    selectAndShow(tree_.item(platform::keyOfId(pid)));
    showStatus(statusText(1) + " -- " + title + " deleted.", 1);
}

void MainWindow::convertToEditable() {
    if (importing_ || !cbook.openOK() || !cbook.myDB() || !cbook.myDB()->readOnly()) return;
    const QFileInfo current(myDBName_);
    // For example, "/lib/books.mdb" suggests "/lib/books (editable).mdb".
    const QString suggested = current.absolutePath() + "/" + current.completeBaseName() + " (editable).mdb";
    const QString chosen = platform::pickSaveFile(this, "Convert To Editable Lib", "*.mdb", suggested);
    if (chosen.isEmpty()) return;
    const QString fileName = withLibraryExtension(chosen);
    if (sameFile(fileName, myDBName_)) {
        showStatus("The copy needs a name of its own: " + fileName + " is the library open now.", 99);
        return;
    }
    // The user is asked before an existing file is replaced.
    if (QFileInfo::exists(fileName) &&
        !platform::askQuestion(this, windowTitle(), fileName + " exists already. Replace it with the editable copy?"))
        return;
    platform::BusyPointer busy;
    const std::string problem = store::convertToNative(s(myDBName_), s(fileName), [this](uint64_t done, uint64_t total) {
        // Progress shows every 200 rows and on the last one. With 450 rows, it appears at 200, 400
        // and 450.
        if (done % 200 == 0 || done == total)
            showStatus("Converting: " + QString::number(done) + " of " + QString::number(total) + " rows", 1);
    });
    // A non-empty text is the failure, and the read-only library stays open.
    if (!problem.empty()) {
        showStatus("The library was not converted: " + q(problem), 99);
        return;
    }
    // On success the copy is opened in place of the source.
    settings_.currWorkPath = s(fileName);
    if (openBookLib(fileName)) buildHistoryMenu();
    showStatus("Converted: this copy of the library can be changed.", 1);
}

void MainWindow::setupEditing() {
    tvw1->setEditTriggers(QAbstractItemView::NoEditTriggers);  // titles are edited by "Rename" only
    // The delegate commits edits through renameRecord, and the tree takes ownership of it.
    tvw1->setItemDelegate(new TitleEditor(this, tvw1));
    setupDrops();
}

}  // namespace browser
