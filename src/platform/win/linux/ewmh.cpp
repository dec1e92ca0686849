/*
 * Turns a snapshot of X properties into the session's window list and foreground, keeping no state
 * between calls. read_session first makes sure a window manager runs, then walks the client list,
 * drops what is not to be listed and has window_of build a record for each remaining client. It
 * settles the foreground last, because that step may still append the active window to the
 * finished list. The small lookup helpers report a missing property as null, none or false, so
 * each caller picks its own default. The only access outside the snapshot is the image lookup,
 * through the context's function or /proc.
 */
#include "ewmh.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace win::on_linux::ewmh {

namespace {

// The shell's cloaking, as Windows reports a window on another virtual desktop.
constexpr DWORD CLOAKED_BY_SHELL = 2;
// _NET_WM_DESKTOP of a window shown on every workspace.
constexpr std::uint32_t ALL_WORKSPACES = 0xFFFFFFFFu;

// The pointer leads into props itself, so it holds only while that map lives unchanged.
const Property* find(const Properties& props, const char* name) {
    auto it = props.find(name);
    return it == props.end() ? nullptr : &it->second;
}

// Takes the first item only. None means missing or empty, which callers keep apart from a stored
// 0: workspace 0 is a real workspace.
std::optional<std::uint32_t> number(const Properties& props, const char* name) {
    const Property* p = find(props, name);
    if (!p || p->numbers.empty()) return std::nullopt;
    return p->numbers[0];
}

bool has_name(const Properties& props, const char* property, const char* item) {
    const Property* p = find(props, property);
    return p && std::find(p->names.begin(), p->names.end(), item) != p->names.end();
}

// ISO 8859-1 bytes (a STRING property) as UTF-8.
std::string latin1_to_utf8(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points 0x80 to 0xFF take two UTF-8 bytes, the top two bits in the first and the
            // low six in the second: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A text property up to its first NUL, as UTF-8.
std::optional<std::string> text(const Properties& props, const char* name) {
    const Property* p = find(props, name);
    if (!p) return std::nullopt;
    // Without a NUL, find gives npos and substr keeps all the bytes.
    std::string s = p->bytes.substr(0, p->bytes.find('\0'));
    if (p->type == "UTF8_STRING") return s;
    return latin1_to_utf8(s);
}

// WM_CLASS holds the instance and the class, each ended by a NUL.
std::string class_of(const Properties& props) {
    const Property* p = find(props, "WM_CLASS");
    if (!p) return {};
    const std::string& b = p->bytes;
    const auto first = b.find('\0');
    if (first != std::string::npos && first + 1 < b.size()) {
        // For "xterm\0XTerm\0" first is 5 and the next NUL is at 11, so the length is 11 - 5 - 1 =
        // 5: "XTerm". If the closing NUL is missing, the length is huge and substr stops at the
        // end.
        const std::string cls = b.substr(first + 1, b.find('\0', first + 1) - first - 1);
        if (!cls.empty()) return latin1_to_utf8(cls);
    }
    // With no class part, or an empty one, the instance name stands in.
    return latin1_to_utf8(b.substr(0, first));
}

bool is_desktop_window(const XWindow& w) { return has_name(w.props, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"); }

// Window types that Windows would give a tool window's style: never in the
// taskbar, not an application's main window.
bool is_tool(const XWindow& w) {
    static const char* const TYPES[] = {
        "_NET_WM_WINDOW_TYPE_DOCK",         "_NET_WM_WINDOW_TYPE_TOOLBAR",      "_NET_WM_WINDOW_TYPE_MENU",
        "_NET_WM_WINDOW_TYPE_UTILITY",      "_NET_WM_WINDOW_TYPE_SPLASH",       "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
        "_NET_WM_WINDOW_TYPE_POPUP_MENU",   "_NET_WM_WINDOW_TYPE_TOOLTIP",      "_NET_WM_WINDOW_TYPE_NOTIFICATION",
        "_NET_WM_WINDOW_TYPE_COMBO",        "_NET_WM_WINDOW_TYPE_DND",
    };
    if (has_name(w.props, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR")) return true;
    for (const char* t : TYPES)
        if (has_name(w.props, "_NET_WM_WINDOW_TYPE", t)) return true;
    return false;
}

// The process of a window, when its number means a process of this machine.
DWORD pid_of(const XWindow& w, const Context& context) {
    // 0 stands for an unknown process. Larger numbers than INT_MAX are refused because a Linux pid
    // is a signed int.
    auto valid = [](std::optional<std::uint32_t> pid) {
        return pid && *pid != 0 && *pid <= static_cast<std::uint32_t>(INT_MAX) ? static_cast<DWORD>(*pid) : DWORD{0};
    };
    const auto pid = number(w.props, "_NET_WM_PID");
    if (!pid) return valid(w.client_pid);
    // The check needs both names; when either is missing, the number is taken as local. A foreign
    // number gives 0 and does not fall back to client_pid.
    if (auto machine = text(w.props, "WM_CLIENT_MACHINE"); machine && !context.host_name.empty() && *machine != context.host_name)
        return 0;
    return valid(pid);
}

bool manager_runs(const Snapshot& s) {
    const auto check = number(s.root_props, "_NET_SUPPORTING_WM_CHECK");
    if (!check || *check == 0) return false;
    auto it = s.windows.find(*check);
    // A manager that died can leave its property on the root; the named window is then gone, or no
    // longer names itself.
    return it != s.windows.end() && number(it->second.props, "_NET_SUPPORTING_WM_CHECK") == check;
}

// The clients, bottom of the stack first.
std::vector<std::uint32_t> clients(const Snapshot& s) {
    // Only a missing property leads to the fallback; a stacking list that is present but empty
    // means no clients.
    const Property* p = find(s.root_props, "_NET_CLIENT_LIST_STACKING");
    if (!p) p = find(s.root_props, "_NET_CLIENT_LIST");
    return p ? p->numbers : std::vector<std::uint32_t>{};
}

Window window_of(std::uint32_t id, const XWindow& w, DWORD pid, std::optional<std::uint32_t> workspace,
                 const Context& context) {
    Window out;
    out.id = id;
    out.pid = pid;
    if (pid) out.image = context.image_of ? context.image_of(pid) : proc_image(pid);
    out.cls = class_of(w.props);
    out.title = text(w.props, "_NET_WM_NAME").value_or(text(w.props, "WM_NAME").value_or(""));
    out.outer = w.area;
    // Anything but exactly four numbers leaves the client area as it is. With left 100, top 100
    // and extents 1, 1, 24, 1 the outer corner is at 99, 76.
    if (const Property* f = find(w.props, "_NET_FRAME_EXTENTS"); f && f->numbers.size() == 4) {
        // left, right, top, bottom
        out.outer.left -= static_cast<LONG>(f->numbers[0]);
        out.outer.right += static_cast<LONG>(f->numbers[1]);
        out.outer.top -= static_cast<LONG>(f->numbers[2]);
        out.outer.bottom += static_cast<LONG>(f->numbers[3]);
    }
    out.minimized = has_name(w.props, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
    const auto desk = number(w.props, "_NET_WM_DESKTOP");
    // Both workspaces must be known; otherwise the window counts as being on the current one.
    if (desk && workspace && *desk != ALL_WORKSPACES && *desk != *workspace) out.cloaked = CLOAKED_BY_SHELL;
    // A window manager unmaps what it minimizes or puts on another workspace:
    // Windows keeps such windows visible (minimized, or cloaked).
    out.visible = w.viewable || out.minimized || out.cloaked != 0;
    out.tool = is_tool(w);
    return out;
}

}  // namespace

std::optional<std::string> proc_image(DWORD pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
    // readlink adds no NUL and cuts a long target silently, so a full buffer may hold a shortened
    // path and is refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    // The strict comparison keeps a path that is nothing but the mark from becoming empty.
    if (buf.size() > deleted.size() && buf.compare(buf.size() - deleted.size(), deleted.size(), deleted) == 0)
        buf.resize(buf.size() - deleted.size());
    return buf;
}

Session read_session(const Snapshot& s, const Context& context) {
    Session out;
    if (!manager_runs(s)) return out;
    out.managed = true;
    const auto workspace = number(s.root_props, "_NET_CURRENT_DESKTOP");
    out.showing_desktop = number(s.root_props, "_NET_SHOWING_DESKTOP").value_or(0) != 0;

    const auto stack = clients(s);
    // The list runs from bottom to top, so it is read backwards to put the topmost window first.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        auto w = s.windows.find(*it);
        if (w == s.windows.end() || is_desktop_window(w->second)) continue;
        const DWORD pid = pid_of(w->second, context);
        // An unknown process (0) must not match an own_pid left at its default 0, or such windows
        // would vanish from the list.
        if (pid != 0 && pid == context.own_pid) continue;
        out.windows.push_back(window_of(*it, w->second, pid, workspace, context));
    }

    const std::uint32_t active = number(s.root_props, "_NET_ACTIVE_WINDOW").value_or(0);
    auto a = s.windows.find(active);
    // Tested first, so the program's own active window wins even while the desktop is being shown.
    if (active != 0 && active != s.root && a != s.windows.end() && pid_of(a->second, context) != 0 &&
        pid_of(a->second, context) == context.own_pid) {
        out.front = Front::Own;
    } else if (out.showing_desktop || active == 0 || active == s.root ||
               (a != s.windows.end() && is_desktop_window(a->second))) {
        out.front = Front::Desktop;
    } else {
        out.front = Front::Other;
        // Set even when the snapshot lacks the window, so front_window may name an id that is not
        // in windows.
        out.front_window = active;
        // An active window the stacking list does not hold is listed all the same.
        const bool listed = std::any_of(out.windows.begin(), out.windows.end(), [&](const Window& w) { return w.id == active; });
        if (!listed && a != s.windows.end())
            out.windows.push_back(window_of(active, a->second, pid_of(a->second, context), workspace, context));
    }
    return out;
}

}  // namespace win::on_linux::ewmh
