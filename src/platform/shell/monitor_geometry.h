// Which monitor a window's rectangle is on (monitor_geometry.cpp).
#pragma once

#include "../shell.h"

#include <vector>

namespace shell {

// The monitor a window's rectangle is on: the one holding its centre, else
// the one it overlaps most, else the primary one (else the first; an empty
// record without monitors).
Monitor monitor_for_rect(const std::vector<Monitor>& monitors, const Rect& r);

}  // namespace shell
