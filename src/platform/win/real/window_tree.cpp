// The window-tree calls are the system's own: the layer's declarations take
// the same arguments, so each call goes straight through. The layer's header
// comes first: the system's headers define the same names as macros.
#include "../window_tree.h"

namespace {

constexpr win::UINT LAYER_WM_COMMAND = win::WM_COMMAND;
constexpr int LAYER_GWL_STYLE = win::GWL_STYLE;
constexpr win::LONG_PTR LAYER_WS_VISIBLE = win::WS_VISIBLE;

}  // namespace

#include "win32.h"

static_assert(LAYER_WM_COMMAND == WM_COMMAND, "the message's documented value");
static_assert(LAYER_GWL_STYLE == GWL_STYLE, "the index's documented value");
static_assert(LAYER_WS_VISIBLE == WS_VISIBLE, "the style's documented value");
static_assert(sizeof(win::WPARAM) == sizeof(::WPARAM) && sizeof(win::LPARAM) == sizeof(::LPARAM) &&
                  sizeof(win::LRESULT) == sizeof(::LRESULT) && sizeof(win::LONG_PTR) == sizeof(::LONG_PTR),
              "the system's message types");

namespace win {

namespace {
::HWND sys(HWND h) { return reinterpret_cast<::HWND>(h); }
HWND ours(::HWND h) { return reinterpret_cast<HWND>(h); }
const wchar_t* sys(const WCHAR* s) { return reinterpret_cast<const wchar_t*>(s); }
}  // namespace

HWND FindWindowW(const WCHAR* class_name, const WCHAR* window_name) {
    return ours(::FindWindowW(sys(class_name), sys(window_name)));
}

HWND FindWindowExW(HWND parent, HWND child_after, const WCHAR* class_name, const WCHAR* window_name) {
    return ours(::FindWindowExW(sys(parent), sys(child_after), sys(class_name), sys(window_name)));
}

HWND GetParent(HWND window) { return ours(::GetParent(sys(window))); }

BOOL IsWindowVisible(HWND window) { return ::IsWindowVisible(sys(window)); }

LONG_PTR GetWindowLongPtrW(HWND window, int index) { return ::GetWindowLongPtrW(sys(window), index); }

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return ::SendMessageW(sys(window), message, wparam, lparam);
}

}  // namespace win
