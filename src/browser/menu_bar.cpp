// The menu bar: every command of the popup menu and the editing commands, grouped as desktop
// programs group them (Library, Edit, View, Help), with the same captions and keys. The popup
// menu gets the editing commands too; the same action serves both.
#include "browser/main_window.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTreeWidget>

namespace browser {

void MainWindow::buildMenuBar() {
    const auto existing = [this](const char* name) { return pmenu->findChild<QAction*>(name); };
    const auto submenu = [this](const char* name) { return pmenu->findChild<QMenu*>(name); };
    // Library-wide commands act wherever the focus is in the window; the node commands act on
    // the tree's selection while the tree has the focus (Delete in the search box deletes text).
    const auto command = [this](const QString& caption, const char* name, const QKeySequence& keys, bool onTree,
                                std::function<void()> act) {
        QAction* action = onTree ? addMenuItem(pmenu, caption, name, keys, std::move(act)) : nullptr;
        if (!action) {
            action = new QAction(caption, this);
            action->setObjectName(name);
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action);
            connect(action, &QAction::triggered, this, [act = std::move(act)] { act(); });
        }
        return action;
    };

    QAction* newLib = command("New Book Lib...", "menu_newBookLib", QKeySequence("Ctrl+N"), false, [this] { newBookLib(); });
    QAction* addFilesAction = command("Add Files...", "menu_addFiles", QKeySequence("Ctrl+I"), false, [this] { addFiles(); });
    QAction* addFolderAction =
        command("Add Folder...", "menu_addFolder", QKeySequence("Ctrl+Shift+I"), false, [this] { addFolder(); });
    convertAction_ = command("Convert To Editable Lib...", "menu_convertLib", QKeySequence("Ctrl+E"), false,
                             [this] { convertToEditable(); });
    QAction* newClassAction =
        command("New Class", "menu_newClass", QKeySequence("Ctrl+Shift+N"), true, [this] { newClass(); });
    QAction* rename = command("Rename", "menu_rename", QKeySequence(Qt::Key_F2), true, [this] { renameSelected(); });
    QAction* cut = command("Cut", "menu_cut", QKeySequence("Shift+Del"), true, [this] { cutSelected(); });
    QAction* paste = command("Paste Into", "menu_pasteInto", QKeySequence("Ctrl+V"), true, [this] { pasteInto(); });
    QAction* remove = command("Delete", "menu_delete", QKeySequence(Qt::Key_Delete), true, [this] { deleteSelected(); });
    editActions_ = {addFilesAction, addFolderAction, newClassAction, rename, cut, paste, remove};

    // In the popup menu the editing commands come after the tree commands, before the passwords.
    QAction* passwords = existing("menu_dsf89sd8fg9");
    for (QAction* action : {newClassAction, rename, cut, paste, remove}) pmenu->removeAction(action);
    pmenu->insertSeparator(passwords)->setObjectName("menu_editSeparator");
    pmenu->insertActions(passwords, {addFilesAction, addFolderAction, newClassAction, rename, cut, paste, remove});

    MenuBar1 = new QMenuBar(this);
    MenuBar1->setObjectName("MenuBar1");
    QMenu* library = MenuBar1->addMenu("&Library");
    library->setObjectName("menu_library");
    library->addActions({newLib, existing("menu_打开书库文件")});
    library->addMenu(submenu("menu_选择书库文件"));
    library->addAction(convertAction_);
    library->addSeparator();
    library->addActions({addFilesAction, addFolderAction});
    library->addSeparator();
    library->addAction(existing("menu_更改书库口令"));
    library->addSeparator();
    library->addAction(existing("menu_QuitAll"));

    QMenu* edit = MenuBar1->addMenu("&Edit");
    edit->setObjectName("menu_edit");
    edit->addActions({newClassAction, rename, cut, paste, remove});
    edit->addSeparator();
    edit->addActions({existing("menu_标为已读"), existing("menu_标为未读"), existing("menu_更改当前书类口令")});
    edit->addSeparator();
    edit->addAction(existing("menu_设置参数"));

    QMenu* view = MenuBar1->addMenu("&View");
    view->setObjectName("menu_view");
    view->addActions({existing("menu_去上级目录"), existing("menu_去下一目录"), existing("menu_undo1"),
                      existing("menu_刷新节点")});
    view->addSeparator();
    view->addActions({existing("menu_全屏幕浏览"), existing("menu_用notepad打开"), existing("menu_列表选定类型tvw1")});
    view->addMenu(submenu("menu_showListview"));

    QMenu* help = MenuBar1->addMenu("&Help");
    help->setObjectName("menu_help");
    help->addAction(existing("menu_usermanual"));

    // A disabled command says why on hover.
    for (QMenu* menu : {library, edit, pmenu}) menu->setToolTipsVisible(true);

    cancelImportButton_ = new QPushButton(tr("Cancel"), StatusBar1);
    cancelImportButton_->setObjectName("CancelImport");
    cancelImportButton_->setToolTip("Stop the import (Esc): nothing of it is kept.");
    StatusBar1->addPermanentWidget(cancelImportButton_);
    cancelImportButton_->hide();
    connect(cancelImportButton_, &QPushButton::clicked, this, &MainWindow::cancelImport);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName("CancelImportKey");
    connect(escape, &QShortcut::activated, this, &MainWindow::cancelImport);

    updateEditCommands();
}

void MainWindow::updateEditCommands() {
    const QString reason = readOnlyReason();
    for (QAction* action : editActions_) {
        action->setEnabled(reason.isEmpty() && !importing_);
        action->setToolTip(reason.isEmpty() ? action->text() : reason);
        action->setStatusTip(reason);
    }
    // Esc stops an import; otherwise it belongs to whatever has the focus.
    findChild<QShortcut*>("CancelImportKey")->setEnabled(importing_);
    const bool readOnly = cbook.openOK() && cbook.myDB() && cbook.myDB()->readOnly();
    convertAction_->setEnabled(readOnly && !importing_);
    convertAction_->setToolTip(readOnly ? convertAction_->text() : "The library open now can be changed already.");
}

}  // namespace browser
