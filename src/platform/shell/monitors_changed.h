// Changes of the monitors (one plugged in or unplugged, moved or resized):
// the shells report them here, and start-up installs the one handler.
#pragma once

#include <functional>

namespace shell {

class Shell;

using MonitorsHandler = std::function<void(Shell&)>;

// Replaces the handler (none: changes are dropped). Set before the event loop runs.
void set_monitors_handler(MonitorsHandler handler);

// Tells the handler that the monitors of `sh` changed. [main thread]
void monitors_changed(Shell& sh);

}  // namespace shell
