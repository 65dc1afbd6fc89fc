// The search panel: the key word in Text1, the mode in Combo4, the results in ListView2.
#include "browser/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace browser {

void MainWindow::runSearch() {
    const QString key = Text1->text().trimmed();
    if (key.isEmpty()) {
        showStatus("Please input the key word you search in the left text box.", 1);
        return;
    }
    // The key word goes to the clipboard, for a viewer's own find box.
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(key);
    hideViewers();
    list2_.clear();
    const std::string word = key.toStdString();
    const QString mode = Combo4->currentText().trimmed();
    int32_t count = 0;
    if (mode == "Search Title" || mode == "Search Class") {
        count = cbook.searchKeyToLVW(word, list2_, mode == "Search Class");
    } else if (mode == "Search TextDoc" || mode == "Search AllDoc") {
        int32_t start = selectedNode() ? platform::idOf(selectedNode()) : 0;
        if (start == 0) return;
        // A library another program changed since it was indexed is scanned now, and its
        // index brought up to date meanwhile.
        if (indexFollower_ && indexFollower_->index() && !indexFollower_->following() &&
            !indexFollower_->index()->current())
            updateContentIndex();
        count = cbook.searchKeyToLVWNR(word, list2_, start, mode == "Search TextDoc" ? "txt" : "");
        // An index found damaged answered nothing (the search scanned): it is made anew.
        if (contentIndex_ && contentIndex_->damaged()) {
            indexFollower_->setIndex(nullptr);
            contentIndex_.reset();
            indexer_->stop();
            indexer_->start(cbook.myDBName(), cbook.myTabName(), cbook.myNRTabName(), true);
        }
    }
    list2_.flush();
    ListView2->show();
    ListView2->raise();
    showStatus(QString::number(count) + " records found.", 1);
}

void MainWindow::indexLibrary() {
    forgetContentIndex();
    if (!cbook.openOK()) return;
    indexFollower_ = std::make_unique<cindex::IndexFollower>(cbook);
    indexFollower_->onWrite = [this] { indexUpdateTimer_->start(); };
    indexer_->start(cbook.myDBName(), cbook.myTabName(), cbook.myNRTabName());
}

void MainWindow::updateContentIndex() {
    if (!indexFollower_ || !cbook.openOK()) return;
    // One build at a time: a change made meanwhile is taken up when it ends.
    if (indexer_->running()) {
        indexUpdateTimer_->start();
        return;
    }
    indexer_->start(cbook.myDBName(), cbook.myTabName(), cbook.myNRTabName(), false,
                    indexFollower_->knownChanges());
}

void MainWindow::forgetContentIndex() {
    indexer_->stop();
    indexUpdateTimer_->stop();
    indexFollower_.reset();
    contentIndex_.reset();
}

}  // namespace browser
