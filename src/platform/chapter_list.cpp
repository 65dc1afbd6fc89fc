/*
 * Lists the chapters of a text pane's text and keeps the selected row in step with the pane's
 * caret or top offset, depending on the Follow mode chosen at construction. setText starts a
 * chapter search on a worker thread and takeFound adopts its result only when that search is still
 * the newest. follow maps an offset to a chapter row and selects it. goToChapter moves the pane to
 * a chapter and then follows it. addKeys adds shortcuts that step through chapters relative to the
 * current one.
 */
#include "platform/chapter_list.h"

#include "platform/text_pane.h"

#include <QAction>
#include <QThread>

namespace platform {

// One search on its worker thread: the text goes in, the chapters and their headings come out.
struct ChapterList::Search {
    QString text;
    std::vector<util::Chapter> chapters;
    QStringList titles;
    // Owned by no one once started: it deletes itself after finishing.
    QThread* thread = nullptr;
};

ChapterList::ChapterList(TextPane* pane, Follow followed, QWidget* parent)
    : QListWidget(parent), pane_(pane), followed_(followed) {
    setObjectName("chapterList");
    setAccessibleName("Chapters");
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter (or the platform's activation) and a single click both choose.
    const auto choose = [this](QListWidgetItem* item) {
        goToChapter(row(item));
        emit chapterChosen();
    };
    connect(this, &QListWidget::itemActivated, this, choose);
    connect(this, &QListWidget::itemClicked, this, choose);
    if (followed_ == Follow::Caret)
        connect(pane_, &TextPane::caretOffsetChanged, this, &ChapterList::follow);
    else
        connect(pane_, &TextPane::topOffsetChanged, this, &ChapterList::follow);
}

// A search still running is waited for: it ends within a fraction of a second.
ChapterList::~ChapterList() {
    if (finding_) finding_->thread->wait();
}

void ChapterList::setText(const QString& text) {
    clear();
    chapters_.clear();
    current_ = -1;
    auto search = std::make_shared<Search>();
    search->text = text;
    // The worker holds its own shared_ptr, so the Search outlives a replaced or destroyed list
    // until the thread ends.
    search->thread = QThread::create([search] {
        const QString& t = search->text;
        const std::u16string_view view(reinterpret_cast<const char16_t*>(t.utf16()), size_t(t.size()));
        search->chapters = util::findChapters(view);
        for (const util::Chapter& c : search->chapters)
            search->titles << t.mid(qsizetype(c.titleOffset), qsizetype(c.titleLength));
    });
    // Queued to this object: a list deleted meanwhile gets nothing; a newer text wins.
    connect(search->thread, &QThread::finished, this, [this, search] { takeFound(search); });
    connect(search->thread, &QThread::finished, search->thread, &QObject::deleteLater);
    // Waiting here means at most one worker runs at a time. The older search's queued finished
    // handler then finds it is no longer finding_ and drops it.
    if (finding_) finding_->thread->wait();
    finding_ = search;
    search->thread->start(QThread::LowPriority);
}

void ChapterList::takeFound(const std::shared_ptr<Search>& search) {
    // A result is used only if no later setText replaced it.
    if (search != finding_) return;
    finding_.reset();
    chapters_ = std::move(search->chapters);
    addItems(search->titles);
    follow(followed_ == Follow::Caret ? pane_->caretOffset() : pane_->topOffset());
    emit chaptersFound(chapterCount());
}

qsizetype ChapterList::chapterOffset(int index) const {
    return index >= 0 && index < chapterCount() ? qsizetype(chapters_[size_t(index)].offset) : -1;
}

QString ChapterList::currentTitle() const { return current_ >= 0 ? item(current_)->text() : QString(); }

void ChapterList::follow(qsizetype offset) {
    // Negative offsets are clamped to 0. Without chapters, or before the first one, now may be
    // negative, which clears the selection.
    const int now = int(util::chapterAt(chapters_, size_t(std::max<qsizetype>(offset, 0))));
    if (now == current_) return;
    current_ = now;
    {
        // Blocking signals keeps this programmatic selection from looking like a user's change.
        const QSignalBlocker quiet(this);
        setCurrentRow(now);
    }
    if (now >= 0) scrollToItem(item(now));
    emit currentChapterChanged(currentTitle());
}

void ChapterList::goToChapter(int index) {
    const qsizetype offset = chapterOffset(index);
    if (offset < 0) return;
    pane_->showOffsetAtTop(offset);
    // The pane's own offset signals may call follow too; the now == current_ check makes the
    // repeat a no-op.
    pane_->setCaretOffset(offset);
    follow(offset);
}

void ChapterList::stepChapter(int direction) {
    // With current_ at -1, stepping forward goes to row 0 and stepping back gives -2, which is
    // ignored.
    const int to = current_ + (direction > 0 ? 1 : -1);
    if (to >= 0 && to < chapterCount()) goToChapter(to);
}

void ChapterList::addKeys(QWidget* scope, std::function<void()> openList) {
    const auto add = [scope](const char* name, const QKeySequence& keys, std::function<void()> act) {
        auto* action = new QAction(scope);
        action->setObjectName(name);
        action->setShortcut(keys);
        // The keys work only while focus is inside scope.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, scope, [act = std::move(act)] { act(); });
        scope->addAction(action);
    };
    add("nextChapter", QKeySequence("Ctrl+PgDown"), [this] { stepChapter(1); });
    add("previousChapter", QKeySequence("Ctrl+PgUp"), [this] { stepChapter(-1); });
    add("openChapterList", QKeySequence("F9"), std::move(openList));
}

}  // namespace platform
