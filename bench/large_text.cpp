// A 50 MB novel in code page 936, imported into a library as `vlib import` imports a text file
// (chapters, paragraphs of Chinese sentences, Windows line ends), shown in the main window's
// text pane and in the full-screen reader:
//   large_text_open         its first screen against that of a 50 KB story (flat in size: <= 2)
//   large_text_vs_plain     its first screen against QPlainTextEdit::setPlainText of the decoded
//                           text and its first paint (<= 0.1)
//   large_text_memory       the peak memory growth while it is shown against its size (<= 3)
//   reader_large_text_open  the reader handed its whole text against the 50 KB story (<= 2)
//   large_text_jump         the caret moved to its last character and painted, against its
//                           first screen (<= 1.5)
// Every side ends with the event pass that paints the window. The novel is read on the event
// loop after its first screen: the memory is taken once it is whole, and the jump, as a reader
// presses Ctrl+End, once it is whole too (the wait for it is not timed).
#include "browser_support.h"
#include "support/bench.h"

#include "platform/pump.h"
#include "reader/form_book.h"
#include "util/codepage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

// Left to the end of the process: the windows outlive the benchmark runs.
browser::MainWindow* window = nullptr;
reader::FormBook* book = nullptr;
QPlainTextEdit* plain = nullptr;
QString novelText, storyText;
int32_t novelId = 0, storyId = 0;
size_t novelBytes = 0;

// About `bytes` bytes of a novel in code page 936.
util::Bytes novel(size_t bytes) {
    const std::string sentences[] = {"天下大势，分久必合，合久必分。", "周末七国分争，并入于秦。",
                                     "及秦灭之后，楚、汉分争，又并入于汉。", "“且说那人姓甚名谁？”他问道。"};
    std::string text;
    text.reserve(bytes * 3 / 2 + 1024);
    size_t ansi = 0;  // two bytes a Chinese character, one for ASCII
    for (int paragraph = 0; ansi < bytes; ++paragraph) {
        std::string line;
        if (paragraph % 300 == 0) line = "第" + std::to_string(paragraph / 300 + 1) + "章 风起\r\n";
        else {
            line = "　　";
            for (int i = 0; i < 3 + paragraph % 7; ++i) line += sentences[(paragraph + i) % 4];
            line += "\r\n";
        }
        text += line;
        ansi += line.size() * 2 / 3 + 2;
    }
    return util::utf8ToAnsi(text);
}

int32_t importText(store::ctreebook& library, int32_t cls, const std::string& name, size_t bytes) {
    const util::Bytes ansi = novel(bytes);
    const std::string file = bench::scratchDir() + "/" + name + ".txt";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(ansi.data()), std::streamsize(ansi.size()));
    if (name == "novel") novelBytes = ansi.size();
    return library.insertFile(cls, file);
}

void setUp() {
    if (window) return;
    setenv("VYNE_HOME", bench::scratchDir().c_str(), 1);
    const std::string libraryFile = bench::scratchDir() + "/novels.mdb";
    {
        store::ctreebook library;
        if (!library.createBookMDB(libraryFile) || !library.openDB(libraryFile)) throw std::runtime_error("no library");
        const int32_t cls = library.insertPathBT("Novels", 1);
        novelId = importText(library, cls, "novel", 50u << 20);
        storyId = importText(library, cls, "story", 50u << 10);
        if (novelId == 0 || storyId == 0) throw std::runtime_error("no document");
    }
    window = browser_bench::windowOn(libraryFile).release();
    window->showBookDoc(novelId);
    novelText = window->rt1->toPlainText();
    window->showBookDoc(storyId);
    storyText = window->rt1->toPlainText();
    if (novelText.size() < 20'000'000 || storyText.size() < 20'000) throw std::runtime_error("text not shown");
    platform::yield(0);

    plain = new QPlainTextEdit;
    plain->setFont(window->rt1->font());
    plain->resize(window->rt1->size());
    plain->show();
    book = new reader::FormBook({}, {});
    book->resize(1000, 700);
}

void showDocument(int32_t id) {
    window->showBookDoc(id);
    platform::yield(0);
    benchmark::DoNotOptimize(window->rt1->topOffset());
}

// The rest of the novel read, on the event loop as the window reads it.
void untilWhole() {
    while (window->rt1->loading()) platform::yield(0);
}

void openReader(const QString& text) {
    book->hide();
    book->setBuffer(text);
    book->setSelstart(0);
    book->show();
    platform::yield(0);
    benchmark::DoNotOptimize(book->rt1->topOffset());
}

long statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(strlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The highest resident size while the novel comes into the window, above what it was before
// (with the story shown and freed memory given back), taken once the whole novel is read.
double memoryGrowthShowingTheNovel() {
    showDocument(storyId);
    malloc_trim(0);
    const long before = statusKb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak from now
    showDocument(novelId);
    untilWhole();
    return double(statusKb("VmHWM:") - before) * 1024.0;
}

// Seconds that work takes.
double secondsOf(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

void registerBenchmarks() {
    setUp();
    bench::figure("large_text_memory", memoryGrowthShowingTheNovel(), double(novelBytes));
    bench::pair(
        "large_text_open", [] { showDocument(novelId); }, [] { showDocument(storyId); }, setUp);
    bench::pair(
        "large_text_vs_plain", [] { showDocument(novelId); },
        [] {
            plain->setPlainText(novelText);
            platform::yield(0);
            benchmark::DoNotOptimize(plain->document()->blockCount());
        },
        setUp);
    bench::pair(
        "reader_large_text_open", [] { openReader(novelText); }, [] { openReader(storyText); }, setUp);
    bench::sampled(
        "large_text_jump",
        [] {
            showDocument(novelId);
            untilWhole();
            return secondsOf([] {
                window->rt1->setCaretOffset(window->rt1->length());
                platform::yield(0);
                benchmark::DoNotOptimize(window->rt1->topOffset());
            });
        },
        [] { return secondsOf([] { showDocument(novelId); }); }, setUp, 9);
}
