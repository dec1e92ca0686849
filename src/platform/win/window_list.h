// The top-level windows one by one and what a window says of itself: its
// class, whether it is minimized, the length of its title (EnumWindows,
// GetClassNameW, IsIconic, GetWindowTextLengthW), as the system declares them.
// A window's extended style is GetWindowLongPtrW(window, GWL_EXSTYLE)
// (window_tree.h).
//
// In real/: the system's headers define the style names as macros, so this
// header comes before them.
#pragma once

#include "window_tree.h"

namespace win {

// GetWindowLongPtrW's index of the extended window style.
constexpr int GWL_EXSTYLE = -20;
// Extended style of a floating tool bar: never in the taskbar or the task switcher.
constexpr LONG_PTR WS_EX_TOOLWINDOW = 0x00000080;

// Called once per top-level window, from the top of the stack down; nonzero
// goes on, zero stops the enumeration.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM param);

// Calls proc for each top-level window with param. Nonzero when every window
// was enumerated, zero when proc stopped the enumeration or it failed.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);

// Writes the window's class name, NUL-terminated and cut to max_count - 1
// units, into class_name; answers the number of units written without the
// NUL, 0 on failure (a window that does not exist, no room).
int GetClassNameW(HWND window, WCHAR* class_name, int max_count);

// The window is minimized.
BOOL IsIconic(HWND window);

// The length of the window's title in UTF-16 units; 0 for none or a window
// that does not exist.
int GetWindowTextLengthW(HWND window);

}  // namespace win
