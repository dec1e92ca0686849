/*
 * Holds one handler behind a mutex; a report copies it under the lock and calls the copy unlocked,
 * so the handler may itself install another.
 */
#include "monitors_changed.h"

#include <mutex>
#include <utility>

namespace shell {

namespace {
std::mutex HANDLER_LOCK;
MonitorsHandler HANDLER;
}  // namespace

void set_monitors_handler(MonitorsHandler handler) {
    std::lock_guard<std::mutex> g(HANDLER_LOCK);
    HANDLER = std::move(handler);
}

void monitors_changed(Shell& sh) {
    MonitorsHandler handler;
    {
        std::lock_guard<std::mutex> g(HANDLER_LOCK);
        handler = HANDLER;
    }
    if (handler) handler(sh);
}

}  // namespace shell
