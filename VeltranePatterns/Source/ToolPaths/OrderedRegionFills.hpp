#pragma once
// Fills regions on worker threads while the caller reads on, and hands each
// region's polygons back in the order the regions were given. A photoplot's
// copper zones are hundreds of regions of thousands of vertices each, whose
// fills do not depend on one another; filled one after the other, they are
// most of the time an import takes.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "VeltranePatterns/Source/Geometry/Coordinate.hpp"
#include "VeltranePatterns/Source/Import/ImportBudget.hpp"
#include "VeltranePatterns/Source/ToolPaths/RegionFill.hpp"

namespace VeltranePatterns {

class OrderedRegionFills {
  public:
    // At most this many workers; none are started until a region needs one.
    explicit OrderedRegionFills(std::size_t mostWorkers = defaultWorkers());
    // Stops the workers once the regions they hold are filled.
    ~OrderedRegionFills();
    OrderedRegionFills(const OrderedRegionFills&) = delete;
    OrderedRegionFills& operator=(const OrderedRegionFills&) = delete;

    // Gives a region to fill and its number: 0 for the first, then 1, 2...
    // A small one is filled at once on the calling thread, where a worker
    // would cost more than the fill; so is one given while every worker is
    // busy and as many regions wait.
    std::size_t add(std::vector<Coordinate> outline);
    // Waits for every region given so far and hands over their fills, in
    // the order of their numbers; the next region given is number 0 again.
    // A fill that failed (out of memory) fails this call with its error.
    std::vector<FilledRegion> takeAll();

    // One worker for each processor beside the caller's, up to seven.
    static std::size_t defaultWorkers();
    // Whether a region of so many vertices is worth handing to a worker.
    static bool worthAWorker(std::size_t vertices);

  private:
    struct Job {
        std::vector<Coordinate> outline;
        // The budget of the import that gave the region, if any.
        ImportBudget* budget = nullptr;
        FilledRegion filled;
        std::exception_ptr failure;
    };

    void work();
    static void fill(Job& job);

    std::size_t mostWorkers_;
    std::mutex mutex_;
    std::condition_variable jobWaiting_;
    std::condition_variable jobDone_;
    // Every job given since the last takeAll; a deque keeps each in place as
    // more are given, so that workers fill them outside the lock.
    std::deque<Job> jobs_;
    // The jobs no worker has taken yet, oldest first.
    std::deque<Job*> waiting_;
    // The jobs handed to workers and not yet filled.
    std::size_t unfinished_ = 0;
    std::size_t idleWorkers_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

} // namespace VeltranePatterns
