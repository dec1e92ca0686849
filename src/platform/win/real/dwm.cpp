// The window attributes are the system's own: the call goes straight through.
// The layer's header comes first: the system's headers define S_OK and the
// error codes as macros.
#include "../dwm.h"

#include "win32.h"

#include <dwmapi.h>

namespace win {

HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size) {
    return ::DwmSetWindowAttribute(reinterpret_cast<::HWND>(window), attribute, value, size);
}

HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    return ::DwmGetWindowAttribute(reinterpret_cast<::HWND>(window), attribute, value, size);
}

// The system draws the title bar itself.
void set_dark_title_sink(DarkTitleSink) {}

}  // namespace win
