/*
 * Keeps a picture of the X11 desktop up to date on a background thread and hands it on as a
 * session. follow_x11_session connects once and starts the thread; that thread reads windows and
 * properties into a snapshot, rereads the parts that events name, and publishes the session worked
 * out from it. The result goes to SESSION, under its mutex, and to mirror_x11_session. Other
 * threads take copies of SESSION, and use the shared connection through LIVE to ask for the
 * desktop to be shown or for the primary output's name.
 */
#include "x11_session.h"

#include "../platform.h"
#include "model/processes.h"

#include <poll.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace win::on_linux {

namespace {

// Every atom the reading uses, by name: the properties and the names their
// items may hold.
const char* const ATOM_NAMES[] = {
    "_NET_SUPPORTING_WM_CHECK", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST",
    "_NET_SHOWING_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_WM_PID", "WM_CLIENT_MACHINE", "WM_CLASS",
    "_NET_WM_NAME", "WM_NAME", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_DESKTOP", "_NET_FRAME_EXTENTS",
    // types
    "CARDINAL", "WINDOW", "ATOM", "UTF8_STRING", "STRING", "COMPOUND_TEXT",
    // states and window types
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_TOOLBAR", "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_DND", "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
};
// Both bounds are positions in ATOM_NAMES, so adding or moving a name among its first fifteen
// entries means changing them too. The range 0 to 6 ends with _NET_CURRENT_DESKTOP, and 6 to 15
// runs from _NET_WM_PID to _NET_FRAME_EXTENTS.
constexpr std::size_t ROOT_PROPS = 6;         // the first six are the root's
constexpr std::size_t WINDOW_PROPS_END = 15;  // then the clients' up to here

// Filled by connect and not changed once the thread runs, so its maps are read from several
// threads without a lock. connect gives up unless every name got its atom, so atoms.at cannot
// throw for a name in ATOM_NAMES.
struct Connection {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    bool resources = false;   // the X-Resource extension answers client processes
    std::map<xcb_atom_t, std::string> names;
    std::map<std::string, xcb_atom_t> atoms;
};

std::once_flag STARTED;
std::atomic<Connection*> LIVE{nullptr};   // set once the connection is up; never freed
std::mutex SESSION_MUTEX;
ewmh::Session SESSION;

// Empty for an atom outside ATOM_NAMES; handle relies on that to pass over properties that are not
// read here.
std::string atom_name(const Connection& c, xcb_atom_t a) {
    auto it = c.names.find(a);
    return it == c.names.end() ? std::string() : it->second;
}

// One property, or none when the window has none (or is gone).
std::optional<ewmh::Property> read_reply(const Connection& c, xcb_get_property_cookie_t cookie) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(xcb_get_property_reply(c.conn, cookie, nullptr),
                                                                     &std::free);
    if (!r || r->type == XCB_ATOM_NONE) return std::nullopt;
    ewmh::Property p;
    p.type = atom_name(c, r->type);
    const int len = xcb_get_property_value_length(r.get());
    const auto* value = static_cast<const char*>(xcb_get_property_value(r.get()));
    if (r->format == 8) {
        p.bytes.assign(value, static_cast<std::size_t>(len));
    } else if (r->format == 32) {
        const std::size_t n = static_cast<std::size_t>(len) / 4;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t v;
            std::memcpy(&v, value + 4 * i, 4);
            p.numbers.push_back(v);
            // An unknown atom still adds an empty name, which keeps names in step with numbers.
            if (p.type == "ATOM") p.names.push_back(atom_name(c, v));
        }
    }
    return p;
}

// Sends all requests before waiting for a reply, so the batch costs about one round trip instead
// of one for each property. The length limit counts 4-byte units: 65536 of them, or 262144 bytes
// of a value; a longer one is cut there.
ewmh::Properties read_properties(const Connection& c, xcb_window_t w, std::size_t from, std::size_t to) {
    std::vector<std::pair<std::string, xcb_get_property_cookie_t>> cookies;
    for (std::size_t i = from; i < to; ++i)
        cookies.emplace_back(ATOM_NAMES[i], xcb_get_property(c.conn, 0, w, c.atoms.at(ATOM_NAMES[i]),
                                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 16));
    ewmh::Properties out;
    for (auto& [name, cookie] : cookies)
        if (auto p = read_reply(c, cookie)) out[name] = std::move(*p);
    return out;
}

// The process of the local connection that made the window.
std::optional<std::uint32_t> client_pid(const Connection& c, xcb_window_t w) {
    // The server itself reports this process, so it serves windows that do not name one;
    // read_window asks only when _NET_WM_PID is missing.
    xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    std::unique_ptr<xcb_res_query_client_ids_reply_t, decltype(&std::free)> r(
        xcb_res_query_client_ids_reply(c.conn, xcb_res_query_client_ids(c.conn, 1, &wanted), nullptr), &std::free);
    if (!r) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem; xcb_res_client_id_value_next(&it)) {
        if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || xcb_res_client_id_value_value_length(it.data) < 1)
            continue;
        return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
}

// A client's properties, whether it is shown and where; false when it is gone.
bool read_window(const Connection& c, xcb_window_t w, ewmh::XWindow& out) {
    const auto attrs_cookie = xcb_get_window_attributes(c.conn, w);
    const auto geo_cookie = xcb_get_geometry(c.conn, w);
    // A client often sits inside a frame window, and xcb_get_geometry answers relative to that
    // parent. Translating the window's own (0, 0) gives its place on the root instead.
    const auto at_cookie = xcb_translate_coordinates(c.conn, w, c.root, 0, 0);
    // The manager's check window answers _NET_SUPPORTING_WM_CHECK, the first of the list.
    out.props = read_properties(c, w, 0, 1);
    for (auto& [k, v] : read_properties(c, w, ROOT_PROPS, WINDOW_PROPS_END)) out.props[k] = std::move(v);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attrs(
        xcb_get_window_attributes_reply(c.conn, attrs_cookie, nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geo(xcb_get_geometry_reply(c.conn, geo_cookie, nullptr),
                                                                        &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(c.conn, at_cookie, nullptr), &std::free);
    if (!attrs || !geo || !at) return false;
    out.viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    if (c.resources && !out.props.count("_NET_WM_PID")) out.client_pid = client_pid(c, w);
    // Right and bottom lie just past the window: at (100, 50) with 800 by 600 it is {100, 50, 900,
    // 650}.
    out.area = RECT{at->dst_x, at->dst_y, at->dst_x + geo->width, at->dst_y + geo->height};
    return true;
}

void listen_to(const Connection& c, xcb_window_t w) {
    // An event mask belongs to the connection that sets it, so this does not disturb the client's
    // or the manager's own choice.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c.conn, w, XCB_CW_EVENT_MASK, &mask);
}

std::string host_name() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

// Runs on the one thread follow_x11_session starts, which alone touches snap_, dirty_ and
// had_active_; they need no lock.
class Follower {
public:
    explicit Follower(Connection& c) : c_(c) {
        context_.own_pid = own_process_id();
        context_.host_name = host_name();
    }

    void run() {
        // Listening starts before the first reading, so a change made meanwhile still arrives as
        // an event. The other way round it could be missed.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_.conn, c_.root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_.conn);
        read_all();
        publish();
        while (xcb_generic_event_t* ev = xcb_wait_for_event(c_.conn)) {
            handle(ev);
            std::free(ev);
            // Everything already queued is read before the session is handed on.
            while (xcb_generic_event_t* more = xcb_poll_for_event(c_.conn)) {
                handle(more);
                std::free(more);
            }
            if (dirty_ && between_focused_windows()) settle_focus_change();
            if (dirty_) publish();
        }
        // The server went away: the session goes back to its model.
        std::lock_guard lock(SESSION_MUTEX);
        SESSION = ewmh::Session{};
        mirror_x11_session(SESSION);
    }

private:
    void read_root() {
        // Assigned whole, so a property deleted from the root goes from the snapshot too.
        snap_.root_props = read_properties(c_, c_.root, 0, ROOT_PROPS);
        dirty_ = true;
    }

    // The windows the root's properties name: the manager's check window,
    // the clients and the active window; new ones are listened to, gone ones forgotten.
    void sync_windows() {
        std::set<xcb_window_t> wanted;
        for (const char* list : {"_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK"}) {
            auto it = snap_.root_props.find(list);
            if (it != snap_.root_props.end())
                for (auto w : it->second.numbers)
                    if (w != 0 && w != c_.root) wanted.insert(w);
        }
        for (auto it = snap_.windows.begin(); it != snap_.windows.end();) {
            if (!wanted.count(it->first)) it = snap_.windows.erase(it);
            else ++it;
        }
        for (auto w : wanted) {
            if (snap_.windows.count(w)) continue;
            // Listened to before it is read, so that a change after the reading brings an event;
            // the server handles a connection's requests in order.
            listen_to(c_, w);
            refresh(w);
        }
        dirty_ = true;
    }

    void refresh(xcb_window_t w) {
        ewmh::XWindow x;
        if (read_window(c_, w, x)) snap_.windows[w] = std::move(x);
        else snap_.windows.erase(w);
        dirty_ = true;
    }

    // Windows dropped from the snapshot are not deselected, so their events can still come in;
    // this keeps them from being added again.
    void refresh_known(xcb_window_t w) {
        if (snap_.windows.count(w)) refresh(w);
    }

    void read_all() {
        read_root();
        // sync_windows skips windows it already has, so the snapshot is emptied to have them all
        // read anew.
        snap_.windows.clear();
        sync_windows();
    }

    void handle(xcb_generic_event_t* ev) {
        // The high bit marks events another client sent with SendEvent, as managers do with
        // ConfigureNotify; without the mask those would match no case.
        switch (ev->response_type & 0x7F) {
            case XCB_PROPERTY_NOTIFY: {
                auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                if (e->window == c_.root) {
                    const std::string name = atom_name(c_, e->atom);
                    if (name.empty()) return;
                    read_root();
                    // A change here can mean that another manager took over, so windows already
                    // known are read again as well.
                    if (name == "_NET_SUPPORTING_WM_CHECK") read_all();
                    else sync_windows();
                } else if (snap_.windows.count(e->window) && !atom_name(c_, e->atom).empty()) {
                    refresh(e->window);
                }
                return;
            }
            // A client moved, resized, shown, hidden or framed: read it again.
            case XCB_CONFIGURE_NOTIFY: return refresh_known(reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window);
            case XCB_MAP_NOTIFY: return refresh_known(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window);
            case XCB_UNMAP_NOTIFY: return refresh_known(reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window);
            case XCB_REPARENT_NOTIFY: return refresh_known(reinterpret_cast<xcb_reparent_notify_event_t*>(ev)->window);
            case XCB_DESTROY_NOTIFY: {
                auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
                if (snap_.windows.erase(e->window)) dirty_ = true;
                return;
            }
            // Errors of requests sent without waiting, such as listening to a window just
            // destroyed, also arrive here, with type 0, and are passed over.
            default: return;
        }
    }

    // A window manager moving the focus clears the active window when the old
    // one loses it and names the new one an instant later: that instant is not
    // the desktop in front. No active window while a window had it reads as
    // such only once it has lasted this long.
    static constexpr int FOCUS_SETTLE_MS = 200;

    // True only when the last published session had an active window, the root names none now, and
    // the desktop is not being shown on purpose. In that last case settling would just delay a
    // correct answer.
    bool between_focused_windows() const {
        const auto it = snap_.root_props.find("_NET_ACTIVE_WINDOW");
        const bool none = it == snap_.root_props.end() || it->second.numbers.empty() || it->second.numbers[0] == 0;
        const auto shown = snap_.root_props.find("_NET_SHOWING_DESKTOP");
        const bool showing = shown != snap_.root_props.end() && !shown->second.numbers.empty() && shown->second.numbers[0] != 0;
        return none && !showing && had_active_;
    }

    // Reads what comes in the next moment, until a window has the focus again
    // or the moment has passed.
    void settle_focus_change() {
        const int fd = xcb_get_file_descriptor(c_.conn);
        // Set once, so a steady flow of events cannot stretch the wait. If 150 of the 200 ms have
        // gone by, the next poll waits 50 at most.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(FOCUS_SETTLE_MS);
        while (between_focused_windows()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return;
            bool any = false;
            while (xcb_generic_event_t* more = xcb_poll_for_event(c_.conn)) {
                handle(more);
                std::free(more);
                any = true;
            }
            // A broken connection can keep the descriptor readable without giving events; leaving
            // lets run meet the end in xcb_wait_for_event instead of turning here until the
            // deadline.
            if (!any && xcb_connection_has_error(c_.conn)) return;
        }
    }

    void publish() {
        dirty_ = false;
        const ewmh::Session s = ewmh::read_session(snap_, context_);
        const auto active = snap_.root_props.find("_NET_ACTIVE_WINDOW");
        // Remembered from what is published, not from each event, so a gap with no active window
        // that settles in time leaves it true.
        had_active_ = active != snap_.root_props.end() && !active->second.numbers.empty() && active->second.numbers[0] != 0;
        {
            std::lock_guard lock(SESSION_MUTEX);
            SESSION = s;
        }
        mirror_x11_session(s);
    }

    Connection& c_;
    ewmh::Context context_;
    ewmh::Snapshot snap_;
    bool dirty_ = false;
    // Whether the last session handed on had an active window.
    bool had_active_ = false;
};

Connection* connect() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return nullptr;
    int screen_number = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screen_number);
    // xcb_connect hands back an object even when it fails, and that too has to be released with
    // xcb_disconnect.
    if (!conn || xcb_connection_has_error(conn)) {
        if (conn) xcb_disconnect(conn);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // DISPLAY may name a screen, as in :0.1; that many steps lead from the first screen to it.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        return nullptr;
    }
    auto* c = new Connection;
    c->conn = conn;
    c->root = it.data->root;
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The 0 lets the server create names it does not know yet, so a property that first appears
    // later is still recognised. All requests go out before the first reply is awaited.
    for (const char* name : ATOM_NAMES)
        cookies.push_back(xcb_intern_atom(conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(xcb_intern_atom_reply(conn, cookies[i], nullptr),
                                                                        &std::free);
        if (!r) continue;
        c->atoms[ATOM_NAMES[i]] = r->atom;
        c->names[r->atom] = ATOM_NAMES[i];
    }
    if (c->atoms.size() != cookies.size()) {
        xcb_disconnect(conn);
        delete c;
        return nullptr;
    }
    // Client processes are X-Resource 1.2's.
    if (const auto* ext = xcb_get_extension_data(conn, &xcb_res_id); ext && ext->present) {
        std::unique_ptr<xcb_res_query_version_reply_t, decltype(&std::free)> v(
            xcb_res_query_version_reply(conn, xcb_res_query_version(conn, 1, 2), nullptr), &std::free);
        // Versions 1.2 and 2.0 pass, 1.1 does not. When this stays false, read_window leaves
        // client_pid unasked.
        c->resources = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    }
    return c;
}

}  // namespace

void follow_x11_session() {
    // A failed connection uses up the one try: later calls do nothing. The detached thread keeps a
    // reference to the connection, so the object has to outlive it.
    std::call_once(STARTED, [] {
        Connection* c = connect();
        if (!c) return;
        LIVE.store(c);
        std::thread([c] { Follower(*c).run(); }).detach();
    });
}

ewmh::Session x11_session() {
    std::lock_guard lock(SESSION_MUTEX);
    return SESSION;
}

bool toggle_showing_desktop() {
    Connection* c = LIVE.load();
    const ewmh::Session s = x11_session();
    if (!c || !s.managed) return false;
    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = c->root;
    msg.type = c->atoms.at("_NET_SHOWING_DESKTOP");
    // Asks for the opposite of the last published state. SESSION is not changed here; the
    // manager's answer comes back as a property change on the root, and until then a second call
    // sends the same request again.
    msg.data.data32[0] = s.showing_desktop ? 0 : 1;
    // Window managers listen on the root with these masks, so the message reaches the manager.
    xcb_send_event(c->conn, 0, c->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&msg));
    xcb_flush(c->conn);
    return true;
}

std::optional<std::string> primary_output_name() {
    Connection* c = LIVE.load();
    if (!c) return std::nullopt;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c->conn, &xcb_randr_id);
    if (!ext || !ext->present) return std::nullopt;
    // The primary output is RandR 1.3's: the server answers by the version the client asked for.
    std::free(xcb_randr_query_version_reply(c->conn, xcb_randr_query_version(c->conn, 1, 3), nullptr));
    std::unique_ptr<xcb_randr_get_output_primary_reply_t, decltype(&std::free)> primary(
        xcb_randr_get_output_primary_reply(c->conn, xcb_randr_get_output_primary(c->conn, c->root), nullptr), &std::free);
    if (!primary || primary->output == XCB_NONE) return std::nullopt;
    std::unique_ptr<xcb_randr_get_output_info_reply_t, decltype(&std::free)> info(
        xcb_randr_get_output_info_reply(c->conn, xcb_randr_get_output_info(c->conn, primary->output, XCB_CURRENT_TIME),
                                        nullptr),
        &std::free);
    if (!info) return std::nullopt;
    const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
    // The name in the reply has no closing zero, so its length is passed along.
    return std::string(name, static_cast<std::size_t>(xcb_randr_get_output_info_name_length(info.get())));
}

}  // namespace win::on_linux

void win::follow_desktop_session() { on_linux::follow_x11_session(); }
