// Explorer's desktop in the Linux backend: its windows (Progman or
// WorkerW -> SHELLDLL_DefView -> SysListView32, each with a class, a parent, a
// style and its visibility), Explorer's process with an address space of its
// own (blocks that VirtualAllocEx commits, read and written only through a
// handle with the right access), and the list view that answers the
// list-view messages on the byte layouts Windows gives them.
//
// Plain run (no "desktop" section): the desktop's icons are those of the
// real desktop-icon manager (icon_managers.h, through desktop_manager.h), not
// this model's: Progman, its view and an empty list view stand for the
// desktop window alone.
//
// Fixture section (OMBRELUNE_FIXTURE, control channel desktop.seed):
//
//   "desktop": {
//     "layout": "progman" | "workerw" | "no-listview" | "none",
//         workerw: Progman without a view, then a WorkerW without a view and
//         one with the view that holds the list view
//     "pid": 7100, "access": rights OpenProcess grants (default all),
//     "fail_alloc": true (VirtualAllocEx fails),
//     "visible": true, "auto_arrange": false, "snap_grid": false,
//     "cell_w": 75, "cell_h": 100,
//     "items": [{"label": "Rapport" | null (unreadable), "x": 21, "y": 2,
//                "position": false (unreadable), "file": "/path"}]
//   }
//
// The control channel reads and seeds it through the fixture
// (fixture/desktop_handlers.cpp).
#pragma once

#include "../../../../base/json.h"
#include "../../handles.h"

#include "../../regions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux {

extern const char* const EXPLORER_IMAGE;

// The process that owns a window of the desktop; none for another window.
// Called with the processes' lock held: takes only the desktop's.
std::optional<DWORD> desktop_window_process(HWND window);

// The desktop's top-level windows (Progman, WorkerW), in the system's order.
// Takes only the desktop's lock.
std::vector<HWND> desktop_top_windows();

// The class and title of a window of the desktop; none for another window.
// Takes only the desktop's lock.
struct DesktopWindowText {
    std::string cls;
    std::string title;
};
std::optional<DesktopWindowText> desktop_window_text(HWND window);

// The rights OpenProcess grants on Explorer's process id; none for another id.
// Called with the processes' lock held: takes only the desktop's.
std::optional<DWORD> desktop_process_access(DWORD pid);

// The rectangle of a window of the desktop: Progman and the WorkerWs span
// the monitors the shell reported (1920 × 1080 at the origin before any
// report), their children fill them. None for another window.
std::optional<RECT> desktop_window_rect(HWND window);

// What Progman paints: its rectangle, the monitors in screen coordinates and,
// when the list view is shown, each icon with its label at its place (the
// list view's coordinates: from Progman's top-left corner).
struct DesktopIcon {
    std::string label;
    int x = 0, y = 0;
};
struct DesktopPicture {
    bool progman = false;   // the handle asked for is Progman
    RECT rect;
    std::vector<RECT> monitors;
    std::vector<std::string> monitor_names;   // each monitor's output name, in the same order ("" unknown)
    bool icons_shown = false;
    std::vector<DesktopIcon> icons;
};
DesktopPicture desktop_picture(HWND progman);

// Blocks committed in Explorer's address space now.
unsigned live_remote_blocks();
// Whether a block starts at that address now.
bool remote_block_live(std::uintptr_t address);

// Replaces the desktop by the fixture's section (null: the plain run, built
// on first use). Throws std::runtime_error naming what is wrong.
void desktop_load(const json& section);

// A fixture's section stands in the desktop (not the plain run).
bool desktop_modelled();

// The desktop as the control channel reads it: {layout, visible, auto_arrange,
// snap_grid, cell_w, cell_h, items: [{label, x, y, file}], live_blocks, toggles}.
json desktop_state();

// The desktop's own switch of its icons (not a message the program sends;
// not counted in toggles): shown icons hide, hidden ones show.
void desktop_toggle_icons();

}  // namespace win::on_linux
