// Start-up marks with their time since the process started, for measuring
// how long the program takes to show its pages.
#include "gtk_shell_impl.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace shell::gtk {

StartupTrace::StartupTrace() {
    const char* path = std::getenv("OMBRELUNE_STARTUP_TRACE");
    if (!path || !*path) return;
    file_ = std::fopen(path, "a");
    if (!file_) return;
    // The process start time, in clock ticks after boot (/proc/self/stat, field 22).
    FILE* st = std::fopen("/proc/self/stat", "r");
    if (st) {
        char buf[2048];
        std::size_t n = std::fread(buf, 1, sizeof buf - 1, st);
        buf[n] = 0;
        std::fclose(st);
        const char* p = std::strrchr(buf, ')');   // the command name may hold blanks
        int field = 2;
        while (p && *p && field < 22) {
            if (*p == ' ') ++field;
            ++p;
        }
        if (p) start_ms_ = std::strtod(p, nullptr) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
}

StartupTrace::~StartupTrace() {
    if (file_) std::fclose(file_);
}

void StartupTrace::mark(const std::string& what) {
    if (!file_) return;
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    double now_ms = ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    std::string clean;
    for (char c : what) clean += (c == '\n' || c == '\r') ? ' ' : c;
    std::lock_guard<std::mutex> lk(m_);
    std::fprintf(file_, "%.1f %s\n", now_ms - start_ms_, clean.c_str());
    std::fflush(file_);
}

}  // namespace shell::gtk
