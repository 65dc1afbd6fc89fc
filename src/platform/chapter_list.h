// ChapterList: the chapters of the text in a pane, as a list the reader picks from.
//
// Given the pane's text, it finds the chapters on a worker thread (the first screen never waits
// for them) and fills itself with the headings; a text without headings leaves it empty. It
// marks the chapter that holds the pane's caret (or its top line, for a reader that scrolls),
// puts a chosen chapter's heading at the top of the pane with the caret on it, and steps to the
// next and previous chapter. Accessibility tools see a list named "Chapters" whose items are
// the headings.
#pragma once

#include "util/chapters.h"

#include <QListWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TextPane;

class ChapterList : public QListWidget {
    Q_OBJECT
public:
    // Which position of the pane makes a chapter the current one.
    enum class Follow { Caret, Top };
    ChapterList(TextPane* pane, Follow follow, QWidget* parent = nullptr);
    ~ChapterList() override;

    // Empties the list and finds the chapters of the text now in the pane (its toPlainText());
    // chaptersFound follows.
    void setText(const QString& text);
    bool finding() const { return finding_ != nullptr; }
    int chapterCount() const { return int(chapters_.size()); }
    qsizetype chapterOffset(int index) const;
    // The chapter that holds the followed position; -1 before the first or without chapters.
    int currentChapter() const { return current_; }
    QString currentTitle() const;

    // The heading at the top of the pane and the caret on it.
    void goToChapter(int index);
    // The next (direction 1) or previous (-1) chapter from the current one; nothing past the
    // ends. Before the first chapter, the next is the first.
    void stepChapter(int direction);
    // Ctrl+PgDown and Ctrl+PgUp step, F9 calls openList; all act within scope and its children.
    void addKeys(QWidget* scope, std::function<void()> openList);

signals:
    void chaptersFound(int count);
    void currentChapterChanged(const QString& title);
    // The user chose a chapter from the list (Enter, a click).
    void chapterChosen();

private:
    struct Search;
    void takeFound(const std::shared_ptr<Search>& search);
    void follow(qsizetype offset);

    TextPane* pane_;
    Follow followed_;
    std::vector<util::Chapter> chapters_;
    int current_ = -1;
    std::shared_ptr<Search> finding_;  // the search under way, if any
};

}  // namespace platform
