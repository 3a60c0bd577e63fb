#include "VeltranePatterns/Source/ToolPaths/OrderedRegionFills.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include <sched.h>

namespace VeltranePatterns {

namespace {

// Below this many vertices a region is filled where it is given: handing it
// to a worker and waking it would take about as long.
constexpr std::size_t verticesWorthAWorker = 256;

} // namespace

OrderedRegionFills::OrderedRegionFills(std::size_t mostWorkers) : mostWorkers_(mostWorkers) {}

OrderedRegionFills::~OrderedRegionFills() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear(); // what no worker has begun is not wanted any more
    }
    jobWaiting_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

std::size_t OrderedRegionFills::defaultWorkers() {
    // The processors this process may run on, which a container or an
    // affinity mask may hold to fewer than the machine has.
    std::size_t processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        processors = static_cast<std::size_t>(CPU_COUNT(&allowed));
    }
    return std::min<std::size_t>(processors > 1 ? processors - 1 : 0, 7);
}

bool OrderedRegionFills::worthAWorker(std::size_t vertices) {
    return vertices >= verticesWorthAWorker;
}

std::size_t OrderedRegionFills::add(std::vector<Coordinate> outline) {
    std::unique_lock lock(mutex_);
    const std::size_t number = jobs_.size();
    Job& job = jobs_.emplace_back();
    job.outline = std::move(outline);
    job.budget = ImportBudget::current();
    // With every worker started and as many jobs already waiting, the
    // caller fills this one itself: the queue, and the outlines it holds,
    // stay short, and the caller's processor works too.
    const bool workersBusy = workers_.size() == mostWorkers_ && waiting_.size() >= mostWorkers_;
    if (!worthAWorker(job.outline.size()) || workersBusy) {
        // No worker ever holds a job that was not waiting, so this one is
        // the caller's alone while it fills it.
        lock.unlock();
        fill(job);
        return number;
    }
    waiting_.push_back(&job);
    ++unfinished_;
    if (idleWorkers_ < waiting_.size() && workers_.size() < mostWorkers_) {
        try {
            workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had: the workers there are, or the caller in
            // takeAll, fill what waits.
            mostWorkers_ = workers_.size();
        }
    }
    lock.unlock();
    jobWaiting_.notify_one();
    return number;
}

std::vector<FilledRegion> OrderedRegionFills::takeAll() {
    std::unique_lock lock(mutex_);
    // The caller fills what no worker has taken yet instead of only waiting.
    while (!waiting_.empty()) {
        Job* job = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        fill(*job);
        lock.lock();
        --unfinished_;
    }
    jobDone_.wait(lock, [this] { return unfinished_ == 0; });
    std::deque<Job> jobs = std::exchange(jobs_, {});
    lock.unlock();
    std::vector<FilledRegion> filled;
    filled.reserve(jobs.size());
    for (Job& job : jobs) {
        if (job.failure) {
            std::rethrow_exception(job.failure);
        }
        filled.push_back(std::move(job.filled));
    }
    return filled;
}

void OrderedRegionFills::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idleWorkers_;
        jobWaiting_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        --idleWorkers_;
        if (waiting_.empty()) {
            return; // stopping
        }
        Job* job = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        fill(*job);
        lock.lock();
        if (--unfinished_ == 0) {
            jobDone_.notify_all();
        }
    }
}

void OrderedRegionFills::fill(Job& job) {
    // The fill draws on the budget of the import that gave the region,
    // whichever thread fills it.
    const ImportBudget::Scope budgetScope(job.budget);
    try {
        // The fill works in the outline's own room, which it lets go of.
        job.filled = fillRegion(std::move(job.outline));
    } catch (...) {
        job.failure = std::current_exception();
    }
    job.outline = std::vector<Coordinate>(); // what is left of it is not needed any more
}

} // namespace VeltranePatterns
