// The worker thread that builds content indexes for the window.
#include "browser/content_indexer.h"

#include "content_index/content_index.h"

namespace browser {

ContentIndexer::ContentIndexer(QObject* parent) : QObject(parent) {}

// Every flag is raised before any thread is joined. All builds wind down at once, and the wait is
// about one phase, not one per job.
ContentIndexer::~ContentIndexer() {
    for (Job& job : jobs_) job.stop->store(true);
    for (Job& job : jobs_) job.thread.join();
}

void ContentIndexer::start(const std::string& libraryFile, const std::string& treeTable,
                           const std::string& contentTable, bool rebuild,
                           std::optional<cindex::KnownChanges> known) {
    // Earlier builds are flagged and their generation retired. Only threads that have already
    // ended are joined; running ones stay in jobs_ until a later call or the destructor.
    stop();
    joinEnded();
    const uint64_t generation = ++generation_;
    running_ = true;
    // The flags are shared pointers, so the thread keeps them alive after the Job is moved into
    // jobs_ or erased.
    Job job{{}, std::make_shared<std::atomic<bool>>(false), std::make_shared<std::atomic<bool>>(false)};
    auto stopFlag = job.stop;
    auto ended = job.ended;
    // Reports are queued to this object's thread and count only while their build is the latest.
    job.thread = std::thread([this, generation, stopFlag, ended, libraryFile, treeTable, contentTable,
                              seam = phaseSeam, rebuild, known = std::move(known)] {
        cindex::BuildOptions options;
        options.rebuild = rebuild;
        if (known) options.known = &*known;
        options.stop = stopFlag.get();
        if (seam) options.phaseBegins = [&seam, stopFlag](cindex::BuildPhase phase) { seam(phase, *stopFlag); };
        // shown holds the last percent posted. For example, done 3 of 200 and done 4 of 200 both
        // give 2, so the second is not posted; total 0 gives 0.
        int shown = -1;
        options.progress = [this, generation, &shown](uint64_t done, uint64_t total) {
            const int percent = total ? static_cast<int>(done * 100 / total) : 0;
            if (percent == shown) return;
            shown = percent;
            QMetaObject::invokeMethod(this, [this, generation, percent] {
                if (generation == generation_) emit progress(percent);
            }, Qt::QueuedConnection);
        };
        cindex::Ensured ensured;
        try {
            ensured = cindex::ensureIndex(libraryFile, treeTable, contentTable, options);
        } catch (...) {
            ensured = {};  // reported as a failure; the next change tries again
        }
        QMetaObject::invokeMethod(this, [this, generation, ensured] {
            // Checked on this object's thread. A build superseded by start() or stop() changes
            // neither running_ nor emits anything.
            if (generation != generation_) return;
            running_ = false;
            // A build that stopped itself emits neither ready() nor failed().
            if (ensured.index)
                emit ready(ensured.index);
            else if (ensured.result != cindex::BuildResult::Stopped)
                emit failed();
        }, Qt::QueuedConnection);
        // Set only after the final report is queued, so joinEnded() joins a thread that has
        // nothing left but to return.
        ended->store(true);
    });
    jobs_.push_back(std::move(job));
}

void ContentIndexer::stop() {
    for (Job& job : jobs_) job.stop->store(true);
    // Every report already queued from earlier builds is dropped when it arrives.
    ++generation_;
    running_ = false;
}

void ContentIndexer::joinEnded() {
    std::erase_if(jobs_, [](Job& job) {
        if (!job.ended->load()) return false;
        job.thread.join();
        return true;
    });
}

}  // namespace browser
