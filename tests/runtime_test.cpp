// The task runtime's pools: work that waits on the network queues on its own
// pool, at most NETWORK_THREADS at once, and leaves the blocking pool free.
#include "runtime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

TEST(Runtime, NetworkWaitsNeverHoldTheBlockingPool) {
    std::mutex m;
    std::condition_variable cv;
    unsigned running = 0, most = 0, finished = 0;
    bool release = false;
    // Forty waits on a server that does not answer, more than either pool has threads.
    for (int i = 0; i < 40; ++i) {
        runtime::post_network([&] {
            std::unique_lock lock(m);
            most = std::max(most, ++running);
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            --running;
            ++finished;
            cv.notify_all();
        });
    }
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return running == runtime::NETWORK_THREADS; });
    }
    // The statistics, the media session and the icons still get a thread.
    EXPECT_EQ(runtime::spawn_blocking([] { return 7; }).get(), 7);
    {
        std::unique_lock lock(m);
        EXPECT_EQ(finished, 0u);
        release = true;
    }
    cv.notify_all();
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return finished == 40; });
    EXPECT_EQ(most, runtime::NETWORK_THREADS);
}

}  // namespace
