// The calling thread's last error (GetLastError, handles.h) as the models'
// failing calls set it, and the fixture's switch that makes steps of the
// desktop's photograph fail (the capture section's "fail": rect, print,
// dibits). Both are read by models and by the backend's calls alike.
#pragma once

#include "../../types.h"

#include <set>
#include <string>

namespace win::on_linux {

// Sets the calling thread's last error (the layer's failing calls).
void set_last_error(DWORD code);

enum class CaptureStep { WindowRect, Print, DIBits };

// Whether the fixture makes that call fail. [any thread]
bool capture_step_fails(CaptureStep step);

// Replaces the failing steps ("rect", "print", "dibits"; the capture
// section's loader has checked them). [any thread]
void set_capture_faults(std::set<std::string> steps);

}  // namespace win::on_linux
