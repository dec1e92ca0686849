/*
 * Runs callers' work on three asio thread pools, each built by the first call that needs it.
 * General and blocking work goes straight to its pool, while network work first enters a queue
 * whose own thread picks what may start. Each finished network run reports back to the queue,
 * which frees its place and wakes that thread. Shutdown ends the queue thread before the pools,
 * because that thread posts to the network pool, and frees the queue last.
 */
#include "runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace runtime {
namespace {

// Guards the three pool pointers and NETWORK_QUEUE. The queue thread takes it through network()
// while holding the queue's m, so code that holds this lock must not lock m.
std::mutex POOLS_LOCK;
asio::thread_pool* TASK_POOL = nullptr;
asio::thread_pool* BLOCKING_POOL = nullptr;
asio::thread_pool* NETWORK_POOL = nullptr;

asio::thread_pool& tasks() {
    std::lock_guard<std::mutex> g(POOLS_LOCK);
    if (!TASK_POOL) {
        // hardware_concurrency() may answer 0 when the count is unknown; the pool still gets two
        // workers.
        unsigned n = std::max(2u, std::thread::hardware_concurrency());
        TASK_POOL = new asio::thread_pool(n);
    }
    return *TASK_POOL;
}

asio::thread_pool& blocking() {
    std::lock_guard<std::mutex> g(POOLS_LOCK);
    // Blocking work waits far more than it computes: a larger pool keeps one
    // slow child process from holding up the others.
    if (!BLOCKING_POOL) BLOCKING_POOL = new asio::thread_pool(16);
    return *BLOCKING_POOL;
}

asio::thread_pool& network() {
    std::lock_guard<std::mutex> g(POOLS_LOCK);
    if (!NETWORK_POOL) NETWORK_POOL = new asio::thread_pool(NETWORK_THREADS);
    return *NETWORK_POOL;
}

struct NetworkItem {
    std::string key;
    Clock::time_point deadline;
    std::function<void()> run;
    std::function<void()> expired;
};

// The turns of the network pool: one thread hands each waiting item to the
// pool when the pool and its key have room, and answers the ones whose
// deadline passes first. Every field is guarded by m.
struct NetworkQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<NetworkItem> waiting;
    std::unordered_map<std::string, unsigned> running_by_key;
    unsigned running = 0;
    bool changed = false;
    bool stop = false;
    std::thread turns;

    void loop();
    void finished(const std::string& key);
};

NetworkQueue* NETWORK_QUEUE = nullptr;

void NetworkQueue::finished(const std::string& key) {
    std::lock_guard<std::mutex> g(m);
    --running;
    auto it = running_by_key.find(key);
    // An entry goes when its count reaches zero, so the map does not grow with every server ever
    // used.
    if (it != running_by_key.end() && --it->second == 0) running_by_key.erase(it);
    changed = true;
    cv.notify_all();
}

// One pass walks the waiting items from oldest to newest under the lock, then sleeps until
// something changes or the earliest deadline comes. With four runs under one key, a fifth is
// stepped over and a later item with another key can start, provided fewer than eight run in all.
void NetworkQueue::loop() {
    std::unique_lock<std::mutex> lk(m);
    while (!stop) {
        changed = false;
        std::vector<std::function<void()>> late;
        const auto now = Clock::now();
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->deadline <= now) {
                late.push_back(std::move(it->expired));
                it = waiting.erase(it);
                continue;
            }
            unsigned& by_key = running_by_key[it->key];
            if (running >= NETWORK_THREADS || by_key >= NETWORK_PER_KEY) {
                // The lookup above created this entry with 0 when the key had no run; it is taken
                // out again if the pool is full.
                if (by_key == 0) running_by_key.erase(it->key);
                ++it;
                continue;
            }
            ++running;
            ++by_key;
            asio::post(network(), [this, key = it->key, run = std::move(it->run)] {
                try {
                    run();
                } catch (...) {
                }
                finished(key);
            });
            it = waiting.erase(it);
        }
        if (!late.empty()) {
            lk.unlock();
            // The callbacks run unlocked, so one of them may call post_network without blocking on
            // m. The waiting list may have changed meanwhile, hence a new pass instead of a sleep.
            for (auto& f : late)
                if (f) f();
            lk.lock();
            continue;
        }
        if (waiting.empty()) {
            cv.wait(lk, [this] { return stop || changed; });
        } else {
            auto first = waiting.front().deadline;
            // Deadlines need not follow arrival order, so the earliest is searched over the whole
            // list.
            for (const auto& w : waiting) first = std::min(first, w.deadline);
            cv.wait_until(lk, first, [this] { return stop || changed; });
        }
    }
}

NetworkQueue& network_queue() {
    std::lock_guard<std::mutex> g(POOLS_LOCK);
    if (!NETWORK_QUEUE) {
        NETWORK_QUEUE = new NetworkQueue();
        NETWORK_QUEUE->turns = std::thread([q = NETWORK_QUEUE] { q->loop(); });
    }
    return *NETWORK_QUEUE;
}

}  // namespace

void spawn(std::function<void()> task) { asio::post(tasks(), std::move(task)); }

void post_blocking(std::function<void()> fn) { asio::post(blocking(), std::move(fn)); }

void post_network(std::string key, Clock::time_point deadline, std::function<void()> run,
                  std::function<void()> expired) {
    NetworkQueue& q = network_queue();
    std::lock_guard<std::mutex> g(q.m);
    q.waiting.push_back({std::move(key), deadline, std::move(run), std::move(expired)});
    q.changed = true;
    q.cv.notify_all();
}

void shutdown() {
    NetworkQueue* q;
    {
        std::lock_guard<std::mutex> g(POOLS_LOCK);
        q = NETWORK_QUEUE;
        NETWORK_QUEUE = nullptr;
    }
    if (q) {
        {
            std::lock_guard<std::mutex> g(q->m);
            q->stop = true;
            // Items still waiting are dropped here: neither their run nor their expired is called.
            q->waiting.clear();
            q->cv.notify_all();
        }
        q->turns.join();
    }
    asio::thread_pool* t;
    asio::thread_pool* b;
    asio::thread_pool* n;
    {
        std::lock_guard<std::mutex> g(POOLS_LOCK);
        t = TASK_POOL;
        b = BLOCKING_POOL;
        n = NETWORK_POOL;
        TASK_POOL = BLOCKING_POOL = NETWORK_POOL = nullptr;
    }
    for (asio::thread_pool* pool : {t, b, n})
        if (pool) { pool->join(); delete pool; }
    // Runs on the pool still held the queue: it goes once they have ended.
    delete q;
}

}  // namespace runtime
