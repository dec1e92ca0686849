#include "processes.h"

#include "../../foreground.h"
#include "../../text.h"
#include "../../window_list.h"
#include "desktop.h"
#include "dwm.h"
#include "errors.h"
#include "regions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace win {

namespace {

enum class Access { Full, Limited, Denied };

struct Process {
    std::string image;   // Win32 path form
    Access access = Access::Full;
};

// The class of every window of the program in the session, and of another
// program's window when the fixture names none.
const char* const OWN_CLASS = "OmbreluneWindow";
const char* const OTHER_CLASS = "AppWindow";

struct Window {
    DWORD pid = 0;
    std::string title;
    std::string own_label;   // empty for the fixture's windows
    OwnWindowState state;    // own windows: as the shell last reported it; others: the fixture's
    std::optional<on_linux::RegionShape> region;   // window coordinates; none: the whole window
    std::string cls = OTHER_CLASS;   // others' class (own windows: OWN_CLASS)
    LONG_PTR exstyle = 0;
    DWORD cloaked = 0;
    bool mirrored = false;   // a window of the X11 session (x11_session.h)
};

struct OpenHandle {
    DWORD pid = 0;
    DWORD rights = 0;
    std::string image;   // an open handle keeps its process's image readable
};

std::mutex PROCESSES_MUTEX;
std::map<DWORD, Process> PROCESSES;             // the fixture's processes
std::map<std::uintptr_t, Window> WINDOWS;       // the fixture's and the own windows
std::map<std::string, std::uintptr_t> OWN_WINDOWS;
std::uintptr_t NEXT_OWN_WINDOW = on_linux::OWN_WINDOW_BASE;
std::uintptr_t NEXT_ADDED_WINDOW = 0x30000000;   // windows the control channel adds
DWORD NEXT_ADDED_PID = 60000;
std::uintptr_t FOREGROUND = 0;
std::map<std::uintptr_t, OpenHandle> HANDLES;
// The X11 session's processes and the stack of its windows, top first; the
// fixture's processes win over a process of the same number.
std::map<DWORD, Process> MIRRORED_PROCESSES;
std::vector<std::uintptr_t> MIRRORED_STACK;
// The X11 session's foreground at its last reading: the session's foreground
// follows a change of it, and keeps what the fixture, the control channel or
// the shell's focus reports set in between.
std::pair<on_linux::SessionFront, std::uint32_t> MIRRORED_FRONT{on_linux::SessionFront::Unknown, 0};
std::uintptr_t NEXT_HANDLE = 0x100;

RegionSink REGION_SINK;   // set once at start-up, called on the main thread

// Who is told when GetForegroundWindow's answer changes (watch_foreground);
// its own lock, so that the callback is copied out and called with no lock held.
std::mutex FOREGROUND_WATCH_MUTEX;
std::function<void()> FOREGROUND_WATCH;

constexpr DWORD QUERY_RIGHTS = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;

HWND as_hwnd(std::uintptr_t v) { return reinterpret_cast<HWND>(v); }
std::uintptr_t as_value(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// What GetForegroundWindow answers: the foreground when it is a listed window
// or the desktop's, else none.
std::uintptr_t answered_foreground_locked() {
    if (FOREGROUND == 0) return 0;
    if (WINDOWS.count(FOREGROUND) || on_linux::desktop_window_process(as_hwnd(FOREGROUND))) return FOREGROUND;
    return 0;
}

// Tells the watcher when the answer changed between two readings; called
// once the processes' lock is released.
void foreground_moved(std::uintptr_t before, std::uintptr_t after) {
    if (before == after) return;
    std::function<void()> watch;
    {
        std::lock_guard lock(FOREGROUND_WATCH_MUTEX);
        watch = FOREGROUND_WATCH;
    }
    if (watch) watch();
}

// The handle of an X11 window: its identifier (29 bits) above the own windows' handles.
std::uintptr_t mirrored_handle(std::uint32_t xid) { return on_linux::X11_WINDOW_BASE + xid; }

const Process* process_locked(DWORD pid) {
    if (auto it = PROCESSES.find(pid); it != PROCESSES.end()) return &it->second;
    if (auto it = MIRRORED_PROCESSES.find(pid); it != MIRRORED_PROCESSES.end()) return &it->second;
    return nullptr;
}

Access parse_access(const std::string& text) {
    if (text == "full") return Access::Full;
    if (text == "limited") return Access::Limited;
    if (text == "denied") return Access::Denied;
    throw std::runtime_error("access must be \"full\", \"limited\" or \"denied\"");
}

// The native path form of a Win32 path: the drive becomes its volume device.
std::string native_path(const std::string& win32) {
    if (win32.size() >= 2 && win32[1] == ':' && std::isalpha(static_cast<unsigned char>(win32[0]))) {
        const int volume = std::toupper(static_cast<unsigned char>(win32[0])) - 'A' + 1;
        return "\\Device\\HarddiskVolume" + std::to_string(volume) + win32.substr(2);
    }
    return win32;
}

std::uintptr_t own_window_locked(const std::string& label) {
    if (auto it = OWN_WINDOWS.find(label); it != OWN_WINDOWS.end()) return it->second;
    const std::uintptr_t h = NEXT_OWN_WINDOW;
    NEXT_OWN_WINDOW += 2;
    OWN_WINDOWS[label] = h;
    Window w;
    w.pid = on_linux::own_process_id();
    w.title = label;
    w.own_label = label;
    WINDOWS[h] = std::move(w);
    return h;
}

json state_locked() {
    json out = {{"window", nullptr}, {"pid", nullptr}, {"image", nullptr}, {"own", nullptr}};
    auto w = WINDOWS.find(FOREGROUND);
    if (FOREGROUND == 0 || w == WINDOWS.end()) return out;
    out["window"] = FOREGROUND;
    out["pid"] = w->second.pid;
    if (!w->second.own_label.empty()) {
        out["image"] = on_linux::OWN_IMAGE;
        out["own"] = w->second.own_label;
    } else if (const Process* p = process_locked(w->second.pid); p && p->access != Access::Denied) {
        out["image"] = p->image;
    }
    return out;
}

// The pieces of a window's region in client coordinates.
std::vector<ClientRegionPiece> client_pieces(const Window& w) {
    std::vector<ClientRegionPiece> out;
    const int dx = w.state.client.left - w.state.outer.left, dy = w.state.client.top - w.state.outer.top;
    for (const auto& p : *w.region)
        out.push_back({p.left - dx, p.top - dy, p.right - p.left, p.bottom - p.top, std::min(p.ellipse_w, p.ellipse_h) / 2});
    return out;
}

std::uint64_t whole_number(const json& v, const char* what, std::uint64_t max) {
    if (!v.is_number_integer() || v.get<std::int64_t>() <= 0 || v.get<std::uint64_t>() > max)
        throw std::runtime_error(std::string(what) + " must be a whole number from 1 to " + std::to_string(max));
    return v.get<std::uint64_t>();
}

std::string text_field(const json& obj, const char* key, const char* what) {
    if (!obj.contains(key) || !obj[key].is_string())
        throw std::runtime_error(std::string(what) + ": text " + key + " expected");
    return obj[key].get<std::string>();
}

}  // namespace

// ---------------------------------------------------------------- the calls

DWORD GetCurrentProcessId() { return on_linux::own_process_id(); }

HWND GetForegroundWindow() {
    std::lock_guard lock(PROCESSES_MUTEX);
    return as_hwnd(answered_foreground_locked());
}

void watch_foreground(std::function<void()> changed) {
    std::lock_guard lock(FOREGROUND_WATCH_MUTEX);
    FOREGROUND_WATCH = std::move(changed);
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* process_id) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    std::optional<DWORD> pid;
    if (window != nullptr && it != WINDOWS.end()) pid = it->second.pid;
    else if (window != nullptr) pid = on_linux::desktop_window_process(window);
    if (!pid) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (process_id) *process_id = *pid;
    return *pid + 1;   // the model's thread identifier: one thread per process
}

HANDLE OpenProcess(DWORD desired_access, BOOL /*inherit_handle*/, DWORD process_id) {
    std::lock_guard lock(PROCESSES_MUTEX);
    std::string image;
    if (process_id != 0 && process_id == on_linux::own_process_id()) {
        image = on_linux::OWN_IMAGE;
    } else {
        const Process* proc = process_id == 0 ? nullptr : process_locked(process_id);
        if (!proc && process_id != 0) {
            // Explorer, when the session has a desktop.
            if (auto granted = on_linux::desktop_process_access(process_id)) {
                if (desired_access & ~*granted) {
                    on_linux::set_last_error(ERROR_ACCESS_DENIED);
                    return nullptr;
                }
                const std::uintptr_t h = NEXT_HANDLE;
                NEXT_HANDLE += 4;
                HANDLES[h] = OpenHandle{process_id, desired_access, on_linux::EXPLORER_IMAGE};
                return reinterpret_cast<HANDLE>(h);
            }
        }
        if (!proc) {
            on_linux::set_last_error(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const Access a = proc->access;
        if (a == Access::Denied || (a == Access::Limited && (desired_access & ~PROCESS_QUERY_LIMITED_INFORMATION))) {
            on_linux::set_last_error(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        image = proc->image;
    }
    const std::uintptr_t h = NEXT_HANDLE;
    NEXT_HANDLE += 4;
    HANDLES[h] = OpenHandle{process_id, desired_access, image};
    return reinterpret_cast<HANDLE>(h);
}

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, WCHAR* name, DWORD* size) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = HANDLES.find(reinterpret_cast<std::uintptr_t>(process));
    if (it == HANDLES.end()) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!(it->second.rights & QUERY_RIGHTS)) {
        on_linux::set_last_error(ERROR_ACCESS_DENIED);
        return 0;
    }
    if ((flags != PROCESS_NAME_WIN32 && flags != PROCESS_NAME_NATIVE) || !size || !name) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string path =
        utf8_to_utf16(flags == PROCESS_NAME_NATIVE ? native_path(it->second.image) : it->second.image);
    if (path.size() + 1 > *size) {
        on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (std::size_t i = 0; i < path.size(); ++i) name[i] = path[i];
    name[path.size()] = 0;
    *size = static_cast<DWORD>(path.size());
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard lock(PROCESSES_MUTEX);
    if (HANDLES.erase(reinterpret_cast<std::uintptr_t>(handle)) == 0) {
        on_linux::set_last_error(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- the window list

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The stack as the session keeps it, taken before any callback runs: a
    // callback may call back into the layer.
    std::vector<std::uintptr_t> order;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        for (Band band : {Band::Above, Band::Normal, Band::Below}) {
            for (const auto& [h, w] : WINDOWS) {
                const Band b = w.own_label.empty() ? Band::Normal : w.state.band;
                if (b == band && !w.mirrored) order.push_back(h);
            }
            // The X11 session's windows among the others, in its own order.
            if (band == Band::Normal) order.insert(order.end(), MIRRORED_STACK.begin(), MIRRORED_STACK.end());
        }
    }
    for (HWND h : on_linux::desktop_top_windows()) order.push_back(as_value(h));
    for (std::uintptr_t h : order)
        if (!proc(as_hwnd(h), param)) return 0;
    return 1;
}

int GetClassNameW(HWND window, WCHAR* class_name, int max_count) {
    std::string cls;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window != nullptr && it != WINDOWS.end()) cls = it->second.own_label.empty() ? it->second.cls : OWN_CLASS;
    }
    if (cls.empty()) {
        auto desk = window ? on_linux::desktop_window_text(window) : std::nullopt;
        if (!desk) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        cls = desk->cls;
    }
    if (!class_name || max_count <= 0) {
        on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string text = utf8_to_utf16(cls);
    const int n = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(max_count - 1)));
    for (int i = 0; i < n; ++i) class_name[i] = text[static_cast<std::size_t>(i)];
    class_name[n] = 0;
    return n;
}

BOOL IsIconic(HWND window) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    return window != nullptr && it != WINDOWS.end() && it->second.state.minimized ? 1 : 0;
}

int GetWindowTextLengthW(HWND window) {
    std::string title;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window != nullptr && it != WINDOWS.end()) return static_cast<int>(utf8_to_utf16(it->second.title).size());
    }
    if (auto desk = window ? on_linux::desktop_window_text(window) : std::nullopt)
        return static_cast<int>(utf8_to_utf16(desk->title).size());
    on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// ---------------------------------------------------------------- rectangles and regions

BOOL GetWindowRect(HWND window, RECT* rect) {
    std::lock_guard lock(PROCESSES_MUTEX);
    if (auto desk = on_linux::desktop_window_rect(window); desk && rect) {
        if (on_linux::capture_step_fails(on_linux::CaptureStep::WindowRect)) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        *rect = *desk;
        return 1;
    }
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end() || !rect) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    *rect = it->second.state.outer;
    return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end() || !point) {
        on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    point->x += it->second.state.client.left;
    point->y += it->second.state.client.top;
    return 1;
}

int SetWindowRgn(HWND window, HRGN region, BOOL /*redraw*/) {
    std::string label;
    std::optional<std::vector<ClientRegionPiece>> pieces;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window == nullptr || it == WINDOWS.end()) {
            on_linux::set_last_error(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        std::optional<on_linux::RegionShape> shape;
        if (region) {
            // Only on success does the system take the region over.
            shape = on_linux::take_region(region);
            if (!shape) {
                on_linux::set_last_error(ERROR_INVALID_PARAMETER);
                return 0;
            }
        }
        Window& w = it->second;
        w.region = std::move(shape);
        label = w.own_label;
        if (w.region) pieces = client_pieces(w);
    }
    if (!label.empty() && REGION_SINK) REGION_SINK(label, pieces);
    return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
    std::optional<on_linux::RegionShape> shape;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = WINDOWS.find(as_value(window));
        if (window == nullptr || it == WINDOWS.end() || !it->second.region) return REGION_ERROR;
        shape = it->second.region;
    }
    if (!on_linux::fill_region(region, *shape)) return REGION_ERROR;
    return on_linux::region_kind(*shape);
}

// ---------------------------------------------------------------- own windows

HWND register_own_window(const std::string& label) {
    std::lock_guard lock(PROCESSES_MUTEX);
    return as_hwnd(own_window_locked(label));
}

void unregister_own_window(const std::string& label) {
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        auto it = OWN_WINDOWS.find(label);
        if (it == OWN_WINDOWS.end()) return;
        before = answered_foreground_locked();
        if (FOREGROUND == it->second) FOREGROUND = 0;
        on_linux::dwm_forget(it->second);
        WINDOWS.erase(it->second);
        OWN_WINDOWS.erase(it);
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

void own_window_focus(const std::string& label, bool focused) {
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        before = answered_foreground_locked();
        const std::uintptr_t h = own_window_locked(label);
        if (focused) FOREGROUND = h;
        else if (FOREGROUND == h) FOREGROUND = 0;
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

HWND own_window(const std::string& label) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = OWN_WINDOWS.find(label);
    return it == OWN_WINDOWS.end() ? nullptr : as_hwnd(it->second);
}

void update_own_window(const std::string& label, const OwnWindowState& state) {
    std::lock_guard lock(PROCESSES_MUTEX);
    WINDOWS[own_window_locked(label)].state = state;
}

void set_own_region_sink(RegionSink sink) { REGION_SINK = std::move(sink); }

// ---------------------------------------------------------------- the session

namespace on_linux {

const char* const OWN_IMAGE = "C:\\Program Files\\Ombrelune\\ombrelune.exe";

DWORD own_process_id() { return static_cast<DWORD>(::getpid()); }

bool listed_window_visible(HWND window) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    return window != nullptr && it != WINDOWS.end() && it->second.state.visible;
}

std::optional<LONG_PTR> listed_window_long(HWND window, int index) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end()) return std::nullopt;
    if (index == GWL_EXSTYLE) return it->second.exstyle;
    if (index == GWL_STYLE) return it->second.state.visible ? WS_VISIBLE : 0;
    return 0;
}

std::optional<DWORD> listed_window_cloaked(HWND window) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end()) return std::nullopt;
    return it->second.cloaked;
}

std::optional<std::string> window_label(HWND window) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = WINDOWS.find(as_value(window));
    if (window == nullptr || it == WINDOWS.end()) return std::nullopt;
    return it->second.own_label;
}

bool set_foreground_window(HWND window) {
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        if (window && !WINDOWS.count(as_value(window)) && !on_linux::desktop_window_process(window)) return false;
        before = answered_foreground_locked();
        FOREGROUND = as_value(window);
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
    return true;
}

HWND add_process_window(const std::string& image, const std::string& access) {
    const Access a = parse_access(access);
    std::lock_guard lock(PROCESSES_MUTEX);
    while (PROCESSES.count(NEXT_ADDED_PID) || NEXT_ADDED_PID == own_process_id()) ++NEXT_ADDED_PID;
    const DWORD pid = NEXT_ADDED_PID++;
    PROCESSES[pid] = Process{image, a};
    while (WINDOWS.count(NEXT_ADDED_WINDOW)) NEXT_ADDED_WINDOW += 2;
    const std::uintptr_t h = NEXT_ADDED_WINDOW;
    NEXT_ADDED_WINDOW += 2;
    Window w;
    w.pid = pid;
    w.title = image;
    w.state.visible = true;
    WINDOWS[h] = std::move(w);
    return as_hwnd(h);
}

json foreground_state() {
    std::lock_guard lock(PROCESSES_MUTEX);
    return state_locked();
}

std::optional<ProcessHandle> process_handle(HANDLE handle) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto it = HANDLES.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == HANDLES.end()) return std::nullopt;
    return ProcessHandle{it->second.pid, it->second.rights};
}

unsigned open_process_handles() {
    std::lock_guard lock(PROCESSES_MUTEX);
    return static_cast<unsigned>(HANDLES.size());
}

void processes_load(const json& processes, const json& windows, const json& foreground) {
    std::map<DWORD, Process> procs;
    std::map<std::uintptr_t, Window> wins;
    if (!processes.is_array()) throw std::runtime_error("processes: a list is expected");
    for (const auto& p : processes) {
        if (!p.is_object()) throw std::runtime_error("processes: each process is an object");
        const DWORD pid = static_cast<DWORD>(whole_number(p.value("pid", json()), "processes: pid", 0xFFFFFFFFu));
        if (pid == own_process_id()) throw std::runtime_error("processes: pid " + std::to_string(pid) + " is the program's own");
        if (procs.count(pid)) throw std::runtime_error("processes: pid " + std::to_string(pid) + " appears twice");
        Process proc;
        proc.image = text_field(p, "image", "processes");
        proc.access = parse_access(p.value("access", std::string("full")));
        procs[pid] = std::move(proc);
    }
    if (!windows.is_array()) throw std::runtime_error("windows: a list is expected");
    for (const auto& w : windows) {
        if (!w.is_object()) throw std::runtime_error("windows: each window is an object");
        const auto h = static_cast<std::uintptr_t>(whole_number(w.value("hwnd", json()), "windows: hwnd", OWN_WINDOW_BASE - 1));
        if (wins.count(h)) throw std::runtime_error("windows: hwnd " + std::to_string(h) + " appears twice");
        Window win;
        win.pid = static_cast<DWORD>(whole_number(w.value("pid", json()), "windows: pid", 0xFFFFFFFFu));
        if (w.contains("title")) win.title = text_field(w, "title", "windows");
        if (w.contains("class")) win.cls = text_field(w, "class", "windows");
        win.state.visible = w.value("visible", true);
        win.state.minimized = w.value("minimized", false);
        if (w.value("toolwindow", false)) win.exstyle |= WS_EX_TOOLWINDOW;
        if (w.contains("cloaked")) {
            if (!w["cloaked"].is_number_integer() || w["cloaked"].get<std::int64_t>() < 0 || w["cloaked"].get<std::uint64_t>() > 0xFFFFFFFFu)
                throw std::runtime_error("windows: cloaked must be a whole number");
            win.cloaked = w["cloaked"].get<DWORD>();
        }
        if (w.contains("rect")) {
            const json& r = w["rect"];
            for (const char* k : {"x", "y", "width", "height"})
                if (!r.is_object() || !r.contains(k) || !r[k].is_number_integer())
                    throw std::runtime_error(std::string("windows: rect needs a whole number ") + k);
            const int x = r["x"].get<int>(), y = r["y"].get<int>();
            win.state.outer = RECT{x, y, x + r["width"].get<int>(), y + r["height"].get<int>()};
            win.state.client = win.state.outer;
        }
        wins[h] = std::move(win);
    }
    std::uintptr_t fg = 0;
    if (!foreground.is_null()) {
        fg = static_cast<std::uintptr_t>(whole_number(foreground, "foreground", OWN_WINDOW_BASE - 1));
        if (!wins.count(fg)) throw std::runtime_error("foreground: no window has handle " + std::to_string(fg));
    }

    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        before = answered_foreground_locked();
        PROCESSES = std::move(procs);
        for (auto it = WINDOWS.begin(); it != WINDOWS.end();) {
            if (it->second.own_label.empty() && !it->second.mirrored) it = WINDOWS.erase(it);
            else ++it;
        }
        WINDOWS.merge(wins);
        FOREGROUND = fg;
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

namespace {
void mirror_locked(const SessionReading& session, HWND progman);
}

void mirror_x11_session(const SessionReading& session) {
    // Progman stands for the desktop in front; found before the processes' lock.
    const HWND progman = session.front == SessionFront::Desktop ? FindWindowW(u"Progman", nullptr) : nullptr;
    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        before = answered_foreground_locked();
        mirror_locked(session, progman);
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
}

namespace {

// The reading's windows in place of the last reading's, and its foreground
// when it changed; under the processes' lock.
void mirror_locked(const SessionReading& session, HWND progman) {
    for (std::uintptr_t h : MIRRORED_STACK) WINDOWS.erase(h);
    MIRRORED_STACK.clear();
    MIRRORED_PROCESSES.clear();
    for (const auto& x : session.windows) {
        const std::uintptr_t h = mirrored_handle(x.id);
        if (WINDOWS.count(h)) continue;
        Window w;
        w.pid = x.pid;
        w.title = x.title;
        if (!x.cls.empty()) w.cls = x.cls;
        w.state.visible = x.visible;
        w.state.minimized = x.minimized;
        w.state.outer = x.outer;
        w.state.client = x.outer;
        if (x.tool) w.exstyle |= WS_EX_TOOLWINDOW;
        w.cloaked = x.cloaked;
        w.mirrored = true;
        WINDOWS[h] = std::move(w);
        MIRRORED_STACK.push_back(h);
        // A process whose executable cannot be read is one the program may not open.
        if (x.pid) MIRRORED_PROCESSES[x.pid] = Process{x.image.value_or(""), x.image ? Access::Full : Access::Denied};
    }
    const std::pair<SessionFront, std::uint32_t> front{session.front, session.front_window};
    if (front == MIRRORED_FRONT) return;
    MIRRORED_FRONT = front;
    if (session.front == SessionFront::Other) FOREGROUND = mirrored_handle(session.front_window);
    else if (session.front == SessionFront::Desktop) FOREGROUND = as_value(progman);
    // Own: the shell reports the focus of the program's windows itself.
}

}  // namespace

std::vector<ListedOwnWindow> own_windows_listed() {
    std::lock_guard lock(PROCESSES_MUTEX);
    std::vector<ListedOwnWindow> out;
    for (const auto& [label, h] : OWN_WINDOWS) {
        const Window& w = WINDOWS.at(h);
        ListedOwnWindow l{label, as_hwnd(h), w.state, std::nullopt};
        if (w.region) l.region = client_pieces(w);
        out.push_back(std::move(l));
    }
    return out;
}

std::optional<bool> own_window_hit(const std::string& label, int x, int y) {
    std::lock_guard lock(PROCESSES_MUTEX);
    auto own = OWN_WINDOWS.find(label);
    if (own == OWN_WINDOWS.end()) return std::nullopt;
    const Window& w = WINDOWS.at(own->second);
    if (!w.region) return true;
    return on_linux::region_contains(*w.region, x + w.state.client.left - w.state.outer.left,
                                     y + w.state.client.top - w.state.outer.top);
}

}  // namespace on_linux

}  // namespace win
