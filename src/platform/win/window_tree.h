// Windows by class and parent, their style and visibility, and messages sent
// to them (FindWindowW, FindWindowExW, GetParent, IsWindowVisible,
// GetWindowLongPtrW, SendMessageW), as the system declares them.
//
// In real/: the system's headers define WM_COMMAND and GWL_STYLE as macros,
// so this header comes before them.
#pragma once

#include "handles.h"

#include <cstdint>

namespace win {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;

constexpr UINT WM_COMMAND = 0x0111;
// GetWindowLongPtrW's index of the window style.
constexpr int GWL_STYLE = -16;
constexpr LONG_PTR WS_VISIBLE = 0x10000000;

// The first top-level window of the class (and title, when not null), in the
// system's order; null when none. Names are NUL-terminated UTF-16.
HWND FindWindowW(const WCHAR* class_name, const WCHAR* window_name);

// The next child of parent after child_after (null: the first) of the class
// and title; parent null walks the top-level windows. Null when none.
HWND FindWindowExW(HWND parent, HWND child_after, const WCHAR* class_name, const WCHAR* window_name);

// The parent of a child window; null for a top-level window or one that does
// not exist.
HWND GetParent(HWND window);

// The window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);

// A window's long value (GWL_STYLE: its style); 0 for a window that does not
// exist, with ERROR_INVALID_WINDOW_HANDLE.
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// Sends the message to the window's procedure and waits for its reply; 0 for
// a window that does not exist.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace win
