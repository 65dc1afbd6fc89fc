// Shared set-up of the main-window benchmarks: a Qt application and a window on a library.
#pragma once

#include "browser/main_window.h"
#include "platform/pump.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <memory>
#include <stdexcept>

namespace browser_bench {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Opening a library starts its content index build on a worker thread, which reports through
// the event loop: a figure taken meanwhile shares the processor with the build and pays for its
// reports in its own event passes. Waits for the build to end.
inline void awaitContentIndex(browser::MainWindow& window) {
    const QDeadlineTimer deadline(300000);
    while (window.contentIndexer().running()) {
        if (deadline.hasExpired()) throw std::runtime_error("the content index build did not end");
        platform::yield(1);
    }
}

// A shown window without run-time viewers, on the library, its content index built.
inline std::unique_ptr<browser::MainWindow> windowOn(const std::string& library) {
    ensureApplication();
    browser::MainWindowSeams seams;
    seams.makeViewer = [](platform::ViewerKind, QWidget*) { return std::unique_ptr<platform::Viewer>(); };
    auto window = std::make_unique<browser::MainWindow>(std::move(seams));
    window->resize(1000, 700);
    window->show();
    window->loadWindow(QString::fromStdString(library));
    awaitContentIndex(*window);
    return window;
}

}  // namespace browser_bench
