/*
 * Samples processor load, memory, volumes and network traffic into one JSON record. sys_stats runs
 * sys_stats_blocking on the pool and turns the exceptions that reach it into failures. The load
 * and the rates are differences from the preceding sample, so the reader, the last sums and their
 * time stay in SYS_STATS_STATE, and SYS_STATS_MUTEX is held for the whole sample. An empty state
 * is primed first: a processor sample, a wait, then the network baseline. The replaceable clock
 * has its own mutex, taken briefly inside the sampler's lock.
 */
#include "sys_stats.h"

#include "../platform/win/handles.h"
#include "../platform/win/system_info.h"
#include "../platform/win/text.h"
#include "../runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace commands {

namespace {

const char16_t* const IDLE_COUNTER = u"\\Processor(_Total)\\% Idle Time";

// The system information reader: its processor counter is opened once and
// sampled on demand; memory, volumes and interfaces are read afresh.
class SystemReader {
public:
    SystemReader() {
        if (win::PdhOpenQueryW(nullptr, 0, &query_) != win::ERROR_SUCCESS_PDH) {
            query_ = nullptr;
            return;
        }
        // The English counter path works whatever the display language of Windows. When the
        // counter cannot be added, refresh_cpu returns early and the load stays at 0.
        if (win::PdhAddEnglishCounterW(query_, IDLE_COUNTER, 0, &counter_) != win::ERROR_SUCCESS_PDH) counter_ = nullptr;
    }
    ~SystemReader() {
        // Closing the query also releases the counter added to it, so counter_ needs no release of
        // its own.
        if (query_) win::PdhCloseQuery(query_);
    }
    // The reader owns the query handle; a copy would close it a second time.
    SystemReader(const SystemReader&) = delete;
    SystemReader& operator=(const SystemReader&) = delete;

    // Takes a processor sample. A load that cannot be computed (a single
    // sample so far, a missing counter, a value out of range) leaves the
    // previous one, 0 at first, so the load is always a number from 0 to 100.
    void refresh_cpu() {
        if (!query_ || !counter_) return;
        // Idle time is a rate worked out between two collections, which is why prime collects once
        // before the first real sample.
        if (win::PdhCollectQueryData(query_) != win::ERROR_SUCCESS_PDH) return;
        win::PDH_FMT_COUNTERVALUE value;
        if (win::PdhGetFormattedCounterValue(counter_, win::PDH_FMT_DOUBLE, nullptr, &value) != win::ERROR_SUCCESS_PDH)
            return;
        const auto status = static_cast<win::PDH_STATUS>(value.CStatus);
        if (status != win::PDH_CSTATUS_VALID_DATA && status != win::PDH_CSTATUS_NEW_DATA) return;
        if (!std::isfinite(value.doubleValue)) return;
        // The load is what idle time leaves: 87.5 idle gives 12.5. Rounding can push idle slightly
        // over 100, and the clamp then gives 0 rather than a negative load.
        cpu_ = static_cast<float>(std::clamp(100.0 - value.doubleValue, 0.0, 100.0));
    }
    float cpu() const { return cpu_; }

private:
    win::PDH_HQUERY query_ = nullptr;
    win::PDH_HCOUNTER counter_ = nullptr;
    float cpu_ = 0;
};

struct Totals {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// What one sample leaves for the next. previous and previous_call belong together: the byte
// difference is divided by the time since previous_call, so both must move on in the same call.
struct SysStatsState {
    std::unique_ptr<SystemReader> reader;
    std::chrono::steady_clock::time_point previous_call;
    Totals previous;
};

std::mutex SYS_STATS_MUTEX;
std::optional<SysStatsState> SYS_STATS_STATE;

std::mutex CLOCK_MUTEX;
SysStatsClock CLOCK;

std::chrono::steady_clock::time_point now() {
    std::function<std::chrono::steady_clock::time_point()> f;
    {
        // The function is copied under the lock and called after its release, so a replacement
        // clock may run long or set the clock again without blocking on CLOCK_MUTEX.
        std::lock_guard lock(CLOCK_MUTEX);
        f = CLOCK.now;
    }
    return f ? f() : std::chrono::steady_clock::now();
}

void sleep_for(std::chrono::milliseconds d) {
    std::function<void(std::chrono::milliseconds)> f;
    {
        std::lock_guard lock(CLOCK_MUTEX);
        f = CLOCK.sleep;
    }
    if (f) f(d);
    else std::this_thread::sleep_for(d);
}

// The sums of every interface's cumulative counters; none when the table
// cannot be read.
Totals interface_totals() {
    Totals t;
    win::MIB_IF_TABLE2* table = nullptr;
    if (win::GetIfTable2(&table) != 0 || !table) return t;
    for (win::ULONG i = 0; i < table->NumEntries; ++i) {
        t.received += table->Table[i].InOctets;
        t.sent += table->Table[i].OutOctets;
    }
    // The system allocated the table, so it goes back through FreeMibTable once the sums are
    // copied out.
    win::FreeMibTable(table);
    return t;
}

std::vector<std::u16string> drive_roots() {
    std::vector<win::WCHAR> buf(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto n = win::GetLogicalDriveStringsW(static_cast<win::DWORD>(buf.size()), buf.data());
        if (n == 0) return {};
        // A result that does not fit is the length needed, so the buffer grows and the call is
        // repeated. The drives may change in between, hence a few attempts before giving up with
        // an empty list.
        if (n >= buf.size()) {
            buf.assign(n + 1, 0);
            continue;
        }
        std::vector<std::u16string> roots;
        std::u16string cur;
        // The roots follow one another, each ended by a zero: "C:\", 0, "D:\", 0 has n = 8 and
        // gives two roots. Empty pieces are dropped.
        for (win::DWORD i = 0; i < n; ++i) {
            if (buf[i] == 0) {
                if (!cur.empty()) roots.push_back(cur);
                cur.clear();
            } else {
                cur += buf[i];
            }
        }
        if (!cur.empty()) roots.push_back(cur);
        return roots;
    }
    return {};
}

// DiskInfo of one volume; none when it cannot be read or its size is 0.
std::optional<json> next_disk_info(const std::u16string& root) {
    const win::UINT type = win::GetDriveTypeW(root.c_str());
    if (type == win::DRIVE_NO_ROOT_DIR) return std::nullopt;
    std::uint64_t available = 0, total = 0, total_free = 0;
    if (!win::GetDiskFreeSpaceExW(root.c_str(), &available, &total, &total_free) || total == 0) return std::nullopt;
    win::WCHAR label[262] = {};
    // A volume whose label cannot be read is still reported, with an empty name.
    if (!win::GetVolumeInformationW(root.c_str(), label, 262)) label[0] = 0;
    json d = json::object();
    d["name"] = win::utf16_to_utf8(label);
    d["mount"] = win::utf16_to_utf8(root);
    d["total"] = total;
    // This is the space available to the calling user, which a quota can make smaller than
    // total_free; it is capped so that free never exceeds total.
    d["free"] = std::min(available, total);
    d["removable"] = type == win::DRIVE_REMOVABLE;
    return d;
}

SysStatsState prime() {
    SysStatsState s;
    s.reader = std::make_unique<SystemReader>();
    s.reader->refresh_cpu();
    sleep_for(SYS_STATS_PRIME);
    // The network baseline is taken after the wait, so the first answer's rates cover only the
    // short time since priming, while its load covers the wait.
    s.previous = interface_totals();
    s.previous_call = now();
    return s;
}

}  // namespace

CommandResult sys_stats_blocking() {
    std::lock_guard lock(SYS_STATS_MUTEX);
    // Priming sleeps with the lock held, so other callers wait for it and then sample against the
    // finished state.
    if (!SYS_STATS_STATE) SYS_STATS_STATE = prime();
    auto& s = *SYS_STATS_STATE;

    s.reader->refresh_cpu();
    win::MEMORYSTATUSEX mem;
    // Throwing here leaves previous and previous_call untouched, so the next successful call
    // computes its rates over the whole longer interval.
    if (!win::GlobalMemoryStatusEx(&mem))
        throw std::runtime_error("mémoire du système illisible (erreur " + std::to_string(win::GetLastError()) + ")");
    const Totals sums = interface_totals();
    json disks = json::array();
    for (const auto& root : drive_roots())
        if (auto d = next_disk_info(root)) disks.push_back(std::move(*d));

    // The sums can fall when an interface disappears or its counters restart. Unsigned subtraction
    // would wrap to a huge value, so 500 after 900 counts as 0 bytes.
    const std::uint64_t down = sums.received >= s.previous.received ? sums.received - s.previous.received : 0;
    const std::uint64_t up = sums.sent >= s.previous.sent ? sums.sent - s.previous.sent : 0;
    s.previous = sums;

    const auto t = now();
    const double since = std::chrono::duration<double>(t - s.previous_call).count();
    // The floor keeps two close calls from inflating the rate or dividing by zero: 1000 bytes
    // after 0.01 s are divided by 0.2 and give 5000 per second, not 100000.
    const double elapsed = std::max(SYS_STATS_MIN_ELAPSED, std::max(0.0, since));
    s.previous_call = t;

    json out = json::object();
    out["cpu"] = s.reader->cpu();
    out["mem_used"] = mem.ullTotalPhys - std::min(mem.ullAvailPhys, mem.ullTotalPhys);
    out["mem_total"] = mem.ullTotalPhys;
    out["disks"] = std::move(disks);
    out["net_down"] = static_cast<double>(down) / elapsed;
    out["net_up"] = static_cast<double>(up) / elapsed;
    return CommandResult::success(std::move(out));
}

CommandResult sys_stats() {
    try {
        return runtime::spawn_blocking([] { return sys_stats_blocking(); }).get();
    } catch (const std::exception& e) {
        return CommandResult::failure(e.what());
    }
}

void sys_stats_set_clock(SysStatsClock clock) {
    std::lock_guard lock(CLOCK_MUTEX);
    CLOCK = std::move(clock);
}

void sys_stats_reset_for_tests() {
    // Taking the sampler's lock makes the reset wait for a running sample, whose reader would
    // otherwise be destroyed while in use.
    std::lock_guard lock(SYS_STATS_MUTEX);
    SYS_STATS_STATE.reset();
}

}  // namespace commands
