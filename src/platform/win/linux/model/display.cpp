// The monitors the shell reports (display.h), where the desktop's windows
// sit and what Progman paints.
#include "../../display.h"

#include "desktop_state.h"

namespace win {

using namespace on_linux::desk;

void report_display(const std::vector<DisplayMonitor>& monitors) {
    std::lock_guard lock(DESK_MUTEX);
    MONITORS = monitors;
}

}  // namespace win
