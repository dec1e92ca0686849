// Which desktop-icon manager draws the desktop, found from the X server: its
// desktop window (type _NET_WM_WINDOW_TYPE_DESKTOP) and the root properties
// some managers set. xfdesktop names its window in XFCE_DESKTOP_WINDOW, caja
// in CAJA_DESKTOP_WINDOW_ID; NAUTILUS_DESKTOP_WINDOW_ID, which xfdesktop sets
// too, identifies nothing. The others are known by their window's WM_CLASS.
//
// This is the Linux layer's answer to desktop_manager.h: outside a fixture's
// modelled Explorer desktop, the icons are the manager's.
#pragma once

#include "../desktop_manager.h"
#include "../regions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux::icon_managers {

// The failure sentences.
extern const char* const NO_MANAGER;         // no manager runs
extern const char* const STORE_UNREADABLE;   // its store or its settings cannot be read
extern const char* const STORE_UNWRITABLE;   // its store cannot be written

enum class Kind { None, Xfdesktop, Caja, Nemo, Pcmanfm, PcmanfmQt };

// The program's name, as the sentences give it ("nemo-desktop").
std::string name_of(Kind kind);

// The sentence for a manager found whose icons are not read yet.
std::string not_supported(Kind kind);

// A window of the desktop type: its WM_CLASS (instance, class) and its
// _NET_WM_PID (0: none).
struct DesktopWindow {
    std::string instance;
    std::string cls;
    std::uint32_t pid = 0;
};

// What the X server says, as far as finding the manager goes.
struct Probe {
    bool xfce_window = false;   // XFCE_DESKTOP_WINDOW names a window that exists
    bool caja_window = false;   // CAJA_DESKTOP_WINDOW_ID names a window that exists
    std::vector<DesktopWindow> desktops;
    std::optional<RECT> workarea;   // _NET_WORKAREA of workspace 0
    RECT screen{};                  // the root window
};

struct Found {
    Kind kind = Kind::None;
    std::uint32_t pid = 0;
};

Found identify(const Probe& probe);

// Reads the X server of $DISPLAY (a connection of its own, closed again);
// none without a display.
std::optional<Probe> probe_display();

}  // namespace win::on_linux::icon_managers
