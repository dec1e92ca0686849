// The window table itself (window_table.h) and what the rest of the backend
// asks of it (processes.h): the fixture's processes and windows, the X11
// session's mirror, the foreground as the control channel reads it.
#include "processes.h"

#include "../../window_list.h"
#include "../../window_tree.h"
#include "desktop.h"
#include "window_table.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace win::on_linux::table {

// Holds one table of windows and their processes, fed by the fixture and control channel, the
// shell's own windows, and readings of the X11 session. PROCESSES_MUTEX guards it, and functions
// ending in _locked expect the caller to hold it. Each loader replaces its own part:
// processes_load keeps own and mirrored windows, mirror_x11_session drops those of the last
// reading. Both, like set_foreground_window, read the foreground before and after the change under
// the lock and call foreground_moved after releasing it.
std::mutex PROCESSES_MUTEX;
std::map<DWORD, Process> PROCESSES;
std::map<std::uintptr_t, Window> WINDOWS;
// Label to handle. Each handle here is also a key of WINDOWS; the two entries are added and erased
// together, and own_windows_listed relies on it.
std::map<std::string, std::uintptr_t> OWN_WINDOWS;
// 0 means none. It can also hold a desktop window's handle, which has no entry in WINDOWS.
std::uintptr_t FOREGROUND = 0;
std::map<std::uintptr_t, OpenHandle> HANDLES;
std::uintptr_t NEXT_HANDLE = 0x100;
// Kept apart from PROCESSES so that a new reading can clear it without touching the fixture's
// processes.
std::map<DWORD, Process> MIRRORED_PROCESSES;
// Handles in the order of the reading, and also the list of what the next reading must erase from
// WINDOWS.
std::vector<std::uintptr_t> MIRRORED_STACK;
RegionSink REGION_SINK;

namespace {

// Moves forward only, so a label removed and registered again gets a new handle.
std::uintptr_t NEXT_OWN_WINDOW = on_linux::OWN_WINDOW_BASE;

}  // namespace

const Process* process_locked(DWORD pid) {
    // The fixture's entry wins when both maps know the pid.
    if (auto it = PROCESSES.find(pid); it != PROCESSES.end()) return &it->second;
    if (auto it = MIRRORED_PROCESSES.find(pid); it != MIRRORED_PROCESSES.end()) return &it->second;
    return nullptr;
}

// Finds the label's window or creates it, with the label as its first title. Callers can thus
// report focus or state for a label that was never registered.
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

std::vector<ClientRegionPiece> client_pieces(const Window& w) {
    std::vector<ClientRegionPiece> out;
    // A region is measured from the window's outer corner, the pieces from its client corner. With
    // outer.left 100 and client.left 108, dx is 8 and a piece at 20 comes out at 12.
    const int dx = w.state.client.left - w.state.outer.left, dy = w.state.client.top - w.state.outer.top;
    // The window must have a region. The last value of a piece is one corner radius, half the
    // smaller ellipse axis: an ellipse of 16 by 12 gives 6.
    for (const auto& p : *w.region)
        out.push_back({p.left - dx, p.top - dy, p.right - p.left, p.bottom - p.top, std::min(p.ellipse_w, p.ellipse_h) / 2});
    return out;
}

}  // namespace win::on_linux::table

namespace win {

using namespace on_linux::table;

namespace {

std::uintptr_t NEXT_ADDED_WINDOW = 0x30000000;   // windows the control channel adds
DWORD NEXT_ADDED_PID = 60000;
// The X11 session's foreground at its last reading: the session's foreground
// follows a change of it, and keeps what the fixture, the control channel or
// the shell's focus reports set in between.
std::pair<on_linux::SessionFront, std::uint32_t> MIRRORED_FRONT{on_linux::SessionFront::Unknown, 0};

// The handle of an X11 window: its identifier (29 bits) above the own windows' handles.
std::uintptr_t mirrored_handle(std::uint32_t xid) { return on_linux::X11_WINDOW_BASE + xid; }

Access parse_access(const std::string& text) {
    if (text == "full") return Access::Full;
    if (text == "limited") return Access::Limited;
    if (text == "denied") return Access::Denied;
    throw std::runtime_error("access must be \"full\", \"limited\" or \"denied\"");
}

json state_locked() {
    // All four keys are present in the answer; null marks what is not known.
    json out = {{"window", nullptr}, {"pid", nullptr}, {"image", nullptr}, {"own", nullptr}};
    auto w = WINDOWS.find(FOREGROUND);
    // A desktop window in front is not in WINDOWS, so it answers all null, as no foreground does.
    if (FOREGROUND == 0 || w == WINDOWS.end()) return out;
    out["window"] = FOREGROUND;
    out["pid"] = w->second.pid;
    if (!w->second.own_label.empty()) {
        out["image"] = on_linux::OWN_IMAGE;
        out["own"] = w->second.own_label;
    } else if (const Process* p = process_locked(w->second.pid); p && p->access != Access::Denied) {
        // Limited access is enough to learn the image. A denied process, or one that has ended,
        // leaves it null.
        out["image"] = p->image;
    }
    return out;
}

// Zero is refused because it stands for no window or process. A missing key reaches this as a null
// value and fails the first test.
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
    // Any other index reads as 0, which differs from the empty answer given for an unknown window.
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
        // Desktop windows are not in WINDOWS, hence the second lookup. Null skips both tests and
        // clears the foreground.
        if (window && !WINDOWS.count(as_value(window)) && !on_linux::desktop_window_process(window)) return false;
        before = answered_foreground_locked();
        FOREGROUND = as_value(window);
        after = answered_foreground_locked();
    }
    foreground_moved(before, after);
    return true;
}

HWND add_process_window(const std::string& image, const std::string& access) {
    // Parsed first, so a bad access text throws before the table or the counters change.
    const Access a = parse_access(access);
    std::lock_guard lock(PROCESSES_MUTEX);
    while (PROCESSES.count(NEXT_ADDED_PID) || NEXT_ADDED_PID == own_process_id()) ++NEXT_ADDED_PID;
    // The search has passed the pids in use: with 60000 and 60001 taken, this process gets 60002
    // and the next search starts at 60003.
    const DWORD pid = NEXT_ADDED_PID++;
    PROCESSES[pid] = Process{image, a};
    while (WINDOWS.count(NEXT_ADDED_WINDOW)) NEXT_ADDED_WINDOW += 2;
    const std::uintptr_t h = NEXT_ADDED_WINDOW;
    NEXT_ADDED_WINDOW += 2;
    Window w;
    w.pid = pid;
    w.title = image;
    w.state.visible = true;
    // FOREGROUND is left alone; putting the window in front takes a separate call to
    // set_foreground_window.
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
    // A copy, so it stays usable after the lock is released, even if the handle is closed
    // meanwhile.
    return ProcessHandle{it->second.pid, it->second.rights};
}

unsigned open_process_handles() {
    std::lock_guard lock(PROCESSES_MUTEX);
    return static_cast<unsigned>(HANDLES.size());
}

void processes_load(const json& processes, const json& windows, const json& foreground) {
    // Everything is read into these local maps first, so a section that throws halfway leaves the
    // current session as it was.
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
        // The upper bound keeps fixture handles apart from those of own and mirrored windows,
        // which the merge below depends on.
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
            // Zero is valid here, so whole_number, which starts at 1, does not serve.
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
            // Size becomes far edges: x 10, y 20, width 300, height 200 give {10, 20, 310, 220}.
            // The client area equals the outer rectangle, so a fixture window has no frame.
            win.state.outer = RECT{x, y, x + r["width"].get<int>(), y + r["height"].get<int>()};
            win.state.client = win.state.outer;
        }
        wins[h] = std::move(win);
    }
    std::uintptr_t fg = 0;
    // The foreground must be a window of this same load. Null leaves fg at 0, which clears the
    // foreground even when an own window held it.
    if (!foreground.is_null()) {
        fg = static_cast<std::uintptr_t>(whole_number(foreground, "foreground", OWN_WINDOW_BASE - 1));
        if (!wins.count(fg)) throw std::runtime_error("foreground: no window has handle " + std::to_string(fg));
    }

    std::uintptr_t before = 0, after = 0;
    {
        std::lock_guard lock(PROCESSES_MUTEX);
        before = answered_foreground_locked();
        PROCESSES = std::move(procs);
        // Windows from add_process_window have neither a label nor the mirrored mark, so they go
        // along with the old fixture's.
        for (auto it = WINDOWS.begin(); it != WINDOWS.end();) {
            if (it->second.own_label.empty() && !it->second.mirrored) it = WINDOWS.erase(it);
            else ++it;
        }
        // merge would skip a handle already present, but none is: the windows kept all have
        // handles from OWN_WINDOW_BASE up.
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
    // Each mirrored window was pushed on this list when added, so this removes exactly the last
    // reading's windows.
    for (std::uintptr_t h : MIRRORED_STACK) WINDOWS.erase(h);
    MIRRORED_STACK.clear();
    MIRRORED_PROCESSES.clear();
    for (const auto& x : session.windows) {
        const std::uintptr_t h = mirrored_handle(x.id);
        // An identifier listed twice in a reading keeps its first entry and its first place in the
        // stack.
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
    // Compared with the last reading, not with FOREGROUND. If X window 5 was in front and the
    // control channel then set 4096, another reading of 5 keeps 4096; a reading of 7 replaces it.
    const std::pair<SessionFront, std::uint32_t> front{session.front, session.front_window};
    if (front == MIRRORED_FRONT) return;
    // Stored for Own and Unknown too, so going from X window 5 to an own window and back to 5
    // counts as two changes.
    MIRRORED_FRONT = front;
    // For example, X window 0x1A00003 becomes handle 0x61A00003. With the desktop in front and no
    // Progman found, the foreground becomes 0.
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
        // client_pieces reads the region without testing it, so a window without one is kept away
        // from it and stays at none.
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
    // The reverse of client_pieces: the client point is moved to the region's origin. With the
    // client area 8 to the right of the outer edge, x 12 is tested at 20.
    return on_linux::region_contains(*w.region, x + w.state.client.left - w.state.outer.left,
                                     y + w.state.client.top - w.state.outer.top);
}

}  // namespace on_linux

}  // namespace win
