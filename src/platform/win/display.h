// The monitors as the shell reports them, for the parts of the layer that lay
// things out on the screen (the modelled desktop places its icons down the
// primary monitor). On Windows the system knows its monitors and the report
// is not needed: the real layer ignores it.
#pragma once

#include "regions.h"

#include <string>
#include <vector>

namespace win {

struct DisplayMonitor {
    RECT rect;   // physical pixels, in the virtual screen
    bool primary = false;
    std::string name;   // the output's name ("HDMI-1"); empty when unknown
};

// Replaces the layer's view of the monitors. [any thread]
void report_display(const std::vector<DisplayMonitor>& monitors);

}  // namespace win
