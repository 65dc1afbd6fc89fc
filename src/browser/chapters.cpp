// The chapters of the text on show: a list beside rt1, the keys that step through them, and the
// current chapter on the status line.
#include "browser/main_window.h"

#include "platform/chapter_list.h"
#include "platform/text_pane.h"

#include <QBoxLayout>

namespace browser {

namespace {
constexpr int kChapterListWidth = 220;
}

void MainWindow::buildChapterList(QBoxLayout* paneLayout) {
    chapterList = new platform::ChapterList(rt1, platform::ChapterList::Follow::Caret, Picture3);
    chapterList->setFixedWidth(kChapterListWidth);
    chapterList->hide();
    paneLayout->addWidget(chapterList);
    chapterList->addKeys(Picture3, [this] { openChapterList(); });
    connect(chapterList, &platform::ChapterList::chaptersFound, this, [this](int count) { chapterList->setVisible(count > 0); });
    connect(chapterList, &platform::ChapterList::chapterChosen, rt1, qOverload<>(&QWidget::setFocus));
    connect(chapterList, &platform::ChapterList::currentChapterChanged, this, [this](const QString& title) {
        showStatus(title.isEmpty() ? documentStatus_ : documentStatus_ + "  " + title, 1);
    });
}

void MainWindow::openChapterList() {
    if (chapterList->chapterCount() == 0) return;
    chapterList->show();
    chapterList->setFocus();
}

}  // namespace browser
