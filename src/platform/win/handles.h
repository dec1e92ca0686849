// Kernel handles, window handles and the thread's last error, declared by us
// with the system's meaning: a HANDLE names an object the process opened and
// must close; a HWND names a window, owned by the system, never closed.
//
// In real/: the system's headers define the error names as macros, so this
// header comes before them, and the system's own types are spelt with "::".
#pragma once

#include "types.h"

namespace win {

struct HANDLE__;
struct HWND__;
using HANDLE = HANDLE__*;
using HWND = HWND__*;

// The system's error codes the layer reports.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// Closes a handle the process opened. Returns nonzero on success; a handle
// that is not open fails with ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

// The calling thread's last error code, set by the calls that fail.
DWORD GetLastError();

}  // namespace win
