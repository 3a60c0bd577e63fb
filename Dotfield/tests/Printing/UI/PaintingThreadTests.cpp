// Painting handed to a thread of Qt's pool: the caller waits for it, it runs
// on a thread of the pool (where Qt does not split its fills), also when
// called from one (without waiting on itself), and a failure reaches the
// caller.

#include <stdexcept>

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "Dotfield/Printing/UI/PaintingThread.hpp"

namespace {

bool onPoolThread() {
    return QThreadPool::globalInstance()->contains(QThread::currentThread());
}

TEST(PaintingThread, RunsOnAPoolThreadWhileTheCallerWaits) {
    bool ran = false;
    bool pooled = false;
    bool nestedPooled = false;
    bool nestedRan = false;
    Dotfield::runOnPaintingThread([&] {
        pooled = onPoolThread();
        Dotfield::runOnPaintingThread([&] {
            nestedPooled = onPoolThread();
            nestedRan = true;
        });
        ran = true;
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(pooled);
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(nestedPooled);
    EXPECT_FALSE(onPoolThread());

    EXPECT_THROW(Dotfield::runOnPaintingThread([] { throw std::runtime_error("no image"); }),
                 std::runtime_error);
    // Work after a failure runs as before.
    int runs = 0;
    for (int i = 0; i < 3; ++i) {
        Dotfield::runOnPaintingThread([&runs] { ++runs; });
    }
    EXPECT_EQ(runs, 3);
}

} // namespace
