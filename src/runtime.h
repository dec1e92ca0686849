// The asynchronous task runtime: a pool of task workers, a separate blocking
// pool for work that waits on the system (child processes, disks) and a
// network pool for work that waits on a server. All are fixed-size asio thread
// pools created once for the process.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

namespace runtime {

// Starts a detached task on a task worker. Nobody waits for it.
void spawn(std::function<void()> task);

// Queues fn on the blocking pool and returns at once; nobody waits for it.
void post_blocking(std::function<void()> fn);

// Queues run on the network pool under key (the server an address names) and
// returns at once. Waits on the network (a server that never answers holds its
// thread until the fetch's time limit) run there, so they never hold the
// blocking pool's threads that the system statistics, the media session and
// the desktop icons need. At most NETWORK_THREADS run at once and at most
// NETWORK_PER_KEY of them under one key, so one slow server holds only part of
// the pool; the others wait their turn in arrival order, the first whose key
// has room going first. A waiting one whose deadline passes before its turn is
// never run: expired is called instead, at that moment, from the queue's own
// thread.
using Clock = std::chrono::steady_clock;
void post_network(std::string key, Clock::time_point deadline, std::function<void()> run,
                  std::function<void()> expired);
inline constexpr unsigned NETWORK_THREADS = 8;
inline constexpr unsigned NETWORK_PER_KEY = 4;

// Runs fn on the blocking pool and returns its future; a task awaits it with get().
template <class F>
auto spawn_blocking(F&& fn) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto p = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
    auto fut = p->get_future();
    post_blocking([p] { (*p)(); });
    return fut;
}

// Stops the pools and joins their threads (tests and process end).
void shutdown();

}  // namespace runtime
