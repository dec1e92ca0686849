// Explorer's desktop itself (desktop_state.h) and what the rest of the
// backend asks of it (desktop.h): its layout on the monitors, the plain run's
// and the fixture's, what Progman paints.
#include "desktop.h"

#include "../../text.h"
#include "desktop_state.h"
#include "processes.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace win::on_linux::desk {

// Guards the desktop below. It is not recursive: the entry points at the end take it once, and the
// helpers that receive a Desktop never lock, so a helper must not call an entry point.
std::mutex DESK_MUTEX;
Desktop DESK;
std::vector<DisplayMonitor> MONITORS;

namespace {

// Falls back from the monitor marked primary to the first one, then to a fixed size, so callers
// always get a usable rectangle.
RECT primary_rect() {
    for (const auto& m : MONITORS)
        if (m.primary) return m.rect;
    if (!MONITORS.empty()) return MONITORS.front().rect;
    return RECT{0, 0, 1920, 1080};
}

// The smallest left and top over the monitors. Either can be negative when a monitor lies left of
// or above the primary one.
POINT virtual_corner() {
    if (MONITORS.empty()) return POINT{0, 0};
    POINT c{MONITORS.front().rect.left, MONITORS.front().rect.top};
    for (const auto& m : MONITORS) {
        c.x = std::min(c.x, m.rect.left);
        c.y = std::min(c.y, m.rect.top);
    }
    return c;
}

// The bounding box of the monitors: where Progman sits.
RECT virtual_rect() {
    if (MONITORS.empty()) return RECT{0, 0, 1920, 1080};
    RECT r = MONITORS.front().rect;
    for (const auto& m : MONITORS) {
        r.left = std::min(r.left, m.rect.left);
        r.top = std::min(r.top, m.rect.top);
        r.right = std::max(r.right, m.rect.right);
        r.bottom = std::max(r.bottom, m.rect.bottom);
    }
    return r;
}

// At least 1 even for a tiny monitor, since cell_point divides by it. The inner guard is for a
// cell height of 0, which a fixture may give. A height of 1080 with cells of 100 gives 1078 / 100
// = 10 rows.
int grid_rows(const Desktop& d) {
    const RECT p = primary_rect();
    return std::max(1, (p.bottom - p.top - 2) / std::max(1, d.cell_h));
}

// Fills columns from top to bottom, then moves right. With 10 rows, 75 by 100 cells and the origin
// at (21, 2), item 12 falls in column 1, row 2, at (96, 202).
POINT cell_point(const Desktop& d, int n) {
    const POINT o = grid_origin();
    const int rows = grid_rows(d);
    return POINT{o.x + (n / rows) * d.cell_w, o.y + (n % rows) * d.cell_h};
}

std::uintptr_t add_window(Desktop& d, const std::string& cls, const std::string& title, std::uintptr_t parent,
                          LONG_PTR style) {
    // The handle follows from the number of windows already there, so it is unique only as long as
    // windows are appended and never removed singly. A rebuild after a clear gives out the same
    // handles again.
    const std::uintptr_t h = FIRST_WINDOW + 2 * d.windows.size();
    d.windows.push_back(Window{h, cls, title, parent, style});
    return h;
}

// Rebuilds the whole tree from d.layout, which must be set first. Parents are added before their
// children because a child stores its parent's handle, and the order of adding is the order
// desktop_top_windows reports.
void build_windows(Desktop& d, bool visible, bool auto_arrange) {
    d.windows.clear();
    d.listview = 0;
    if (d.layout == "none") return;
    const std::uintptr_t progman = add_window(d, "Progman", "Program Manager", 0, WS_VISIBLE);
    std::uintptr_t view = 0;
    if (d.layout == "progman" || d.layout == "no-listview") {
        view = add_window(d, "SHELLDLL_DefView", "", progman, WS_CHILD | WS_VISIBLE);
    } else if (d.layout == "workerw") {
        // This one stays without a child, so finding the view takes a look at each WorkerW and not
        // just the first.
        add_window(d, "WorkerW", "", 0, WS_VISIBLE);
        const std::uintptr_t worker = add_window(d, "WorkerW", "", 0, WS_VISIBLE);
        view = add_window(d, "SHELLDLL_DefView", "", worker, WS_CHILD | WS_VISIBLE);
    }
    if (d.layout != "no-listview" && view)
        d.listview = add_window(d, "SysListView32", "FolderView", view,
                                WS_CHILD | (visible ? WS_VISIBLE : 0) | (auto_arrange ? LVS_AUTOARRANGE : 0));
}

}  // namespace

// Turns the primary monitor's corner into coordinates counted from the corner of the whole monitor
// area, plus a small margin. With a second monitor starting at x = -1280 and the primary at 0, x
// is 0 + 1280 + 21 = 1301.
POINT grid_origin() {
    const RECT p = primary_rect();
    const POINT v = virtual_corner();
    return POINT{p.left - v.x + 21, p.top - v.y + 2};
}

// Gives each item the cell of its index, so the list order decides the places and earlier
// positions are lost. The caller must hold the lock if d is the shared desktop.
void repack(Desktop& d) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const POINT c = cell_point(d, static_cast<int>(i));
        d.items[i].x = c.x;
        d.items[i].y = c.y;
    }
}

// The pointer leads into d.windows, so it holds only until that vector changes, and for the shared
// desktop only while the lock is held.
const Window* window_locked(const Desktop& d, std::uintptr_t h) {
    for (const auto& w : d.windows)
        if (w.handle == h) return &w;
    return nullptr;
}
Window* window_locked(Desktop& d, std::uintptr_t h) {
    // Dropping const is allowed here because d itself came in as non-const.
    return const_cast<Window*>(window_locked(static_cast<const Desktop&>(d), h));
}

// False also when the layout has no list view. The style bit is the only record of visibility, so
// every reader agrees after a toggle.
bool listview_visible(const Desktop& d) {
    const Window* w = window_locked(d, d.listview);
    return w && (w->style & WS_VISIBLE);
}

// The plain run models no icons: on a Linux desktop they are the real
// desktop-icon manager's (icon_managers.h), and the list view stays empty.
void ensure_built(Desktop& d) {
    if (d.built) return;
    d.built = true;
    if (!d.plain) return;
    // Set before the build, which picks its windows by this name.
    d.layout = "progman";
    build_windows(d, true, false);
}

}  // namespace win::on_linux::desk

namespace win {

using namespace on_linux::desk;

namespace {

int int_field(const json& obj, const char* key, int fallback, int lo, int hi) {
    // A missing key gives the fallback without a range check, but a key that is present must fit,
    // null included. The test also comes first because reading a missing key of a const object is
    // undefined.
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    // Compared as 64-bit before narrowing to int, so a large number is refused and not cut down.
    // Both bounds are allowed, and a number written as 5.0 is refused because it isn't stored as
    // an integer.
    if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
        throw std::runtime_error(std::string("desktop: ") + key + " must be a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}

bool bool_field(const json& obj, const char* key, bool fallback) {
    if (!obj.contains(key)) return fallback;
    // Strict on the type: 0 and 1 are refused too.
    if (!obj[key].is_boolean()) throw std::runtime_error(std::string("desktop: ") + key + " must be true or false");
    return obj[key].get<bool>();
}

// Runs under the caller's lock. An unreadable label becomes null, which keeps it apart from an
// empty one, and an item without a file gets null as well.
json state_locked(Desktop& d) {
    json items = json::array();
    for (const auto& it : d.items)
        items.push_back({{"label", it.label ? json(utf16_to_utf8(*it.label)) : json()},
                         {"x", it.x},
                         {"y", it.y},
                         {"file", it.file.empty() ? json() : json(it.file)}});
    const Window* lv = window_locked(d, d.listview);
    return {{"layout", d.layout},
            {"visible", listview_visible(d)},
            {"auto_arrange", lv && (lv->style & LVS_AUTOARRANGE) != 0},
            {"snap_grid", (d.exstyle & LVS_EX_SNAPTOGRID) != 0},
            {"cell_w", d.cell_w},
            {"cell_h", d.cell_h},
            {"items", items},
            {"live_blocks", d.blocks.size()},
            {"toggles", d.toggles}};
}

}  // namespace

namespace on_linux {

const char* const EXPLORER_IMAGE = "C:\\Windows\\explorer.exe";

// Before the desktop is first built no caller can hold one of its handles
// or its process id: the lookups of other windows never build it.
std::optional<DWORD> desktop_window_process(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built) return std::nullopt;
    if (!window_locked(DESK, reinterpret_cast<std::uintptr_t>(window))) return std::nullopt;
    return DESK.pid;
}

// Unlike the lookups by handle, this builds the plain desktop on first use, since it is a way for
// callers to get their first handles.
std::vector<HWND> desktop_top_windows() {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    std::vector<HWND> out;
    for (const auto& w : DESK.windows)
        if (w.parent == 0) out.push_back(reinterpret_cast<HWND>(w.handle));
    return out;
}

std::optional<DesktopWindowText> desktop_window_text(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built) return std::nullopt;
    const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window));
    if (!w) return std::nullopt;
    return DesktopWindowText{w->cls, w->title};
}

std::optional<DWORD> desktop_process_access(DWORD pid) {
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built) return std::nullopt;
    // With layout "none" there is no Explorer, so even the configured id is unknown. An empty
    // result means another process, while a mask of 0 means Explorer with no rights granted.
    if (DESK.layout == "none" || pid != DESK.pid) return std::nullopt;
    return DESK.access;
}

std::optional<RECT> desktop_window_rect(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built) return std::nullopt;
    if (!window_locked(DESK, reinterpret_cast<std::uintptr_t>(window))) return std::nullopt;
    return virtual_rect();
}

// A handle that isn't Progman only leaves the progman flag false; the rest of the picture is
// filled in all the same.
DesktopPicture desktop_picture(HWND progman) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    DesktopPicture pic;
    const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(progman));
    pic.progman = w && w->cls == "Progman";
    pic.rect = virtual_rect();
    for (const auto& m : MONITORS) {
        pic.monitors.push_back(m.rect);
        pic.monitor_names.push_back(m.name);
    }
    // Before any monitor is reported, the whole rectangle stands in as one monitor. The empty name
    // keeps the two lists the same length.
    if (pic.monitors.empty()) {
        pic.monitors.push_back(pic.rect);
        pic.monitor_names.emplace_back();
    }
    pic.icons_shown = listview_visible(DESK);
    if (pic.icons_shown)
        for (const auto& it : DESK.items)
            pic.icons.push_back(DesktopIcon{it.label ? utf16_to_utf8(*it.label) : std::string(), it.x, it.y});
    return pic;
}

unsigned live_remote_blocks() {
    std::lock_guard lock(DESK_MUTEX);
    return static_cast<unsigned>(DESK.blocks.size());
}

bool remote_block_live(std::uintptr_t address) {
    std::lock_guard lock(DESK_MUTEX);
    return DESK.blocks.count(address) != 0;
}

void desktop_load(const json& section) {
    // Everything is read into a local desktop first, so a section that throws halfway leaves the
    // current one untouched.
    Desktop d;
    if (!section.is_null()) {
        if (!section.is_object()) throw std::runtime_error("desktop: an object is expected");
        d.plain = false;
        // Marks the work as done, so ensure_built never replaces the fixture's windows with the
        // plain ones.
        d.built = true;
        d.layout = section.value("layout", std::string("progman"));
        if (d.layout != "progman" && d.layout != "workerw" && d.layout != "no-listview" && d.layout != "none")
            throw std::runtime_error("desktop: layout must be progman, workerw, no-listview or none");
        d.pid = static_cast<DWORD>(int_field(section, "pid", 7100, 1, 0x7FFFFFFF));
        // Otherwise desktop_process_access would answer for this program's own id as if it were
        // Explorer's.
        if (d.pid == own_process_id()) throw std::runtime_error("desktop: pid is the program's own");
        if (section.contains("access")) {
            const json& a = section["access"];
            // Checked by hand because a mask may use all 32 bits, more than the int that int_field
            // returns can hold. 0 is accepted and grants nothing.
            if (!a.is_number_integer() || a.get<std::int64_t>() < 0 || a.get<std::int64_t>() > 0xFFFFFFFF)
                throw std::runtime_error("desktop: access must be a mask of rights");
            d.access = section["access"].get<DWORD>();
        }
        d.fail_alloc = bool_field(section, "fail_alloc", false);
        d.cell_w = int_field(section, "cell_w", 75, 0, 0xFFFF);
        d.cell_h = int_field(section, "cell_h", 100, 0, 0xFFFF);
        if (bool_field(section, "snap_grid", false)) d.exstyle |= LVS_EX_SNAPTOGRID;
        // Needs the layout read above; the two flags end up as style bits of the list view.
        build_windows(d, bool_field(section, "visible", true), bool_field(section, "auto_arrange", false));
        const json items = section.value("items", json::array());
        if (!items.is_array()) throw std::runtime_error("desktop: items must be a list");
        for (const auto& it : items) {
            if (!it.is_object()) throw std::runtime_error("desktop: each item is an object");
            Item item;
            // A missing label counts as empty text, while an explicit null leaves the label unset,
            // meaning unreadable.
            const json label = it.value("label", json(""));
            if (label.is_string()) item.label = utf8_to_utf16(label.get<std::string>());
            else if (!label.is_null()) throw std::runtime_error("desktop: an item's label is text or null");
            // Limited to signed 16-bit values. Positions are kept as given, even with auto_arrange
            // on: loading does not repack.
            item.x = int_field(it, "x", 0, -32768, 32767);
            item.y = int_field(it, "y", 0, -32768, 32767);
            item.position_readable = bool_field(it, "position", true);
            if (it.contains("file")) {
                if (!it["file"].is_string()) throw std::runtime_error("desktop: an item's file is text");
                item.file = it["file"].get<std::string>();
            }
            d.items.push_back(std::move(item));
        }
    }
    // Locked only for the swap, after all parsing and checking is done.
    std::lock_guard lock(DESK_MUTEX);
    d.next_block = DESK.next_block;   // blocks never come back at an address just freed
    // The old windows, items and blocks go away here. The monitors live outside the desktop and
    // stay as reported.
    DESK = std::move(d);
}

bool desktop_modelled() {
    std::lock_guard lock(DESK_MUTEX);
    return !DESK.plain;
}

json desktop_state() {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    return state_locked(DESK);
}

void desktop_toggle_icons() {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    // Flips the one visibility bit and does nothing when the layout has no list view.
    if (Window* lv = window_locked(DESK, DESK.listview)) lv->style ^= WS_VISIBLE;
}

}  // namespace on_linux

}  // namespace win
