// Adding documents from files and folders: the store's import, run so that the window keeps
// painting and answering, with its progress, its stop and its report on the status bar.
#include "browser/main_window.h"

#include "platform/dialogs.h"
#include "platform/pump.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <string_view>

namespace browser {

namespace {

// The files listed at the end of an import, at most this many by name.
constexpr size_t kProblemsNamed = 30;

// Builds the warning text shown after an import. It has a heading, then one line per problem in
// the form "path: reason", up to kProblemsNamed, then a count of the rest. For example, 45
// problems give 30 named lines followed by "... and 15 more.".
QString problemList(const std::vector<store::ctreebook::ImportProblem>& problems) {
    QString text = "These could not be read and were left out:\n";
    for (size_t i = 0; i < problems.size() && i < kProblemsNamed; ++i)
        text += "\n" + QString::fromStdString(problems[i].path) + ": " + QString::fromStdString(problems[i].reason);
    if (problems.size() > kProblemsNamed) text += "\n... and " + QString::number(problems.size() - kProblemsNamed) + " more.";
    return text;
}

}  // namespace

// Does nothing when editing is not allowed or the dialog returns no files. The first picked file
// becomes the start of the next dialog, and every picked file goes into the class that targetClass
// gives.
void MainWindow::addFiles() {
    if (!editAllowed()) return;
    const QStringList files = platform::pickOpenFiles(this, "Add Files", QString::fromStdString(settings_.currWorkPath));
    if (files.isEmpty()) return;
    settings_.currWorkPath = files.front().toStdString();
    importInto(files, targetClass());
}

// Same as addFiles but for one folder. The folder itself is passed to importInto, which leaves
// walking it to the store.
void MainWindow::addFolder() {
    if (!editAllowed()) return;
    const QString folder = platform::pickFolder(this, "Add Folder", QString::fromStdString(settings_.currWorkPath));
    if (folder.isEmpty()) return;
    settings_.currWorkPath = folder.toStdString();
    importInto({folder}, targetClass());
}

// Only raises a flag; the store sees it through the cancelled callback that importInto installs.
// Outside an import the call does nothing, so a stale flag never carries into the next import.
void MainWindow::cancelImport() {
    if (importing_) importCancelled_ = true;
}

// Returns true only when importPaths reports a count of zero or more. An empty path list, an edit
// ban or a refused password returns false before anything changes. The files are counted first so
// that progress can read "n of total".
bool MainWindow::importInto(const QStringList& paths, int32_t pid) {
    if (paths.isEmpty() || !editAllowed() || !passwordsGiven(pid, false)) return false;
    std::vector<std::string> names;
    for (const QString& path : paths) names.push_back(path.toStdString());
    const uint64_t total = store::ctreebook::countImportFiles(names);

    // While the import runs the window paints and answers, but only Esc and Cancel act.
    importing_ = true;
    // Cleared here, not at the end, so that closeEvent and the result text below can still read it
    // after importPaths returns.
    importCancelled_ = false;
    const QList<QWidget*> held = {MenuBar1, tvw1, ListView1, ListView2, Text1, Combo1, Combo4,
                                  Command1, Command2, Command3, Command4, Command5, Command6};
    for (QWidget* widget : held) widget->setEnabled(false);
    // Called after the controls are disabled, so the edit commands reflect the import state that
    // importing_ now marks.
    updateEditCommands();
    cancelImportButton_->show();
    cancelImportButton_->setFocus();

    uint64_t done = 0;
    // The store's message handler is swapped for a progress counter and put back at once after
    // importPaths. The lambda holds done by reference, so it must not remain installed once this
    // call returns.
    auto progress = cbook.events.showMsg;
    cbook.events.showMsg = [&](int32_t&, const std::string& message, bool& answer) {
        constexpr std::string_view kPrefix = "Importing: ";
        const std::string file = message.starts_with(kPrefix) ? message.substr(kPrefix.size()) : message;
        ++done;
        // std::max keeps the total from falling below the count. If 3 files were counted but 5
        // messages arrive, the fifth reads "5 of 5".
        showStatus("Importing " + QString::number(done) + " of " + QString::number(std::max(done, total)) + ": " +
                       QString::fromStdString(file),
                   1);
        answer = true;
    };
    store::ctreebook::ImportOptions options;
    // Polled by the store. Either the Cancel button or the application quitting stops the import.
    options.cancelled = [this] { return importCancelled_ || platform::quitting(); };
    options.onExisting = [this](const std::string& title) {
        using Existing = store::ctreebook::ExistingTitle;
        const int chosen = platform::askChoice(
            this, "Add Documents",
            "The class holds \"" + QString::fromStdString(title) +
                "\" already. What should happen to documents whose titles are there already?",
            {"Replace All", "Skip All", "Keep Both"});
        // Dismissing the question, which gives a negative choice, cancels the whole import. The
        // KeepBoth returned in that case is then not acted on.
        if (chosen < 0) importCancelled_ = true;
        return chosen == 0 ? Existing::Replace : chosen == 1 ? Existing::Skip : Existing::KeepBoth;
    };
    std::vector<store::ctreebook::ImportProblem> problems;
    // Problem files are collected rather than stopping the import. A negative count means the
    // store added nothing.
    const int32_t count = cbook.importPaths(names, pid, options, &problems);
    cbook.events.showMsg = progress;

    importing_ = false;
    cancelImportButton_->hide();
    for (QWidget* widget : held) widget->setEnabled(true);
    tvw1->setFocus();
    updateEditCommands();

    QString result;
    // Whether the failure was a cancel is told only by the flag, since importPaths reports both
    // cases as a negative count.
    if (count < 0) {
        result = importCancelled_ ? "The import was cancelled: nothing was added, the library is as it was."
                                  : "The import failed: nothing was added, the library is as it was.";
        showStatus(result, 1);
    } else {
        // The library is marked changed, then the class is reloaded and reselected so the new
        // documents show.
        libraryChanged();
        reloadClass(pid);
        if (QTreeWidgetItem* node = nodeByKey(platform::keyOfId(pid))) selectAndShow(node);
        result = QString::number(count) + (count == 1 ? " document added" : " documents added");
        if (!problems.empty()) result += ", " + QString::number(problems.size()) + " left out";
        showStatus(statusText(1) + " -- " + result + ".", 1);
    }
    // After a cancel nothing was added, so the list of left-out files is not shown.
    if (!problems.empty() && !importCancelled_) platform::showMessage(this, "Add Documents", problemList(problems), platform::MessageIcon::Warning);
    // Set by closeEvent when the window was closed during the import; the close it deferred
    // happens now.
    if (closeAfterImport_) close();
    return count >= 0;
}

}  // namespace browser
