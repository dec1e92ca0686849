// The computer's state for the system compartments: processor load, memory,
// volumes and network rates, sampled on the blocking pool by one reader kept
// for the whole process, so that the load and the rates cover the time
// between two successive calls of any caller.
#pragma once

#include "../base/command_result.h"

#include <chrono>
#include <functional>

namespace commands {

// The first call primes the reader and waits this long before its first
// processor sample, so that it answers a load measured over that time.
constexpr std::chrono::milliseconds SYS_STATS_PRIME{260};
// Rates are never divided by less than this many seconds.
constexpr double SYS_STATS_MIN_ELAPSED = 0.2;

// The SysStats record, sampled on the blocking pool.
CommandResult sys_stats();

// The sample itself, on the calling thread, under the sampler's lock.
CommandResult sys_stats_blocking();

// The clock and the priming sleep the sampler uses (tests replace them; an
// empty function is the real one).
struct SysStatsClock {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
};
void sys_stats_set_clock(SysStatsClock clock);

// Forgets the reader, so that the next call primes again (tests).
void sys_stats_reset_for_tests();

}  // namespace commands
