#include "runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <mutex>
#include <thread>

namespace runtime {
namespace {

std::mutex POOLS_LOCK;
asio::thread_pool* TASK_POOL = nullptr;
asio::thread_pool* BLOCKING_POOL = nullptr;
asio::thread_pool* NETWORK_POOL = nullptr;

asio::thread_pool& tasks() {
    std::lock_guard<std::mutex> g(POOLS_LOCK);
    if (!TASK_POOL) {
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

}  // namespace

void spawn(std::function<void()> task) { asio::post(tasks(), std::move(task)); }

void post_blocking(std::function<void()> fn) { asio::post(blocking(), std::move(fn)); }

void post_network(std::function<void()> fn) { asio::post(network(), std::move(fn)); }

void shutdown() {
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
}

}  // namespace runtime
