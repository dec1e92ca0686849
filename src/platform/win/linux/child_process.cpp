/*
 * Keeps a one-way ended flag under a mutex and wakes its waiters, while a thread-local pointer
 * tells model code which process it runs as.
 */
#include "child_process.h"

#include <atomic>

namespace win::on_linux {

namespace {

thread_local std::shared_ptr<ChildProcess> CURRENT;
std::atomic<unsigned> ENDED_CHILDREN{0};

}  // namespace

void ChildProcess::end() {
    {
        std::lock_guard lock(mutex_);
        // A repeated call returns here, so each process counts once in ENDED_CHILDREN.
        if (ended_) return;
        ended_ = true;
    }
    ENDED_CHILDREN.fetch_add(1);
    cv_.notify_all();
}

bool ChildProcess::ended() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

bool ChildProcess::wait_until_ended(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return ended_; });
}

std::shared_ptr<ChildProcess> current_child() { return CURRENT; }

ChildScope::ChildScope(std::shared_ptr<ChildProcess> child) : previous_(std::move(CURRENT)) {
    CURRENT = std::move(child);
}

// Puts the outer scope's process back, so nested scopes must close in reverse order.
ChildScope::~ChildScope() { CURRENT = std::move(previous_); }

unsigned ended_children() { return ENDED_CHILDREN.load(); }

}  // namespace win::on_linux
