/*
 * Holds the process-wide pointer to the shell and the text name of each service. Start-up must
 * call set_app_shell before anything calls app_shell, which otherwise prints an error and aborts
 * instead of dereferencing null.
 */
#include "../shell.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>

namespace shell {

namespace {
std::atomic<Shell*> APP_SHELL{nullptr};
}

const char* service_name(Service s) {
    switch (s) {
        case Service::Opener: return "opener";
        case Service::Dialogs: return "dialogs";
        case Service::Notifications: return "notifications";
        case Service::Updater: return "updater";
        case Service::Process: return "process";
        case Service::Autostart: return "autostart";
        case Service::GlobalShortcuts: return "global-shortcuts";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

Shell& app_shell() {
    Shell* s = APP_SHELL.load();
    if (!s) {
        std::fputs("internal error: the shell is used before start-up set it\n", stderr);
        std::abort();
    }
    return *s;
}

void set_app_shell(Shell* s) { APP_SHELL.store(s); }

}  // namespace shell
