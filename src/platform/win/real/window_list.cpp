// The window-list calls are the system's own. The layer's callback type has
// the system's signature; on x86-64 there is one calling convention, so a
// small trampoline hands each window to the layer's callback. The layer's
// header comes first: the system's headers define the same names as macros.
#include "../window_list.h"

namespace {

constexpr int LAYER_GWL_EXSTYLE = win::GWL_EXSTYLE;
constexpr win::LONG_PTR LAYER_WS_EX_TOOLWINDOW = win::WS_EX_TOOLWINDOW;

}  // namespace

#include "win32.h"

static_assert(LAYER_GWL_EXSTYLE == GWL_EXSTYLE, "the index's documented value");
static_assert(LAYER_WS_EX_TOOLWINDOW == WS_EX_TOOLWINDOW, "the style's documented value");

namespace win {

namespace {

::HWND sys(HWND h) { return reinterpret_cast<::HWND>(h); }

struct Walk {
    WNDENUMPROC proc;
    LPARAM param;
};

::BOOL CALLBACK each_window(::HWND window, ::LPARAM param) {
    const auto* walk = reinterpret_cast<const Walk*>(param);
    return walk->proc(reinterpret_cast<HWND>(window), walk->param);
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    Walk walk{proc, param};
    return ::EnumWindows(each_window, reinterpret_cast<::LPARAM>(&walk));
}

int GetClassNameW(HWND window, WCHAR* class_name, int max_count) {
    return ::GetClassNameW(sys(window), reinterpret_cast<wchar_t*>(class_name), max_count);
}

BOOL IsIconic(HWND window) { return ::IsIconic(sys(window)); }

int GetWindowTextLengthW(HWND window) { return ::GetWindowTextLengthW(sys(window)); }

}  // namespace win
