#include "desktop.h"

#include "../../display.h"
#include "../../list_view.h"
#include "../../process_memory.h"
#include "../../text.h"
#include "../../window_tree.h"
#include "errors.h"
#include "processes.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace win {

namespace {

constexpr WPARAM TOGGLE_ICONS = 0x7402;
constexpr LONG_PTR WS_CHILD = 0x40000000;
constexpr DWORD ALL_RIGHTS = 0x001FFFFF;

// Where the LVITEMW fields sit (64-bit layout).
constexpr std::size_t LVITEM_SIZE = 88;
constexpr std::size_t PSZTEXT_AT = 24;
constexpr std::size_t CCHTEXTMAX_AT = 32;

constexpr std::size_t PAGE = 4096;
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

std::mutex DESK_MUTEX;
Desktop DESK;
std::vector<DisplayMonitor> MONITORS;   // under DESK_MUTEX

// ---------------------------------------------------------------- layout

RECT primary_rect() {
    for (const auto& m : MONITORS)
        if (m.primary) return m.rect;
    if (!MONITORS.empty()) return MONITORS.front().rect;
    return RECT{0, 0, 1920, 1080};
}

POINT virtual_corner() {
    if (MONITORS.empty()) return POINT{0, 0};
    POINT c{MONITORS.front().rect.left, MONITORS.front().rect.top};
    for (const auto& m : MONITORS) {
        c.x = std::min(c.x, m.rect.left);
        c.y = std::min(c.y, m.rect.top);
    }
    return c;
}

// The first cell, in the list view's coordinates, and the rows of a column.
POINT grid_origin() {
    const RECT p = primary_rect();
    const POINT v = virtual_corner();
    return POINT{p.left - v.x + 21, p.top - v.y + 2};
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

int grid_rows(const Desktop& d) {
    const RECT p = primary_rect();
    return std::max(1, (p.bottom - p.top - 2) / std::max(1, d.cell_h));
}

POINT cell_point(const Desktop& d, int n) {
    const POINT o = grid_origin();
    const int rows = grid_rows(d);
    return POINT{o.x + (n / rows) * d.cell_w, o.y + (n % rows) * d.cell_h};
}

// LVS_AUTOARRANGE: every item back on the grid, in item order.
void repack(Desktop& d) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        const POINT c = cell_point(d, static_cast<int>(i));
        d.items[i].x = c.x;
        d.items[i].y = c.y;
    }
}

int snap(int v, int origin, int cell) {
    if (cell <= 0) return v;
    const double k = static_cast<double>(v - origin) / cell;
    return origin + static_cast<int>(std::lround(k)) * cell;
}

const Window* window_locked(const Desktop& d, std::uintptr_t h) {
    for (const auto& w : d.windows)
        if (w.handle == h) return &w;
    return nullptr;
}
Window* window_locked(Desktop& d, std::uintptr_t h) {
    return const_cast<Window*>(window_locked(static_cast<const Desktop&>(d), h));
}

std::uintptr_t add_window(Desktop& d, const std::string& cls, const std::string& title, std::uintptr_t parent,
                          LONG_PTR style) {
    const std::uintptr_t h = FIRST_WINDOW + 2 * d.windows.size();
    d.windows.push_back(Window{h, cls, title, parent, style});
    return h;
}

void build_windows(Desktop& d, bool visible, bool auto_arrange) {
    d.windows.clear();
    d.listview = 0;
    if (d.layout == "none") return;
    const std::uintptr_t progman = add_window(d, "Progman", "Program Manager", 0, WS_VISIBLE);
    std::uintptr_t view = 0;
    if (d.layout == "progman" || d.layout == "no-listview") {
        view = add_window(d, "SHELLDLL_DefView", "", progman, WS_CHILD | WS_VISIBLE);
    } else if (d.layout == "workerw") {
        add_window(d, "WorkerW", "", 0, WS_VISIBLE);
        const std::uintptr_t worker = add_window(d, "WorkerW", "", 0, WS_VISIBLE);
        view = add_window(d, "SHELLDLL_DefView", "", worker, WS_CHILD | WS_VISIBLE);
    }
    if (d.layout != "no-listview" && view)
        d.listview = add_window(d, "SysListView32", "FolderView", view,
                                WS_CHILD | (visible ? WS_VISIBLE : 0) | (auto_arrange ? LVS_AUTOARRANGE : 0));
}

bool listview_visible(const Desktop& d) {
    const Window* w = window_locked(d, d.listview);
    return w && (w->style & WS_VISIBLE);
}

// ---------------------------------------------------------------- the plain run

// The plain run models no icons: on a Linux desktop they are the real
// desktop-icon manager's (icon_managers.h), and the list view stays empty.
void ensure_built(Desktop& d) {
    if (d.built) return;
    d.built = true;
    if (!d.plain) return;
    d.layout = "progman";
    build_windows(d, true, false);
}

// ---------------------------------------------------------------- Explorer's memory

// The block holding [addr, addr + size), or none.
std::vector<unsigned char>* block_at(Desktop& d, std::uintptr_t addr, std::size_t size) {
    auto it = d.blocks.upper_bound(addr);
    if (it == d.blocks.begin()) return nullptr;
    --it;
    if (addr < it->first || addr - it->first + size > it->second.size()) return nullptr;
    return &it->second;
}

bool remote_read(Desktop& d, std::uintptr_t addr, void* out, std::size_t size) {
    auto* b = block_at(d, addr, size);
    if (!b) return false;
    auto base = d.blocks.upper_bound(addr);
    --base;
    std::memcpy(out, b->data() + (addr - base->first), size);
    return true;
}

bool remote_write(Desktop& d, std::uintptr_t addr, const void* in, std::size_t size) {
    auto* b = block_at(d, addr, size);
    if (!b) return false;
    auto base = d.blocks.upper_bound(addr);
    --base;
    std::memcpy(b->data() + (addr - base->first), in, size);
    return true;
}

// The handle's rights when it opened Explorer's process; none otherwise.
std::optional<DWORD> explorer_rights(HANDLE process) {
    const auto h = on_linux::process_handle(process);   // the processes' lock, before the desktop's
    if (!h) return std::nullopt;
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built || DESK.layout == "none" || h->pid != DESK.pid) return std::nullopt;
    return h->rights;
}

// ---------------------------------------------------------------- the list view

LRESULT listview_message(Desktop& d, UINT msg, WPARAM wp, LPARAM lp) {
    const auto index = static_cast<std::int64_t>(wp);
    const bool have = index >= 0 && index < static_cast<std::int64_t>(d.items.size());
    switch (msg) {
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(d.items.size());
        case LVM_GETITEMTEXTW: {
            unsigned char lv[LVITEM_SIZE];
            if (!remote_read(d, static_cast<std::uintptr_t>(lp), lv, sizeof lv) || !have) return 0;
            std::uint64_t text_at = 0;
            std::int32_t room = 0;
            std::memcpy(&text_at, lv + PSZTEXT_AT, sizeof text_at);
            std::memcpy(&room, lv + CCHTEXTMAX_AT, sizeof room);
            const Item& it = d.items[static_cast<std::size_t>(index)];
            if (!it.label) {
                d.fail_next_read = true;
                return 0;
            }
            if (room <= 0) return 0;
            std::u16string units = it.label->substr(0, static_cast<std::size_t>(room - 1));
            units.push_back(0);
            if (!remote_write(d, static_cast<std::uintptr_t>(text_at), units.data(), units.size() * 2)) return 0;
            return static_cast<LRESULT>(units.size() - 1);
        }
        case LVM_GETITEMPOSITION: {
            if (!have || !d.items[static_cast<std::size_t>(index)].position_readable) return 0;
            const Item& it = d.items[static_cast<std::size_t>(index)];
            const std::int32_t pt[2] = {it.x, it.y};
            return remote_write(d, static_cast<std::uintptr_t>(lp), pt, sizeof pt) ? 1 : 0;
        }
        case LVM_SETITEMPOSITION: {
            if (!have) return 0;
            const auto packed = static_cast<std::uint32_t>(lp);
            Item& it = d.items[static_cast<std::size_t>(index)];
            it.x = static_cast<std::int16_t>(packed & 0xFFFFu);
            it.y = static_cast<std::int16_t>((packed >> 16) & 0xFFFFu);
            if (d.exstyle & LVS_EX_SNAPTOGRID) {
                const POINT o = grid_origin();
                it.x = snap(it.x, o.x, d.cell_w);
                it.y = snap(it.y, o.y, d.cell_h);
            }
            const Window* w = window_locked(d, d.listview);
            if (w && (w->style & LVS_AUTOARRANGE)) repack(d);
            return 1;
        }
        case LVM_GETITEMSPACING:
            return static_cast<LRESULT>((static_cast<std::uint32_t>(d.cell_h & 0xFFFF) << 16) |
                                        static_cast<std::uint32_t>(d.cell_w & 0xFFFF));
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(d.exstyle);
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD before = d.exstyle;
            const DWORD mask = wp ? static_cast<DWORD>(wp) : ~0u;
            d.exstyle = (d.exstyle & ~mask) | (static_cast<DWORD>(lp) & mask);
            return static_cast<LRESULT>(before);
        }
        default: return 0;
    }
}

int int_field(const json& obj, const char* key, int fallback, int lo, int hi) {
    if (!obj.contains(key)) return fallback;
    const json& v = obj[key];
    if (!v.is_number_integer() || v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
        throw std::runtime_error(std::string("desktop: ") + key + " must be a whole number from " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return v.get<int>();
}

bool bool_field(const json& obj, const char* key, bool fallback) {
    if (!obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) throw std::runtime_error(std::string("desktop: ") + key + " must be true or false");
    return obj[key].get<bool>();
}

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

// ---------------------------------------------------------------- the calls

HWND FindWindowExW(HWND parent, HWND child_after, const WCHAR* class_name, const WCHAR* window_name) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const auto p = reinterpret_cast<std::uintptr_t>(parent);
    const auto after = reinterpret_cast<std::uintptr_t>(child_after);
    const std::string cls = class_name ? utf16_to_utf8(class_name) : std::string();
    const std::optional<std::string> title =
        window_name ? std::optional<std::string>(utf16_to_utf8(window_name)) : std::nullopt;
    bool past = after == 0;
    for (const auto& w : DESK.windows) {
        if (w.parent != p) continue;
        if (!past) {
            past = w.handle == after;
            continue;
        }
        if (class_name && lower_case(w.cls) != lower_case(cls)) continue;
        if (title && w.title != *title) continue;
        return reinterpret_cast<HWND>(w.handle);
    }
    return nullptr;
}

HWND FindWindowW(const WCHAR* class_name, const WCHAR* window_name) {
    return FindWindowExW(nullptr, nullptr, class_name, window_name);
}

HWND GetParent(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window));
    return w ? reinterpret_cast<HWND>(w->parent) : nullptr;
}

BOOL IsWindowVisible(HWND window) {
    {
        std::lock_guard lock(DESK_MUTEX);
        ensure_built(DESK);
        const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window));
        if (w) {
            while (w) {
                if (!(w->style & WS_VISIBLE)) return 0;
                if (!w->parent) return 1;
                w = window_locked(DESK, w->parent);
            }
            return 0;
        }
    }
    // Not one of the desktop's: another process's window or an own one.
    return on_linux::listed_window_visible(window) ? 1 : 0;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    {
        std::lock_guard lock(DESK_MUTEX);
        ensure_built(DESK);
        if (const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(window)))
            return index == GWL_STYLE ? w->style : 0;
    }
    if (auto value = on_linux::listed_window_long(window, index)) return *value;
    on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    const auto h = reinterpret_cast<std::uintptr_t>(window);
    Window* w = window_locked(DESK, h);
    if (!w) return 0;
    if (h == DESK.listview) return listview_message(DESK, message, wparam, lparam);
    if (w->cls == "SHELLDLL_DefView" && message == WM_COMMAND && wparam == TOGGLE_ICONS) {
        if (Window* lv = window_locked(DESK, DESK.listview); lv && lv->parent == h) {
            lv->style ^= WS_VISIBLE;
            ++DESK.toggles;
        }
        return 0;
    }
    return 0;
}

void* VirtualAllocEx(HANDLE process, void* address, SIZE_T size, DWORD allocation_type, DWORD protect) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (!rights) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!(*rights & PROCESS_VM_OPERATION)) {
        on_linux::set_last_error(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (address || size == 0 || allocation_type != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE ||
        DESK.fail_alloc) {
        on_linux::set_last_error(DESK.fail_alloc ? 8 /* ERROR_NOT_ENOUGH_MEMORY */ : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t rounded = (size + PAGE - 1) / PAGE * PAGE;
    const std::uintptr_t at = DESK.next_block;
    DESK.next_block += (rounded + 0xFFFF) / 0x10000 * 0x10000;
    DESK.blocks[at] = std::vector<unsigned char>(rounded, 0);
    return reinterpret_cast<void*>(at);
}

BOOL VirtualFreeEx(HANDLE process, void* address, SIZE_T size, DWORD free_type) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (!rights || !(*rights & PROCESS_VM_OPERATION)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (free_type != MEM_RELEASE || size != 0 || !DESK.blocks.erase(reinterpret_cast<std::uintptr_t>(address))) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return 1;
}

BOOL ReadProcessMemory(HANDLE process, const void* base, void* buffer, SIZE_T size, SIZE_T* done) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (done) *done = 0;
    if (!rights || !(*rights & PROCESS_VM_READ)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (DESK.fail_next_read) {
        DESK.fail_next_read = false;
        on_linux::set_last_error(299);   // ERROR_PARTIAL_COPY
        return 0;
    }
    if (!remote_read(DESK, reinterpret_cast<std::uintptr_t>(base), buffer, size)) {
        on_linux::set_last_error(299);
        return 0;
    }
    if (done) *done = size;
    return 1;
}

BOOL WriteProcessMemory(HANDLE process, void* base, const void* buffer, SIZE_T size, SIZE_T* done) {
    const auto rights = explorer_rights(process);
    std::lock_guard lock(DESK_MUTEX);
    if (done) *done = 0;
    if (!rights || !(*rights & PROCESS_VM_WRITE)) {
        on_linux::set_last_error(rights ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!remote_write(DESK, reinterpret_cast<std::uintptr_t>(base), buffer, size)) {
        on_linux::set_last_error(299);
        return 0;
    }
    if (done) *done = size;
    return 1;
}

void report_display(const std::vector<DisplayMonitor>& monitors) {
    std::lock_guard lock(DESK_MUTEX);
    MONITORS = monitors;
}

// ---------------------------------------------------------------- the session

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
    if (DESK.layout == "none" || pid != DESK.pid) return std::nullopt;
    return DESK.access;
}

std::optional<RECT> desktop_window_rect(HWND window) {
    std::lock_guard lock(DESK_MUTEX);
    if (!DESK.built) return std::nullopt;
    if (!window_locked(DESK, reinterpret_cast<std::uintptr_t>(window))) return std::nullopt;
    return virtual_rect();
}

DesktopPicture desktop_picture(HWND progman) {
    std::lock_guard lock(DESK_MUTEX);
    ensure_built(DESK);
    DesktopPicture pic;
    const Window* w = window_locked(DESK, reinterpret_cast<std::uintptr_t>(progman));
    pic.progman = w && w->cls == "Progman";
    pic.rect = virtual_rect();
    for (const auto& m : MONITORS) pic.monitors.push_back(m.rect);
    if (pic.monitors.empty()) pic.monitors.push_back(pic.rect);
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
    Desktop d;
    if (!section.is_null()) {
        if (!section.is_object()) throw std::runtime_error("desktop: an object is expected");
        d.plain = false;
        d.built = true;
        d.layout = section.value("layout", std::string("progman"));
        if (d.layout != "progman" && d.layout != "workerw" && d.layout != "no-listview" && d.layout != "none")
            throw std::runtime_error("desktop: layout must be progman, workerw, no-listview or none");
        d.pid = static_cast<DWORD>(int_field(section, "pid", 7100, 1, 0x7FFFFFFF));
        if (d.pid == own_process_id()) throw std::runtime_error("desktop: pid is the program's own");
        if (section.contains("access")) {
            const json& a = section["access"];
            if (!a.is_number_integer() || a.get<std::int64_t>() < 0 || a.get<std::int64_t>() > 0xFFFFFFFF)
                throw std::runtime_error("desktop: access must be a mask of rights");
            d.access = section["access"].get<DWORD>();
        }
        d.fail_alloc = bool_field(section, "fail_alloc", false);
        d.cell_w = int_field(section, "cell_w", 75, 0, 0xFFFF);
        d.cell_h = int_field(section, "cell_h", 100, 0, 0xFFFF);
        if (bool_field(section, "snap_grid", false)) d.exstyle |= LVS_EX_SNAPTOGRID;
        build_windows(d, bool_field(section, "visible", true), bool_field(section, "auto_arrange", false));
        const json items = section.value("items", json::array());
        if (!items.is_array()) throw std::runtime_error("desktop: items must be a list");
        for (const auto& it : items) {
            if (!it.is_object()) throw std::runtime_error("desktop: each item is an object");
            Item item;
            const json label = it.value("label", json(""));
            if (label.is_string()) item.label = utf8_to_utf16(label.get<std::string>());
            else if (!label.is_null()) throw std::runtime_error("desktop: an item's label is text or null");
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
    std::lock_guard lock(DESK_MUTEX);
    d.next_block = DESK.next_block;   // blocks never come back at an address just freed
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
    if (Window* lv = window_locked(DESK, DESK.listview)) lv->style ^= WS_VISIBLE;
}

}  // namespace on_linux

}  // namespace win
