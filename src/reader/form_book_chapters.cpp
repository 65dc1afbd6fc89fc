// The chapters of the text: a list over the text, the keys that step through them, and the
// chapter at the top of the text named in the title label.
#include "reader/form_book.h"

#include "platform/chapter_list.h"
#include "platform/named_button.h"
#include "platform/text_pane.h"

#include <QLabel>
#include <QPushButton>

namespace reader {

namespace {
// Caps the list's width; placeChapterList takes the smaller of this and half the window, so a 500
// px wide window gets a 250 px list.
constexpr int kChapterListWidth = 320;
}

void FormBook::buildChapterList() {
    // rt1 must already exist here, since the list is built on it.
    chapterList = new platform::ChapterList(rt1, platform::ChapterList::Follow::Top, this);
    chapterList->hide();
    cmdChapters = platform::makeButton(this, "cmdChapters", tr("Chapters"), "Chapters of the text (F9)");
    // Stays disabled until chaptersFound reports at least one chapter.
    cmdChapters->setEnabled(false);
    chapterList->addKeys(this, [this] { toggleChapterList(); });
    connect(cmdChapters, &QPushButton::clicked, this, &FormBook::toggleChapterList);
    connect(chapterList, &platform::ChapterList::chaptersFound, this, [this](int count) {
        cmdChapters->setEnabled(count > 0);
        // A text without chapters also hides a list left open from the previous text.
        if (count == 0) chapterList->hide();
        showTitle();
    });
    connect(chapterList, &platform::ChapterList::currentChapterChanged, this, &FormBook::showTitle);
    // Each text rt1 loads is handed to the list again as plain text.
    connect(rt1, &platform::TextPane::textLoaded, chapterList, [this] { chapterList->setText(rt1->toPlainText()); });
    connect(chapterList, &platform::ChapterList::chapterChosen, this, &FormBook::closeChapterList);
}

void FormBook::placeChapterList() {
    chapterList->setGeometry(0, 0, std::min(kChapterListWidth, width() / 2), Picture1->height());
}

void FormBook::toggleChapterList() {
    if (chapterList->isVisible()) {
        closeChapterList();
        return;
    }
    // With no chapters found, the list does not open.
    if (chapterList->chapterCount() == 0) return;
    placeChapterList();
    chapterList->show();
    chapterList->raise();
    chapterList->setFocus();
}

void FormBook::closeChapterList() {
    chapterList->hide();
    // Focus goes back to rt1, so its keys reach the text again.
    rt1->setFocus();
}

void FormBook::showTitle() {
    const QString chapter = chapterList->currentTitle();
    // An empty chapter title leaves the handed-over title alone, with no trailing spaces.
    Label1->setText(chapter.isEmpty() ? titleStr_ : titleStr_ + "  " + chapter);
}

}  // namespace reader
