// The Desktop Window Manager of the Linux backend: every window's
// attributes as last set, and the attributes the session refuses.
//
// Fixture:  "dwm_refuse": [35, 36]  (DwmSetWindowAttribute fails for those)
// Control channel (fixture/window_handlers.cpp): dwm.refuse {"attributes": [n, ...]}
// replaces that list.
// windows.list shows each own window's attributes as "dwm": {"20": 1, ...}.
//
// Only the dark title bar (20) takes effect on this machine: it goes to the
// sink (set_dark_title_sink), which sets the shell's theme variant of the
// window. The colours (34 to 36) are recorded only: the window manager draws
// the title bar.
#pragma once

#include "../../../../base/json.h"
#include "../../dwm.h"

#include <cstdint>
#include <set>

namespace win::on_linux {

// Replaces the refused attributes by the fixture's list (null: none). Throws
// std::runtime_error on anything but a list of attribute numbers.
void dwm_load(const json& refuse);
void dwm_refuse(std::set<DWORD> attributes);
// The attributes set on one window, as {"number": value}.
json dwm_attributes(std::uintptr_t window);
// The window is gone: its attributes go with it.
void dwm_forget(std::uintptr_t window);

}  // namespace win::on_linux
