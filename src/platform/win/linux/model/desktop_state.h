// Explorer's desktop as the Linux backend's calls share it (internal to
// linux/model/): its windows, its list view's items and styles, the blocks
// committed in Explorer's address space, the monitors the shell reported.
// Every field is under DESK_MUTEX; the files that implement the calls
// (window_tree.cpp, list_view.cpp, process_memory.cpp, display.cpp) and the
// desktop's own (desktop.cpp) take it. Lock order: the processes' lock
// (window_table.h) before this one, never the other way.
#pragma once

#include "../../display.h"
#include "../../list_view.h"
#include "desktop.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux::desk {

constexpr LONG_PTR WS_CHILD = 0x40000000;
constexpr DWORD ALL_RIGHTS = 0x001FFFFF;

constexpr std::uintptr_t FIRST_WINDOW = 0x20000000;
constexpr std::uintptr_t FIRST_BLOCK = 0x7ff600010000;

struct Item {
    std::optional<std::u16string> label;   // none: the copy out of Explorer fails
    int x = 0, y = 0;
    bool position_readable = true;
    std::string file;   // empty: no file (the recycle bin)
};

struct Window {
    std::uintptr_t handle = 0;
    std::string cls;
    std::string title;
    std::uintptr_t parent = 0;
    LONG_PTR style = 0;
};

struct Desktop {
    bool plain = true;
    bool built = false;
    std::string layout = "progman";
    DWORD pid = 7100;
    DWORD access = ALL_RIGHTS;
    bool fail_alloc = false;
    std::vector<Window> windows;   // the system's order
    std::uintptr_t listview = 0;
    int cell_w = 75, cell_h = 100;
    DWORD exstyle = 0;
    std::vector<Item> items;
    std::map<std::uintptr_t, std::vector<unsigned char>> blocks;
    std::uintptr_t next_block = FIRST_BLOCK;
    bool fail_next_read = false;   // set by an item whose label cannot be copied out
    unsigned toggles = 0;
};

extern std::mutex DESK_MUTEX;
extern Desktop DESK;
extern std::vector<DisplayMonitor> MONITORS;

// The window of the desktop that handle names; null for another.
const Window* window_locked(const Desktop& d, std::uintptr_t h);
Window* window_locked(Desktop& d, std::uintptr_t h);

// The plain run's desktop, built on first use.
void ensure_built(Desktop& d);

// Whether the list view (the icons) is shown.
bool listview_visible(const Desktop& d);

// The first cell, in the list view's coordinates.
POINT grid_origin();

// LVS_AUTOARRANGE: every item back on the grid, in item order.
void repack(Desktop& d);

// Copies out of and into Explorer's committed blocks; false when
// [address, address + size) is not inside one block (process_memory.cpp).
bool remote_read(Desktop& d, std::uintptr_t addr, void* out, std::size_t size);
bool remote_write(Desktop& d, std::uintptr_t addr, const void* in, std::size_t size);

// A message sent to the list view (list_view.cpp).
LRESULT listview_message(Desktop& d, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace win::on_linux::desk
