// Drag and drop onto the tree and the document list: files and folders from the desktop are
// added to the class they are dropped on; a tree node dragged onto a class moves there.
#include "browser/main_window.h"

#include "browser/tree_nodes.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

namespace browser {

namespace {

// The local files and folders of a drop; empty when anything dropped is not one.
QStringList localPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) return {};
        paths.push_back(url.toLocalFile());
    }
    return paths;
}

class DropFilter : public QObject {
public:
    DropFilter(MainWindow* window, QTreeWidget* view) : QObject(view), window_(window), view_(view) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const bool moving = drag->source() == window_->tvw1;
            if (targetAt(drag->position().toPoint()) == 0 || (moving && !movable(drag->position().toPoint()))) {
                drag->ignore();
                return true;
            }
            // What cannot be added is taken too, so that the drop can say why it is refused. A
            // node's move is done by the window: the drop never tells the tree to remove it.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const int32_t target = targetAt(drop->position().toPoint());
            const bool moving = drop->source() == window_->tvw1;
            const QStringList paths = localPaths(drop->mimeData());
            if (target == 0 || (!moving && paths.isEmpty())) {
                if (target != 0) window_->showStatus("Only files and folders can be added: what was dropped is not one.", 1);
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The drop ends before the work starts: the program the files came from is not kept
            // waiting, and the dragged node's view is done with its drag.
            const int32_t moved = moving && window_->selectedNode() ? platform::idOf(window_->selectedNode()) : 0;
            QMetaObject::invokeMethod(window_, [window = window_, target, moved, paths] {
                if (moved != 0)
                    window->moveRecord(moved, target);
                else
                    window->importInto(paths, target);
            }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The class a drop at pos goes to: on the tree the class under it (or the class of the
    // document under it); on the list the class it lists. 0 for none.
    int32_t targetAt(const QPoint& pos) const {
        if (view_ != window_->tvw1) return window_->listedClassId();
        QTreeWidgetItem* node = view_->itemAt(pos);
        if (!node) return 0;
        if (isClassTag(platform::tagOf(node))) return platform::idOf(node);
        return node->parent() ? platform::idOf(node->parent()) : 0;
    }

    // A node dragged within the tree goes only where it can go: not onto its own place.
    bool movable(const QPoint& pos) const {
        const QTreeWidgetItem* dragged = window_->selectedNode();
        const int32_t target = targetAt(pos);
        if (!dragged || platform::idOf(dragged) == 1 || platform::idOf(dragged) == target) return false;
        for (const QTreeWidgetItem* above = window_->nodeByKey(platform::keyOfId(target)); above; above = above->parent())
            if (above == dragged) return false;
        return true;
    }

    MainWindow* window_;
    QTreeWidget* view_;
};

}  // namespace

void MainWindow::setupDrops() {
    tvw1->setDragEnabled(true);
    tvw1->setDragDropMode(QAbstractItemView::DragDrop);
    tvw1->setDefaultDropAction(Qt::CopyAction);
    for (QTreeWidget* view : {tvw1, ListView1}) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(new DropFilter(this, view));
    }
}

}  // namespace browser
