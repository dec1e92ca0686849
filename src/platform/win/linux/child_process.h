// The life of a modelled program that the caller waits for (run_program):
// the model runs on a thread of its own as the "process", and the caller that
// gives up on it at its time limit ends it, as TerminateProcess would. A model
// that waits for something (a program that hangs) waits through
// wait_until_ended, so that ending it really ends it.
#pragma once

#include "../programs.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace win::on_linux {

class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(RunOptions options) : options_(std::move(options)) {}
    // What the caller hands the process (its standard input, the output cap).
    const RunOptions& options() const { return options_; }
    // Ends the process: every wait_until_ended returns. [any thread]
    void end();
    bool ended() const;
    // Waits until the process is ended, at most `limit`; true when ended.
    bool wait_until_ended(std::chrono::milliseconds limit) const;

private:
    RunOptions options_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool ended_ = false;
};

// The process the calling thread runs as, set for the scope of one model run;
// null on a thread that runs no waited-for program (start_program runs its
// quick models on the caller's thread, where nothing can end them).
std::shared_ptr<ChildProcess> current_child();

class ChildScope {
public:
    explicit ChildScope(std::shared_ptr<ChildProcess> child);
    ~ChildScope();
    ChildScope(const ChildScope&) = delete;
    ChildScope& operator=(const ChildScope&) = delete;

private:
    std::shared_ptr<ChildProcess> previous_;
};

// How many modelled processes their callers have ended since the program
// started (tests compare it before and after).
unsigned ended_children();

}  // namespace win::on_linux
