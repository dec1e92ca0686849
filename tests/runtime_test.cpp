// The task runtime's pools: work that waits on the network queues on its own
// pool, at most NETWORK_THREADS at once and NETWORK_PER_KEY under one key,
// leaves the blocking pool free, and a waiting item whose deadline passes is
// answered as expired at that moment instead of running.
#include "runtime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// Items that hold their thread until released, counted per key.
struct Held {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, unsigned> running;
    unsigned now = 0, most = 0, finished = 0, expired = 0;
    bool release = false;

    void post(const std::string& key, runtime::Clock::time_point deadline) {
        runtime::post_network(
            key, deadline,
            [this, key] {
                std::unique_lock lock(m);
                ++running[key];
                most = std::max(most, ++now);
                cv.notify_all();
                cv.wait(lock, [&] { return release; });
                --running[key];
                --now;
                ++finished;
                cv.notify_all();
            },
            [this] {
                std::lock_guard lock(m);
                ++expired;
                cv.notify_all();
            });
    }
    template <class P>
    bool wait(P p, std::chrono::milliseconds limit = 5000ms) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, limit, p);
    }
    void let_go() {
        {
            std::lock_guard lock(m);
            release = true;
        }
        cv.notify_all();
    }
};

TEST(Runtime, NetworkWaitsNeverHoldTheBlockingPoolAndOneServerHoldsPartOfThePool) {
    Held h;
    const auto far = runtime::Clock::now() + 60s;
    // Forty waits on one server that does not answer, then four on each of two others.
    for (int i = 0; i < 40; ++i) h.post("lent.test", far);
    ASSERT_TRUE(h.wait([&] { return h.running["lent.test"] == runtime::NETWORK_PER_KEY; }));
    for (int i = 0; i < 4; ++i) h.post("a.test", far);
    for (int i = 0; i < 4; ++i) h.post("b.test", far);
    ASSERT_TRUE(h.wait([&] { return h.now == runtime::NETWORK_THREADS; }));
    // The statistics, the media session and the icons still get a thread.
    EXPECT_EQ(runtime::spawn_blocking([] { return 7; }).get(), 7);
    {
        std::lock_guard lock(h.m);
        EXPECT_EQ(h.running["lent.test"], runtime::NETWORK_PER_KEY);
        EXPECT_EQ(h.running["a.test"], runtime::NETWORK_THREADS - runtime::NETWORK_PER_KEY);
        EXPECT_EQ(h.running["b.test"], 0u);
        EXPECT_EQ(h.finished, 0u);
    }
    h.let_go();
    ASSERT_TRUE(h.wait([&] { return h.finished == 48; }));
    EXPECT_EQ(h.most, runtime::NETWORK_THREADS);
    EXPECT_EQ(h.expired, 0u);
}

TEST(Runtime, AWaitingItemPastItsDeadlineExpiresThenWhileThePoolIsStillFull) {
    Held h;
    const auto far = runtime::Clock::now() + 60s;
    for (int i = 0; i < static_cast<int>(runtime::NETWORK_THREADS); ++i) h.post("k" + std::to_string(i), far);
    ASSERT_TRUE(h.wait([&] { return h.now == runtime::NETWORK_THREADS; }));
    const auto posted = runtime::Clock::now();
    h.post("bon.test", posted + 300ms);
    ASSERT_TRUE(h.wait([&] { return h.expired == 1; }));
    const auto took = runtime::Clock::now() - posted;
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 3s);
    h.let_go();
    ASSERT_TRUE(h.wait([&] { return h.finished == runtime::NETWORK_THREADS; }));
    EXPECT_EQ(h.running["bon.test"], 0u);
}

}  // namespace
