/*
 * Finds which program draws the desktop icons and passes icon requests to the code for that
 * manager. probe_display gathers the evidence from the X server, identify turns it into a kind and
 * a process id, and current joins the two. The functions in desktop_manager call current anew on
 * each request, so no result is kept between calls and a change of manager is noticed at the next
 * one. Managers that are recognised but have no code of their own get an explanatory message, or
 * no answer from shown.
 */
#include "icon_managers.h"

#include "caja_icons.h"
#include "metadata_icons.h"
#include "model/desktop.h"
#include "nemo_icons.h"
#include "xfdesktop_icons.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace win::on_linux::icon_managers {

// What read and place return when current finds no manager, and show too unless caja is merely
// hidden.
const char* const NO_MANAGER =
    "Aucun gestionnaire d'icônes du bureau n'est lancé (xfdesktop, caja, nemo-desktop, pcmanfm, pcmanfm-qt) : les "
    "zones n'ont rien à ranger.";
const char* const STORE_UNREADABLE = "Les places des icônes du bureau sont illisibles";
const char* const STORE_UNWRITABLE = "Les places des icônes du bureau n'ont pas pu être enregistrées";

std::string name_of(Kind kind) {
    switch (kind) {
        case Kind::Xfdesktop: return "xfdesktop";
        case Kind::Caja: return "caja";
        case Kind::Nemo: return "nemo-desktop";
        case Kind::Pcmanfm: return "pcmanfm";
        case Kind::PcmanfmQt: return "pcmanfm-qt";
        case Kind::None: break;
    }
    return "";
}

// Reached for pcmanfm and pcmanfm-qt: current drops Kind::None, and the other kinds have their own
// cases.
std::string not_supported(Kind kind) {
    return "Les icônes du bureau sont celles de " + name_of(kind) + ", qu'Ombrelune ne sait pas encore ranger.";
}

// The root properties outrank the window list, and xfdesktop outranks caja. Among the windows the
// first match wins. A pid of 0 means the process is not known. Caja is matched by class, the
// others by instance name.
Found identify(const Probe& probe) {
    if (probe.xfce_window) return Found{Kind::Xfdesktop, 0};
    if (probe.caja_window) {
        // caja's desktop window carries the process id the writer restarts.
        for (const auto& w : probe.desktops)
            if (w.cls == "Caja") return Found{Kind::Caja, w.pid};
        return Found{Kind::Caja, 0};
    }
    for (const auto& w : probe.desktops) {
        if (w.instance == "xfdesktop") return Found{Kind::Xfdesktop, w.pid};
        if (w.cls == "Caja") return Found{Kind::Caja, w.pid};
        if (w.instance == "nemo-desktop") return Found{Kind::Nemo, w.pid};
        if (w.instance == "pcmanfm-qt") return Found{Kind::PcmanfmQt, w.pid};
        if (w.instance == "pcmanfm") return Found{Kind::Pcmanfm, w.pid};
    }
    return Found{};
}

namespace {

// xcb allocates replies with malloc, so they are released with free, not delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 1 asks for an existing atom without creating it. A name nobody has interned gives
// XCB_ATOM_NONE, which numbers treats as an absent property.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A property's 32-bit items (empty when absent).
std::vector<std::uint32_t> numbers(xcb_connection_t* c, xcb_window_t w, xcb_atom_t a) {
    std::vector<std::uint32_t> out;
    if (a == XCB_ATOM_NONE) return out;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 16), nullptr),
        &std::free);
    // An absent property comes back with format 0 and stops here too. The value's length is in
    // bytes, hence the division by 4 below.
    if (!r || r->format != 32) return out;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

// The string is built with its length, so the NUL bytes inside survive; probe_display needs them
// to split WM_CLASS.
std::string bytes(xcb_connection_t* c, xcb_window_t w, xcb_atom_t a) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 12), nullptr),
        &std::free);
    if (!r || r->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
}

// Asking for the attributes of a destroyed window yields an error and no reply.
bool window_exists(xcb_connection_t* c, xcb_window_t w) {
    Reply<xcb_get_window_attributes_reply_t> r(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr),
                                               &std::free);
    return r != nullptr;
}

// The window named by a root property, when it still exists (a manager that
// died leaves its property behind).
bool named_window_lives(xcb_connection_t* c, xcb_window_t root, xcb_atom_t a) {
    const auto v = numbers(c, root, a);
    return !v.empty() && v[0] != 0 && window_exists(c, v[0]);
}

}  // namespace

std::optional<Probe> probe_display() {
    int screen_number = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
    // xcb_connect returns an object even when connecting fails; it has to be tested for an error
    // and still disconnected.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return std::nullopt;
    }
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(c, &xcb_disconnect);
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto it = xcb_setup_roots_iterator(setup);
    // Walks to the screen that the display name selects: ":0.1" gives screen number 1, one step
    // along.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return std::nullopt;
    const xcb_screen_t* screen = it.data;
    const xcb_window_t root = screen->root;

    Probe p;
    p.screen = RECT{0, 0, screen->width_in_pixels, screen->height_in_pixels};
    p.xfce_window = named_window_lives(c, root, atom(c, "XFCE_DESKTOP_WINDOW"));
    p.caja_window = named_window_lives(c, root, atom(c, "CAJA_DESKTOP_WINDOW_ID"));
    const auto area = numbers(c, root, atom(c, "_NET_WORKAREA"));
    // The property holds x, y, width and height for each virtual desktop, and the first four serve
    // here. 0, 27, 1920, 1053 becomes the rectangle 0, 27, 1920, 1080. When it is missing,
    // workarea keeps its initial value.
    if (area.size() >= 4)
        p.workarea = RECT{static_cast<LONG>(area[0]), static_cast<LONG>(area[1]), static_cast<LONG>(area[0] + area[2]),
                          static_cast<LONG>(area[1] + area[3])};

    // The window manager's clients, and the root's own children for a
    // desktop drawn without one.
    std::vector<xcb_window_t> candidates;
    // A window may be in both lists and so appear twice in desktops; identify stops at its first
    // match, so a repeat does not change the answer.
    for (std::uint32_t w : numbers(c, root, atom(c, "_NET_CLIENT_LIST"))) candidates.push_back(w);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* kids = xcb_query_tree_children(tree.get());
        candidates.insert(candidates.end(), kids, kids + xcb_query_tree_children_length(tree.get()));
    }
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t pid = atom(c, "_NET_WM_PID");
    for (xcb_window_t w : candidates) {
        const auto types = numbers(c, w, type);
        if (desktop == XCB_ATOM_NONE || std::find(types.begin(), types.end(), desktop) == types.end()) continue;
        const std::string cls = bytes(c, w, XCB_ATOM_WM_CLASS);
        DesktopWindow d;
        // WM_CLASS is the instance name, a NUL, the class name and a NUL: "caja" then "Caja".
        // Without a NUL the whole text is the instance and the class stays empty.
        const std::size_t nul = cls.find('\0');
        d.instance = cls.substr(0, nul);
        if (nul != std::string::npos) d.cls = std::string(cls.c_str() + nul + 1);
        const auto pids = numbers(c, w, pid);
        d.pid = pids.empty() ? 0 : pids[0];
        p.desktops.push_back(std::move(d));
    }
    return p;
}

}  // namespace win::on_linux::icon_managers

// ---------------------------------------------------------------- the layer's answer

namespace win::desktop_manager {

namespace {

using namespace on_linux::icon_managers;

// Keeps the probe beside the result, so that the work area and screen passed on come from the same
// look as the manager.
struct Current {
    Found found;
    Probe probe;
};

std::optional<Current> current() {
    std::optional<Current> out;
    const auto look = [&] {
        auto probe = probe_display();
        // True here means stop looking: with no display to connect to, the wait below is skipped
        // and current returns empty.
        if (!probe) return true;
        const Found f = identify(*probe);
        if (f.kind != Kind::None) out = Current{f, std::move(*probe)};
        return out.has_value();
    };
    // A manager this program just started again may be between two desktop windows.
    if (!look() && on_linux::metadata_icons::restarted_lately())
        on_linux::metadata_icons::wait_until(look, std::chrono::seconds(2));
    return out;
}

}  // namespace

bool in_use() { return !on_linux::desktop_modelled(); }

std::variant<Icons, std::string> read() {
    const auto c = current();
    if (!c) return std::string(NO_MANAGER);
    switch (c->found.kind) {
        case Kind::Xfdesktop: return on_linux::xfdesktop::read(c->probe.workarea, c->probe.screen);
        case Kind::Caja: return on_linux::caja::read();
        case Kind::Nemo: return on_linux::nemo::read(c->probe.workarea, c->probe.screen);
        default: return not_supported(c->found.kind);
    }
}

// Caja and nemo also receive the process id, which is 0 when the probe could not tell it.
std::variant<std::int64_t, std::string> place(const std::vector<Move>& moves) {
    const auto c = current();
    if (!c) return std::string(NO_MANAGER);
    switch (c->found.kind) {
        case Kind::Xfdesktop: return on_linux::xfdesktop::place(c->probe.workarea, c->probe.screen, moves);
        case Kind::Caja: return on_linux::caja::place(c->found.pid, moves);
        case Kind::Nemo: return on_linux::nemo::place(c->probe.workarea, c->probe.screen, c->found.pid, moves);
        default: return not_supported(c->found.kind);
    }
}

// No value means the state is unknown: no manager was found, or it is one without code here.
std::optional<bool> shown() {
    const auto c = current();
    // caja with its icons hidden has no desktop window until they are shown again.
    if (!c) return on_linux::caja::hidden_without_desktop() ? std::optional<bool>(false) : std::nullopt;
    switch (c->found.kind) {
        case Kind::Xfdesktop: return on_linux::xfdesktop::shown();
        case Kind::Caja: return on_linux::caja::shown();
        case Kind::Nemo: return on_linux::nemo::shown();
        default: return std::nullopt;
    }
}

std::optional<std::string> show(bool on) {
    const auto c = current();
    // With its icons hidden caja has no window to take a pid from, so 0 is passed; turning the
    // icons back on has to work from this state.
    if (!c) return on_linux::caja::hidden_without_desktop() ? on_linux::caja::show(on, 0) : std::string(NO_MANAGER);
    switch (c->found.kind) {
        case Kind::Xfdesktop: return on_linux::xfdesktop::show(on);
        case Kind::Caja: return on_linux::caja::show(on, c->found.pid);
        case Kind::Nemo: return on_linux::nemo::show(on);
        default: return not_supported(c->found.kind);
    }
}

}  // namespace win::desktop_manager
