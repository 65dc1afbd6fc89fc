// Listing a class of 10,000 documents in ListView1 against inserting 10,000 prepared rows of
// the same texts and format icons into the same widget. Both sides end with the same event
// passes, so that each pays for its own layout and painting: the list is on screen, as a user
// sees it.
#include "browser_support.h"
#include "support/bench.h"

#include "platform/pump.h"

#include <QIcon>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// Left to the end of the process: the window outlives the benchmark runs.
browser::MainWindow* window = nullptr;
int32_t classId = 0;
// What a listed row shows: its texts and its format's icon (one shared QIcon, as a list shows).
struct ShownRow {
    QStringList texts;
    QIcon icon;
};
std::vector<ShownRow> rows;

void setUp() {
    setenv("VYNE_HOME", bench::scratchDir().c_str(), 1);
    const std::string library = bench::scratchDir() + "/list.mdb";
    {
        store::ctreebook book;
        if (!book.createBookMDB(library) || !book.openDB(library)) throw std::runtime_error("no library");
        classId = book.insertPathBT("Many", 1);
        const store::Bytes content(300, 'a');
        for (int i = 0; i < 10000; ++i)
            if (book.insertRec(classId, "Document " + std::to_string(i), "txt", content) == 0)
                throw std::runtime_error("insert failed");
        // The class keeps its size, as after its first listing: a listing then writes nothing,
        // and no content index update follows it into the timed runs.
        if (!book.changeSize(classId, book.sizePid(classId, true))) throw std::runtime_error("no class size");
    }
    window = browser_bench::windowOn(library).release();
    window->showBookClass(classId);
    if (window->ListView1->topLevelItemCount() != 10000) throw std::runtime_error("list not filled");
    for (int i = 0; i < window->ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = window->ListView1->topLevelItem(i);
        rows.push_back({{row->text(0), row->text(1), row->text(2), row->text(3), row->text(4)}, row->icon(0)});
    }
}

// The events a filled list leaves: the rows it posts, its delayed layout, then the paint the
// layout asks for, each posted by the one before. One pass ends at its own timer and may leave
// the later ones to whichever side runs next; a few passes let each side pay for its own.
void settle() {
    for (int pass = 0; pass < 3; ++pass) platform::yield(0);
}

void insertPrepared() {
    QTreeWidget* list = window->ListView1;
    list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const ShownRow& shown : rows) {
        auto* item = new QTreeWidgetItem(shown.texts);
        if (!shown.icon.isNull()) item->setIcon(0, shown.icon);
        items.push_back(item);
    }
    list->addTopLevelItems(items);
    settle();
    benchmark::DoNotOptimize(list->topLevelItemCount());
}

}  // namespace

void registerBenchmarks() {
    bench::pair(
        "fill_list",
        [] {
            window->showBookClass(classId);
            settle();
            benchmark::DoNotOptimize(window->ListView1->topLevelItemCount());
        },
        // One sample is a few fills; on a shared machine samples of either side vary by half,
        // so more pairs than usual keep the median ratio still.
        insertPrepared, setUp, 21);
}
