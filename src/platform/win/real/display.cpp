// The system lays out its own desktop: the shell's report of the monitors is
// not needed on Windows.
#include "../display.h"

namespace win {

void report_display(const std::vector<DisplayMonitor>&) {}

}  // namespace win
