// Desktop Window Manager window attributes (DwmSetWindowAttribute,
// DwmGetWindowAttribute), as the system declares them: the title-bar colours
// and the dark title bar of a window, and whether a window is cloaked. Each
// attribute takes a 4-byte value.
#pragma once

#include "handles.h"
#include "types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace win {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006);

// 1 for a dark title bar, 0 for a light one.
constexpr DWORD DWMWA_USE_IMMERSIVE_DARK_MODE = 20;
// Colours as 0x00BBGGRR.
constexpr DWORD DWMWA_BORDER_COLOR = 34;
constexpr DWORD DWMWA_CAPTION_COLOR = 35;
constexpr DWORD DWMWA_TEXT_COLOR = 36;

// Nonzero while the window is cloaked: kept by the system but not drawn (on
// another virtual desktop, a suspended app's window). Read-only.
constexpr DWORD DWMWA_CLOAKED = 14;

// Reads one attribute of a window into value (size bytes; 4 for
// DWMWA_CLOAKED). S_OK, or a failure code: a handle that names no window, a
// size that does not fit the attribute.
HRESULT DwmGetWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size);

// Sets one attribute of a window. S_OK, or a failure code: a handle that
// names no window, a value that is not 4 bytes, an attribute the system
// refuses.
HRESULT DwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size);

// Where an own window's dark-title-bar attribute takes effect when no window
// manager of the system draws the title bar: the shell's theme variant of
// that window. On Windows the system draws it itself and the sink is never
// called. [the calling thread of DwmSetWindowAttribute]
using DarkTitleSink = std::function<void(const std::string& label, bool dark)>;
void set_dark_title_sink(DarkTitleSink sink);

}  // namespace win
