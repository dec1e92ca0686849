// The program's own windows on Windows need no registry: they are the
// system's windows, and the foreground calls ask the system, which sees them
// itself. A label names no handle this layer could answer (the shell holds
// its windows' handles), so every lookup answers none.
#include "../own_windows.h"

namespace win {

HWND register_own_window(const std::string&) { return nullptr; }
void unregister_own_window(const std::string&) {}
void own_window_focus(const std::string&, bool) {}
HWND own_window(const std::string&) { return nullptr; }
void update_own_window(const std::string&, const OwnWindowState&) {}
// The system applies a window's region itself.
void set_own_region_sink(RegionSink) {}

}  // namespace win
