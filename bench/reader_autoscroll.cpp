// The full-screen reader's auto-scroll over a 1 MB text at level 0, paced by the display. bench/run
// runs this program on Xvfb, where frames are really presented.
// - autoscroll_smoothness: the 95th-percentile interval between painted frames that moved the
//   text, while a second process keeps one core busy, against the display's frame interval;
// - autoscroll_cpu: the process's processor time per wall time while scrolling, against the
//   same for a bare text widget scrolled at the same speed by a QTimer.
#include "browser_support.h"
#include "support/bench.h"

#include "platform/pump.h"
#include "reader/form_book.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kScrollMs = 5'000;

// Left to the end of the process, as the application.
reader::FormBook* book = nullptr;
QTextEdit* peer = nullptr;

QString oneMegabyteOfText() {
    const QString line = QStringLiteral("春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。The quick brown fox jumps over the lazy dog.\n");
    QString text;
    for (qsizetype bytes = 0; bytes < 1024 * 1024; bytes += line.toUtf8().size()) text += line;
    return text;
}

void setUp() {
    if (book) return;
    browser_bench::ensureApplication();
    const QString text = oneMegabyteOfText();
    book = new reader::FormBook({}, {});
    book->resize(1280, 800);
    book->setBuffer(text);
    book->show();
    platform::yield(0);
    if (book->rt1->verticalScrollBar()->maximum() < 100'000) throw std::runtime_error("text not shown");
    peer = new QTextEdit;
    peer->setReadOnly(true);
    peer->setFont(book->rt1->font());
    peer->resize(book->rt1->size());
    peer->setPlainText(text);
    peer->document()->documentLayout()->documentSize();
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Times of the painted frames of a widget's viewport that show the text moved.
class FrameLog : public QObject {
public:
    FrameLog(QAbstractScrollArea* area) : area_(area) {
        area_->viewport()->installEventFilter(this);
        clock_.start();
    }
    ~FrameLog() override { area_->viewport()->removeEventFilter(this); }
    std::vector<double> intervalsMs() const {
        std::vector<double> out;
        for (size_t i = 1; i < frames_.size(); ++i) out.push_back(frames_[i] - frames_[i - 1]);
        return out;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const int at = area_->verticalScrollBar()->value();
        if (event->type() == QEvent::Paint && at != lastPainted_) {
            lastPainted_ = at;
            frames_.push_back(double(clock_.nsecsElapsed()) / 1e6);
        }
        return false;
    }

private:
    QAbstractScrollArea* area_;
    QElapsedTimer clock_;
    std::vector<double> frames_;
    int lastPainted_ = -1;
};

struct ScrollRun {
    std::vector<double> frameIntervalsMs;
    double processorShare = 0;
};

// Runs the reader's auto-scroll at level 0 from the top for kScrollMs of wall time.
ScrollRun scrollReader() {
    reader::ReaderShared shared;
    shared.wSleep = 0;
    book->setShared(shared);
    book->rt1->verticalScrollBar()->setValue(0);
    platform::yield(0);
    ScrollRun run;
    FrameLog log(book->rt1);
    QElapsedTimer wall;
    const double processorAtStart = processorSeconds();
    QTimer::singleShot(kScrollMs, Qt::PreciseTimer, book, [&] {
        run.processorShare = (processorSeconds() - processorAtStart) / (double(wall.nsecsElapsed()) / 1e9);
        book->requestStop();
    });
    wall.start();
    book->autoScroll();
    run.frameIntervalsMs = log.intervalsMs();
    return run;
}

// The peer: a bare text widget whose scroll bar a QTimer moves once a display frame, by the
// elapsed time at level 0's speed.
double scrollPeerLoad() {
    book->hide();
    peer->show();
    QScrollBar* bar = peer->verticalScrollBar();
    bar->setValue(0);
    platform::yield(0);
    const double pixelsPerMs = reader::autoScrollSpeed(0) / 1000.0;
    QEventLoop loop;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(int(std::lround(platform::FramePacer(peer).frameMs())));
    QElapsedTimer wall;
    QObject::connect(&frames, &QTimer::timeout, [&] { bar->setValue(int(double(wall.elapsed()) * pixelsPerMs)); });
    QTimer::singleShot(kScrollMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    const double processorAtStart = processorSeconds();
    wall.start();
    frames.start();
    loop.exec();
    const double share = (processorSeconds() - processorAtStart) / (double(wall.nsecsElapsed()) / 1e9);
    peer->hide();
    book->show();
    platform::yield(0);
    return share;
}

// A second process that keeps one core busy while it lives.
class BusyCore {
public:
    BusyCore() : pid_(fork()) {
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            volatile double x = 1;
            for (;;) x = x * 1.0000001 + 1e-9;
        }
    }
    ~BusyCore() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

private:
    pid_t pid_;
};

double percentile95(std::vector<double> v) {
    if (v.size() < 20) throw std::runtime_error("too few frames painted to judge smoothness");
    std::sort(v.begin(), v.end());
    return v[size_t(std::ceil(0.95 * double(v.size()))) - 1];
}

double frameIntervalP95WithACoreBusy() {
    const BusyCore load;
    return percentile95(scrollReader().frameIntervalsMs);
}

}  // namespace

void registerBenchmarks() {
    bench::sampled("autoscroll_smoothness", frameIntervalP95WithACoreBusy,
                   [] { return platform::FramePacer(book).frameMs(); }, setUp);
    bench::sampled("autoscroll_cpu", [] { return scrollReader().processorShare; }, scrollPeerLoad, setUp);
}
