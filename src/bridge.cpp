/*
 * Turns a page's named JSON call into a typed call of a commands function, and turns its result or
 * its failure into the answer. ENTRIES is the single source: dispatch_command, command_table and
 * command_kind all read it, so a command exists once it has a row there. Immediate rows run inside
 * dispatch_command, while task rows first take a place in WAITING and are then handed to the
 * runtime. Args reports bad arguments by throwing Rejection, which run_entry and run_deferred turn
 * into a failure answer along with whatever else a body throws. The place is given back before the
 * answer is sent, on both task paths.
 */
#include "bridge.h"

#include "board/active_app.h"
#include "board/inspect.h"
#include "deskicons/desktop_icons.h"
#include "files.h"
#include "wallpaper/wallpaper.h"
#include "records.h"
#include "runtime.h"
#include "services/fetch.h"
#include "services/media.h"
#include "services/clipboard.h"
#include "services/quick_actions.h"
#include "services/search.h"
#include "services/sys_stats.h"
#include "settings/titlebar.h"
#include "store.h"
#include "windows/desktop.h"
#include "windows/hotkeys.h"
#include "windows/identify.h"
#include "windows/region.h"
#include "windows/alerts.h"
#include "windows/screens.h"
#include "windows/tints.h"
#include "windows/settings_window.h"
#include "windows/tray.h"

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>

namespace {

// A rejected argument; its text is the whole answer of the call.
struct Rejection : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The argument object of one call. Each accessor decodes one key; the bodies
// below read their keys one statement at a time, so the first failing key in
// the table's order is the one reported.
class Args {
public:
    // Keeps a reference to the object and a view of the name, so an Args must not outlive the call
    // it was built for. The callers below build it as a temporary that lasts just until the body
    // returns.
    Args(const json& obj, std::string_view command) : obj_(obj), command_(command) {}

    // The decoder's return type becomes the accessor's, so the table rows get typed values with no
    // cast. An absent key is rejected here, but a key present with null still goes to the decoder,
    // which decides whether null is acceptable.
    template <class F>
    auto required(const char* key, F&& decoder) const -> decltype(decoder(std::declval<const json&>())) {
        const json* v = find(key);
        if (!v)
            throw Rejection(invalid_args_text(
                key, command_, "command " + std::string(command_) + " missing required key " + key));
        return decode_with(key, *v, decoder);
    }

    // Absent and null both mean none.
    template <class F>
    auto optional(const char* key, F&& decoder) const
        -> std::optional<decltype(decoder(std::declval<const json&>()))> {
        // A value of the wrong type is still rejected: being optional excuses a missing or null
        // key, not a malformed one.
        const json* v = find(key);
        if (!v || v->is_null()) return std::nullopt;
        return decode_with(key, *v, decoder);
    }

private:
    // Arguments that are not a JSON object count as having no keys. A command without required
    // keys therefore still runs when the page sends null, and one with required keys answers that
    // the first of them is missing. The pointer leads into obj_ and is valid only as long as that
    // object.
    const json* find(const char* key) const {
        if (!obj_.is_object()) return nullptr;
        auto it = obj_.find(key);
        return it == obj_.end() ? nullptr : &*it;
    }

    // Only decode::Error is translated, because the key is known here and nowhere further out.
    // Other exceptions pass through to the handlers around the body and are answered without
    // naming a key.
    template <class F>
    auto decode_with(const char* key, const json& v, F&& decoder) const {
        try {
            return decoder(v);
        } catch (const decode::Error& e) {
            throw Rejection(invalid_args_text(key, command_, e.what()));
        }
    }

    const json& obj_;
    std::string_view command_;
};

using Body = CommandResult (*)(const Args&);
// A task body that answers later, from wherever its work ends (the blocking
// pool), so that its task worker is free at once.
using Reply = std::function<void(CommandResult)>;
using DeferredBody = void (*)(const Args&, Reply);

// One row of the table. The kind decides where the call runs, and exactly one of body and deferred
// must be set. An immediate row needs body, since dispatch_command passes it straight to
// run_entry, which calls body without looking at deferred. Both are plain function pointers, so
// the lambdas in the table cannot capture anything.
struct Entry {
    std::string_view name;
    CommandKind kind;
    Body body;
    DeferredBody deferred = nullptr;   // set instead of body
};

// This wrapper and the three after it bind a record decoder to decode::list, giving the
// one-argument form that Args::required expects. An error in one element thus rejects the whole
// argument under its key.
std::vector<records::TrayLayoutItem> tray_items(const json& v) {
    return decode::list(v, records::decode_tray_layout_item);
}
std::vector<records::RegionRect> region_rects(const json& v) { return decode::list(v, records::decode_region_rect); }
std::vector<records::IconMove> icon_moves(const json& v) { return decode::list(v, records::decode_icon_move); }
std::vector<records::ZoneTintSpec> zone_tint_specs(const json& v) { return decode::list(v, records::decode_zone_tint_spec); }

using decode::boolean;
using decode::text;
using decode::text_list;
using CK = CommandKind;

// The 48 commands: name, kind and how each decodes its arguments, in the
// order of its argument list, before calling its body.
const Entry ENTRIES[] = {
    {"load_data", CK::Immediate, [](const Args&) { return commands::load_data(); }},
    {"save_data", CK::Immediate,
     [](const Args& a) {
         auto doc = a.required("json", decode::text_view);
         return commands::save_data(doc);
     }},
    {"data_path", CK::Immediate, [](const Args&) { return commands::data_path(); }},
    {"backup_data", CK::Immediate,
     [](const Args& a) {
         auto doc = a.required("json", decode::text_view);
         return commands::backup_data(doc);
     }},
    {"hold_data", CK::Immediate,
     [](const Args& a) {
         auto doc = a.required("json", text);
         return commands::hold_data(std::move(doc));
     }},
    {"launch", CK::Immediate,
     [](const Args& a) {
         auto target = a.required("target", text);
         auto args = a.optional("args", text);
         return commands::launch(target, args);
     }},
    {"list_dir", CK::Immediate,
     [](const Args& a) {
         auto path = a.required("path", text);
         return commands::list_dir(path);
     }},
    {"allow_dir", CK::Immediate,
     [](const Args& a) {
         auto path = a.required("path", text);
         return commands::allow_dir(path);
     }},
    {"desktop_dir", CK::Immediate, [](const Args&) { return commands::desktop_dir(); }},
    {"read_text_file", CK::Immediate,
     [](const Args& a) {
         auto path = a.required("path", text);
         return commands::read_text_file(path);
     }},
    {"write_text_file", CK::Immediate,
     [](const Args& a) {
         auto path = a.required("path", text);
         auto content = a.required("content", text);
         return commands::write_text_file(path, content);
     }},
    {"read_image_b64", CK::Immediate,
     [](const Args& a) {
         auto path = a.required("path", text);
         return commands::read_image_b64(path);
     }},
    {"windows_wallpaper", CK::Immediate,
     [](const Args& a) {
         // "screen": the key of the screen the picture is for; the monitor's name picks its own picture.
         auto screen = a.optional("screen", text);
         // Stays empty when the screen is absent, null, empty or matches no monitor. Such a call
         // is not rejected: windows_wallpaper then runs without a monitor name.
         std::optional<std::string> monitor;
         if (screen && !screen->empty())
             if (auto m = windows::monitor_by_key(shell::app_shell(), *screen)) monitor = m->name;
         return commands::windows_wallpaper(monitor);
     }},
    {"desktop_wallpaper_stamp", CK::Immediate, [](const Args&) { return commands::desktop_wallpaper_stamp(); }},
    {"inspect", CK::Task, nullptr,
     [](const Args& a, Reply reply) {
         // Decoding happens before the work is handed on, so a bad target throws while
         // run_deferred is still on the stack and is answered there. The value is a local copy of
         // the argument, because the Args object is gone once this lambda returns.
         auto target = a.required("target", text);
         commands::inspect_then(target, std::move(reply));
     }},
    {"active_app", CK::Immediate, [](const Args&) { return commands::active_app(); }},
    {"set_hotkey", CK::Immediate,
     [](const Args& a) {
         auto combo = a.required("combo", text);
         return commands::set_hotkey(combo);
     }},
    {"set_desktop_hotkey", CK::Immediate,
     [](const Args& a) {
         auto combo = a.required("combo", text);
         return commands::set_desktop_hotkey(combo);
     }},
    {"hotkeys_in_force", CK::Immediate, [](const Args&) { return commands::hotkeys_in_force(); }},
    {"board_dialog", CK::Immediate,
     [](const Args& a) {
         auto label = a.required("label", text);
         auto open = a.required("open", boolean);
         return commands::board_dialog(label, open);
     }},
    {"compositor_state", CK::Immediate,
     [](const Args& a) {
         auto transparent = a.required("transparent", boolean);
         return commands::compositor_state(transparent);
     }},
    {"set_tray_layouts", CK::Immediate,
     [](const Args& a) {
         auto items = a.required("items", tray_items);
         auto active = a.required("active", text);
         return commands::set_tray_layouts(items, active);
     }},
    {"set_desktop_mode", CK::Immediate,
     [](const Args& a) {
         auto on = a.required("on", boolean);
         auto screen = a.optional("screen", text);
         auto win = a.optional("win", records::decode_win_geo);
         // Absent stays distinct from false here: set_desktop_mode receives an optional and can
         // tell a page that said nothing from one that said no.
         auto veil = a.optional("veil", boolean);
         return commands::set_desktop_mode(on, screen, win, veil);
     }},
    {"desktop_front", CK::Immediate,
     [](const Args& a) {
         auto front = a.required("front", boolean);
         return commands::desktop_front(front);
     }},
    {"hide_nusk", CK::Immediate, [](const Args&) { return commands::hide_nusk(); }},
    {"window_geometry", CK::Immediate, [](const Args&) { return commands::window_geometry(); }},
    {"list_screens", CK::Immediate, [](const Args&) { return commands::list_screens(); }},
    {"sync_screens", CK::Task,
     [](const Args& a) {
         auto screens = a.required("screens", text_list);
         // The quoted keys are the page's spelling and need not match the C++ names. Renaming the
         // local is harmless, while changing the string breaks the callers.
         auto veil = a.required("veilScreens", text_list);
         return commands::sync_screens(screens, veil);
     }},
    {"identify_screens", CK::Task, [](const Args&) { return commands::identify_screens(); }},
    {"set_input_region", CK::Immediate,
     [](const Args& a) {
         auto label = a.required("label", text);
         auto rects = a.required("rects", region_rects);
         return commands::set_input_region(label, rects);
     }},
    {"desktop_icons", CK::Task, [](const Args&) { return commands::desktop_icons(); }},
    {"desktop_icons_place", CK::Task,
     [](const Args& a) {
         auto moves = a.required("moves", icon_moves);
         return commands::desktop_icons_place(moves);
     }},
    {"desktop_icons_selftest", CK::Task, [](const Args&) { return commands::desktop_icons_selftest(); }},
    {"desktop_wallpaper", CK::Task,
     [](const Args& a) {
         auto force = a.required("force", boolean);
         return commands::desktop_wallpaper(force);
     }},
    {"sync_zone_tints", CK::Task,
     [](const Args& a) {
         auto tints = a.required("specs", zone_tint_specs);
         return commands::sync_zone_tints(tints);
     }},
    {"show_alert", CK::Task,
     [](const Args& a) {
         auto title = a.required("title", text);
         auto body = a.required("body", text);
         auto kind = a.optional("kind", text);
         // Absent and null both reach show_alert as an empty text, so it has no optional to
         // handle.
         return commands::show_alert(title, body, kind.value_or(""));
     }},
    {"close_alert", CK::Task, [](const Args&) { return commands::close_alert(); }},
    {"clipboard_history", CK::Immediate, [](const Args&) { return commands::clipboard_history(); }},
    {"clipboard_set", CK::Immediate,
     [](const Args& a) {
         // The local cannot be called text: that name would hide the decoder inside its own
         // initialiser and would not compile. The titlebar row below avoids the same clash.
         auto t = a.required("text", text);
         return commands::clipboard_set(t);
     }},
    {"clipboard_clear", CK::Immediate, [](const Args&) { return commands::clipboard_clear(); }},
    {"media_info", CK::Task, [](const Args&) { return commands::media_info(); }},
    {"media_control", CK::Task,
     [](const Args& a) {
         auto action = a.required("action", text);
         return commands::media_control(action);
     }},
    {"sys_stats", CK::Task, [](const Args&) { return commands::sys_stats(); }},
    {"quick_action", CK::Immediate,
     [](const Args& a) {
         auto action = a.required("action", text);
         return commands::quick_action(action);
     }},
    {"search_dir", CK::Task,
     [](const Args& a) {
         auto path = a.required("path", text);
         auto query = a.required("query", text);
         auto exts = a.required("exts", text_list);
         auto dirs_only = a.required("dirsOnly", boolean);
         return commands::search_dir(path, query, exts, dirs_only);
     }},
    {"fetch_text", CK::Task, nullptr,
     [](const Args& a, Reply reply) {
         // As with inspect, only the argument is handled on this worker. The answer comes through
         // reply, which also carries the call's waiting place and so keeps it counted until then.
         auto url = a.required("url", text);
         commands::fetch_text_then(url, std::move(reply));
     }},
    {"open_settings", CK::Task,
     [](const Args& a) {
         auto tab = a.optional("tab", text);
         auto screen = a.optional("screen", text);
         return commands::open_settings(tab, screen);
     }},
    {"set_titlebar", CK::Immediate,
     [](const Args& a) {
         auto caption = a.required("caption", text);
         auto t = a.required("text", text);
         auto border = a.required("border", text);
         auto dark = a.required("dark", boolean);
         return commands::set_titlebar(caption, t, border, dark);
     }},
};

// Built on first use, with initialisation that the language makes safe across threads, and only
// read afterwards. The map is never freed, so a lookup stays valid even while other statics are
// being destroyed. Keys are views of the names in ENTRIES and values point into that array, so
// neither may move. Names must be unique: emplace keeps the first row and ignores a later one with
// the same name.
const std::unordered_map<std::string_view, const Entry*>& by_name() {
    static const auto* MAP = [] {
        auto* m = new std::unordered_map<std::string_view, const Entry*>();
        for (const auto& e : ENTRIES) m->emplace(e.name, &e);
        return m;
    }();
    return *MAP;
}

// Decodes and runs one command. A body that throws is answered with the
// exception's text: the bridge answers every call and never ends the process.
CommandResult run_entry(const Entry& e, const json& args);

// A deferred body answers through reply; what it throws before answering is
// answered the same way as run_entry's (a later answer is then ignored).
void run_deferred(const Entry& e, const json& args, const Reply& reply) {
    // The order of the handlers matters little for the first two, which both answer with the
    // exception's text. The last one catches thrown values that are not standard exceptions and so
    // have no text, and names the command instead.
    try {
        // The body receives its own copy of reply. It may move that copy away and still throw, and
        // the handlers below can use the original.
        e.deferred(Args(args, e.name), reply);
    } catch (const Rejection& r) {
        reply(CommandResult::failure(r.what()));
    } catch (const std::exception& ex) {
        reply(CommandResult::failure(std::string(ex.what())));
    } catch (...) {
        reply(CommandResult::failure("erreur interne de la commande " + std::string(e.name)));
    }
}

// Returns the answer rather than sending it, so the caller chooses what happens in between: the
// task path gives back its waiting place first, the immediate path responds directly.
CommandResult run_entry(const Entry& e, const json& args) {
    try {
        // The temporary Args lives until body has returned, so the references it holds are good
        // for the whole synchronous run.
        return e.body(Args(args, e.name));
    } catch (const Rejection& r) {
        return CommandResult::failure(r.what());
    } catch (const std::exception& ex) {
        return CommandResult::failure(std::string(ex.what()));
    } catch (...) {
        return CommandResult::failure("erreur interne de la commande " + std::string(e.name));
    }
}

}  // namespace

// For list_dir called without its path, the text reads: invalid args `path` for command
// `list_dir`: command list_dir missing required key path. When the key is there but cannot be
// decoded, the part after the colon is the decoder's own message.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    std::string s = "invalid args `";
    s.append(key).append("` for command `").append(command).append("`: ").append(reason);
    return s;
}

// The number is taken from the constant, so changing the limit also changes the message.
std::string busy_text(std::string_view command) {
    std::string s = "Ombrelune est occupé : " + std::to_string(CALLS_WAITING_LIMIT) + " appels « ";
    s.append(command).append(" » attendent déjà leur réponse.");
    return s;
}

namespace {

// Calls of each task command (by table index) started and not yet answered.
std::array<std::atomic<std::size_t>, std::size(ENTRIES)> WAITING{};

// One waiting call's place: given back once the call is answered, or at the
// latest when the task and (for a deferred body) the reply that answers later
// are gone.
class WaitingPlace {
public:
    // Does not count the call itself: the counter must already have been raised, since this object
    // only undoes that step. The counter must also outlive it, which holds for the elements of the
    // static WAITING array.
    explicit WaitingPlace(std::atomic<std::size_t>& n) : n_(n) {}
    WaitingPlace(const WaitingPlace&) = delete;
    WaitingPlace& operator=(const WaitingPlace&) = delete;
    ~WaitingPlace() { give_back(); }
    // May be called repeatedly and from different threads. The exchange lets just the first caller
    // see false and subtract. Without it the explicit call and the destructor would both subtract,
    // and an unsigned counter at 0 would wrap to a huge value, making every later call of that
    // command look busy.
    void give_back() {
        if (!given_.exchange(true)) n_.fetch_sub(1);
    }

private:
    std::atomic<std::size_t>& n_;
    std::atomic<bool> given_{false};
};

}  // namespace

// False is returned before req has been touched, so the caller still holds the full request and
// its responder. On every path that returns true, the answer has been sent or has been entrusted
// to a task.
bool dispatch_command(shell::Shell&, shell::CommandRequest&& req) {
    const auto& map = by_name();
    auto it = map.find(std::string_view(req.name));
    if (it == map.end()) return false;
    const Entry* e = it->second;
    if (e->kind == CommandKind::Immediate) {
        // The body runs to its end inside this call, so a slow immediate command holds up the
        // calling thread. No place is counted, because the call is over before this function
        // returns.
        req.responder->respond(run_entry(*e, req.args));
        return true;
    }
    // The row's offset in ENTRIES is its counter's index, which is why the array is sized from the
    // table. Each task command is limited on its own, so a flood of one leaves the others free.
    auto& waiting = WAITING[static_cast<std::size_t>(e - ENTRIES)];
    // fetch_add returns the count before this call. With a limit of 256, the 256th waiting call
    // sees 255 and is admitted, and the next sees 256 and is turned away. Adding first and testing
    // the returned value keeps two simultaneous calls from both taking the last place.
    if (waiting.fetch_add(1) >= CALLS_WAITING_LIMIT) {
        // A refused call takes its own increment back by hand, since no WaitingPlace exists yet to
        // do it.
        waiting.fetch_sub(1);
        req.responder->respond(CommandResult::failure(busy_text(e->name)));
        return true;
    }
    // Shared because the task and the reply both hold it, and because std::function needs copyable
    // captures while WaitingPlace itself cannot be copied.
    auto place = std::make_shared<WaitingPlace>(waiting);
    // The task owns the request and answers when it ends; nobody waits for it.
    auto owned = std::make_shared<shell::CommandRequest>(std::move(req));
    try {
        if (e->deferred) {
            runtime::spawn([e, owned, place] {
                // The reply captures the responder alone rather than the whole request, so it does
                // not keep the arguments in memory while the work goes on elsewhere.
                shell::ResponderPtr responder = owned->responder;
                run_deferred(*e, owned->args, [responder, place](CommandResult r) {
                    // The place is freed before the answer goes out. In the other order, a page
                    // that reacts to the answer by calling again could still find its old call
                    // counted and be told the command is busy.
                    place->give_back();
                    responder->respond(std::move(r));
                });
            });
        } else {
            runtime::spawn([e, owned, place] {
                CommandResult r = run_entry(*e, owned->args);
                place->give_back();
                owned->responder->respond(std::move(r));
            });
        }
    } catch (const std::exception& ex) {
        // Reached when the task could not be started. The lambdas captured copies of the shared
        // pointers, so the request and its responder are still here to answer with, and the place
        // is given back when the last copy of it goes.
        owned->responder->respond(CommandResult::failure(std::string(ex.what())));
    }
    return true;
}

// A copy of the names and kinds without the function pointers, made once on first use. The names
// are views of the table's string literals, so they stay valid for the life of the program.
const std::vector<CommandInfo>& command_table() {
    static const std::vector<CommandInfo> TABLE = [] {
        std::vector<CommandInfo> t;
        for (const auto& e : ENTRIES) t.push_back({e.name, e.kind});
        return t;
    }();
    return TABLE;
}

// Uses the same index as dispatch_command, so a name has a kind here exactly when a call of it
// would be handled.
std::optional<CommandKind> command_kind(std::string_view name) {
    auto it = by_name().find(name);
    if (it == by_name().end()) return std::nullopt;
    return it->second->kind;
}
