/*
 * Runs work on a reserved thread of Qt's global pool and blocks until it ends, rethrowing its
 * exception in the caller; on a pool thread, or without a pool, it runs in place.
 */
#include "Dotfield/Printing/UI/PaintingThread.hpp"

#include <exception>

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace Dotfield {

void runOnPaintingThread(const std::function<void()>& work) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        work();
        return;
    }
    QSemaphore done;
    std::exception_ptr failure;
    // A reserved thread starts at once, however busy the pool is.
    pool->reserveThread();
    pool->startOnReservedThread([&work, &done, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        done.release();
    });
    // This wait keeps the locals the lambda captures by reference alive until the work ends.
    done.acquire();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace Dotfield
