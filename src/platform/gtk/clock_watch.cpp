// The wall clock's jumps. A page's clock that shows minutes sleeps until its
// next minute on the engine's timers, which run on a clock that stops while
// the computer sleeps and ignores a change of the system time. A timer file
// armed on the real-time clock at the end of time, cancelled when the clock
// is set, becomes readable whenever the system time is set and when the
// computer wakes from sleep: every page then gets the window event
// "ombrelune-clock-set", and its clocks look at the time again at once.
#include "gtk_shell_impl.h"

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <limits>

namespace shell::gtk {

namespace {

bool arm_at_end_of_time(int fd) {
    itimerspec at{};
    at.it_value.tv_sec = std::numeric_limits<std::time_t>::max();
    return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, nullptr) == 0;
}

}  // namespace

void GtkShell::clock_watch_setup() {
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) return;
    if (!arm_at_end_of_time(fd)) {
        close(fd);
        return;
    }
    g_unix_fd_add(fd, G_IO_IN, &GtkShell::on_clock_set, this);
}

gboolean GtkShell::on_clock_set(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    // The read fails (ECANCELED) and clears the readiness; arming again
    // watches for the next jump.
    std::uint64_t expirations = 0;
    if (read(fd, &expirations, sizeof expirations) < 0) {}
    if (!arm_at_end_of_time(fd)) {
        close(fd);
        return G_SOURCE_REMOVE;
    }
    for (const auto& label : self->window_labels())
        if (Win* w = self->find(label)) self->call_in_page(w, "window.dispatchEvent(new Event('ombrelune-clock-set'));");
    return G_SOURCE_CONTINUE;
}

}  // namespace shell::gtk
