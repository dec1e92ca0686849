// The program's own windows as the Windows layer knows them. The shell reports
// each window it creates and destroys and each change of its focus (window
// events); start-up hands those reports here, so the layer's foreground calls
// see the program's windows whichever shell runs.
#pragma once

#include "handles.h"

#include <string>

namespace win {

// Registers one of the program's own windows by its label and answers its
// handle; the same label keeps its handle until unregistered. [any thread]
HWND register_own_window(const std::string& label);
// The window is gone; when it was in the foreground, no window is. [any thread]
void unregister_own_window(const std::string& label);
// The window got (true) or lost (false) the input focus: it becomes the
// foreground window; losing the focus leaves no foreground window when it was
// the foreground one. Registers the label when needed. [any thread]
void own_window_focus(const std::string& label, bool focused);

// The handle of an own window, null when that label is not registered.
HWND own_window(const std::string& label);

}  // namespace win
