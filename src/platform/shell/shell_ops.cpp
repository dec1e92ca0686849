// The shell operations pages ask for: the permission set, then one handler
// per area, each answering exactly once.
#include "shell_ops.h"
#include "dir_scope.h"
#include "menu_items.h"

#include "ascii.h"

#include <algorithm>
#include <cmath>

namespace shell {

// ================================================================ helpers

namespace {

CommandResult fail(std::string text) { return CommandResult::failure(std::move(text)); }

// Reads an optional string argument; absent or null gives the default, any
// other type is an error.
struct ArgError {
    // The whole sentence for the page: dispatch_op catches the error and sends this text as the
    // failure.
    std::string text;
};

// For `x` of window.monitor_from_point this gives "argument invalide pour
// window.monitor_from_point : `x` doit être un nombre".
std::string bad_arg_text(const OpRequest& r, const std::string& key, const std::string& expected) {
    return "argument invalide pour " + r.area + "." + r.op + " : `" + key + "` doit être " + expected;
}

// Throws ArgError on a wrong type, so it must run inside dispatch_op's try block and not in a
// callback or a queued task. An empty text is a value, not an absence.
std::optional<std::string> opt_string(const OpRequest& r, const std::string& key) {
    auto it = r.args.find(key);
    if (it == r.args.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ArgError{bad_arg_text(r, key, "un texte")};
    return it->get<std::string>();
}

// opt_string turns both a missing key and null into nullopt, so here both are refused with the
// same sentence as a wrong type. An empty text passes.
std::string req_string(const OpRequest& r, const std::string& key) {
    auto v = opt_string(r, key);
    if (!v) throw ArgError{bad_arg_text(r, key, "un texte")};
    return *v;
}

bool opt_bool(const OpRequest& r, const std::string& key, bool dflt) {
    auto it = r.args.find(key);
    if (it == r.args.end() || it->is_null()) return dflt;
    if (!it->is_boolean()) throw ArgError{bad_arg_text(r, key, "un booléen")};
    return it->get<bool>();
}

// Has no default: missing, null and non-numeric values are all refused. Whole numbers are
// converted to double.
double req_number(const OpRequest& r, const std::string& key) {
    auto it = r.args.find(key);
    if (it == r.args.end() || !it->is_number()) throw ArgError{bad_arg_text(r, key, "un nombre")};
    return it->get<double>();
}

// Missing or null `filters` gives an empty list. A bad `extensions` refuses the whole call,
// whereas a missing or non-text `name` just leaves the filter's name as constructed.
std::vector<FileFilter> filters_arg(const OpRequest& r) {
    std::vector<FileFilter> out;
    auto it = r.args.find("filters");
    if (it == r.args.end() || it->is_null()) return out;
    if (!it->is_array()) throw ArgError{bad_arg_text(r, "filters", "une liste")};
    for (const auto& f : *it) {
        if (!f.is_object()) throw ArgError{bad_arg_text(r, "filters", "une liste de {name, extensions}")};
        FileFilter ff;
        if (auto n = f.find("name"); n != f.end() && n->is_string()) ff.name = n->get<std::string>();
        auto ex = f.find("extensions");
        if (ex == f.end() || !ex->is_array())
            throw ArgError{bad_arg_text(r, "filters", "une liste de {name, extensions}")};
        for (const auto& e : *ex) {
            if (!e.is_string()) throw ArgError{bad_arg_text(r, "filters", "une liste de {name, extensions}")};
            std::string s = e.get<std::string>();
            // Extensions are stored without their leading dot: `.png` and `png` both become `png`,
            // and a lone `.` becomes empty and is dropped. Only one dot is removed, and a filter
            // left without extensions is still kept.
            if (!s.empty() && s[0] == '.') s.erase(0, 1);
            if (!s.empty()) ff.extensions.push_back(s);
        }
        out.push_back(std::move(ff));
    }
    return out;
}

json size_json(int w, int h) { return json{{"width", w}, {"height", h}}; }
json pos_json(int x, int y) { return json{{"x", x}, {"y", y}}; }

// The window an operation is about: `label` when given, else the caller.
std::string target_window(const OpRequest& r) {
    // Whether the window exists is not checked here; callers follow up with has_window.
    auto l = opt_string(r, "label");
    return l ? *l : r.window;
}

}  // namespace

std::string op_refused_text(const std::string& area, const std::string& op) {
    return "opération non autorisée : " + area + "." + op;
}

std::string op_unavailable_text(const std::string& area, const std::string& op) {
    return "opération non disponible ici : " + area + "." + op;
}

// Accepts 1 to 128 bytes of letters, digits and `-_:/.`, so a space or a quote is refused. The
// loop variable is unsigned because isalnum is undefined for negative values other than EOF.
bool valid_event_name(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == ':' || c == '/' || c == '.') continue;
        return false;
    }
    return true;
}

json monitor_json(const Monitor& m) {
    json j = json::object();
    j["name"] = m.name;
    j["primary"] = m.primary;
    j["scaleFactor"] = m.scale;
    j["position"] = pos_json(m.rect.x, m.rect.y);
    j["size"] = size_json(m.rect.width, m.rect.height);
    j["workArea"] = json{{"position", pos_json(m.work_area.x, m.work_area.y)},
                         {"size", size_json(m.work_area.width, m.work_area.height)}};
    return j;
}

// ================================================================ dispatch

namespace {

// Operations that need no target window come first. The rest resolve the label and check that it
// exists, so an unknown operation on an unknown window is answered with the window error, not the
// operation error.
CommandResult window_op(Shell& sh, const OpRequest& r) {
    const std::string& op = r.op;
    if (op == "get_all_windows") return CommandResult::success(json(sh.window_labels()));
    // The calling page's own window.
    if (op == "label") return CommandResult::success(r.window);
    if (op == "available_monitors") {
        json list = json::array();
        for (const auto& m : sh.monitors()) list.push_back(monitor_json(m));
        return CommandResult::success(list);
    }
    if (op == "primary_monitor") {
        for (const auto& m : sh.monitors())
            if (m.primary) return CommandResult::success(monitor_json(m));
        // Null when no monitor is flagged primary; the first one is not used in its place.
        return CommandResult::success(nullptr);
    }
    if (op == "monitor_from_point") {
        // Left and top edges are inside, right and bottom ones outside, so touching monitors never
        // both claim a point. With two 1920-wide monitors side by side from x = 0, 1919.5 is on
        // the first and 1920 on the second.
        double x = req_number(r, "x"), y = req_number(r, "y");
        for (const auto& m : sh.monitors()) {
            if (x >= m.rect.x && x < m.rect.x + m.rect.width && y >= m.rect.y && y < m.rect.y + m.rect.height)
                return CommandResult::success(monitor_json(m));
        }
        return CommandResult::success(nullptr);
    }

    const std::string label = target_window(r);
    if (!sh.has_window(label)) return fail("fenêtre inconnue : " + label);

    if (op == "hide") { sh.hide_window(label); return CommandResult::success(); }
    if (op == "close") { sh.close_window(label); return CommandResult::success(); }
    if (op == "destroy") { sh.destroy_window(label); return CommandResult::success(); }
    if (op == "is_visible") return CommandResult::success(sh.is_visible(label));
    if (op == "is_focused") return CommandResult::success(sh.is_focused(label));
    if (op == "is_minimized") return CommandResult::success(sh.is_minimized(label));
    if (op == "is_maximized") return CommandResult::success(sh.is_maximized(label));
    if (op == "internal_toggle_maximize") {
        if (sh.is_maximized(label)) sh.unmaximize(label); else sh.maximize(label);
        return CommandResult::success();
    }
    if (op == "inner_size" || op == "outer_size" || op == "inner_position" || op == "outer_position") {
        // rfind with position 0 tests for a prefix, so the start of the name picks the rectangle
        // and the test for `size` below picks which half of it to send. `outer_position` reads
        // outer_rect and answers its x and y.
        auto rect = op.rfind("inner", 0) == 0 ? sh.inner_rect(label) : sh.outer_rect(label);
        if (!rect) return fail("géométrie de la fenêtre illisible : " + label);
        if (op.find("size") != std::string::npos) return CommandResult::success(size_json(rect->width, rect->height));
        return CommandResult::success(pos_json(rect->x, rect->y));
    }
    if (op == "scale_factor") return CommandResult::success(sh.scale_factor(label));
    if (op == "title") {
        auto t = sh.window_title(label);
        if (!t) return fail("fenêtre inconnue : " + label);
        return CommandResult::success(*t);
    }
    if (op == "current_monitor") {
        auto m = sh.current_monitor(label);
        return CommandResult::success(m ? monitor_json(*m) : json(nullptr));
    }
    return fail(op_unavailable_text(r.area, op));
}

// Returns nothing because the answer may come later, from a dialog's callback. Each callback holds
// its own copy of the responder, since `r` belongs to the caller and may be gone by then.
// Arguments are read before a dialog is asked for, so a bad one throws with nothing shown.
void dialog_op(Shell& sh, OpRequest& r) {
    auto responder = r.responder;
    if (r.op == "message") {
        std::string text = req_string(r, "message");
        std::string title = opt_string(r, "title").value_or("");
        // Letter case is ignored and the default is `ok`, so `OkCancel` is accepted; other values
        // are refused below.
        std::string buttons = ascii_lower(opt_string(r, "buttons").value_or("ok"));
        if (buttons == "ok") {
            // A plain message has no result to wait for, so the page is answered as soon as this
            // call returns. The confirmation below answers only from its callback, with the user's
            // choice as a boolean.
            sh.message(r.window, title, text);
            responder->respond(CommandResult::success());
            return;
        }
        if (buttons == "okcancel") {
            sh.confirm(r.window, title, text,
                       [responder](bool ok) { responder->respond(CommandResult::success(ok)); });
            return;
        }
        responder->respond(fail(bad_arg_text(r, "buttons", "\"ok\" ou \"okcancel\"")));
        return;
    }
    if (r.op == "open") {
        OpenDialogOptions o;
        o.title = opt_string(r, "title").value_or("");
        o.directory = opt_bool(r, "directory", false);
        o.multiple = opt_bool(r, "multiple", false);
        o.default_path = opt_string(r, "defaultPath").value_or("");
        o.filters = filters_arg(r);
        // Copied out because the callback cannot rely on `o`, a local of this block. It sets the
        // shape of the answer: with `multiple` a list, even for one path; without it, the first
        // path as plain text. No paths or an empty list gives null in both cases.
        const bool multiple = o.multiple;
        sh.open_dialog(r.window, o, [responder, multiple](std::optional<std::vector<std::string>> paths) {
            if (!paths || paths->empty()) { responder->respond(CommandResult::success(nullptr)); return; }
            if (multiple) responder->respond(CommandResult::success(json(*paths)));
            else responder->respond(CommandResult::success(paths->front()));
        });
        return;
    }
    if (r.op == "save") {
        SaveDialogOptions o;
        o.title = opt_string(r, "title").value_or("");
        o.default_path = opt_string(r, "defaultPath").value_or("");
        o.filters = filters_arg(r);
        sh.save_dialog(r.window, o, [responder](std::optional<std::string> path) {
            responder->respond(path ? CommandResult::success(*path) : CommandResult::success(nullptr));
        });
        return;
    }
    responder->respond(fail(op_unavailable_text(r.area, r.op)));
}

namespace {
// The event that carries the whole document from one window to the others.
constexpr std::string_view SYNC_EVENT = "nusk-sync";
}  // namespace

// Takes the payload out of the request: it is handed on, not copied.
CommandResult event_op(Shell& sh, OpRequest& r) {
    // Read and checked before the operation is looked at, so `listen` and `unlisten` need a valid
    // event name too.
    std::string event = req_string(r, "event");
    if (!valid_event_name(event)) return fail("nom d'événement invalide : " + event);
    json payload = nullptr;
    // A missing payload is sent as null. Only this one value is emptied by the move; `target` can
    // still be read from the arguments below.
    if (auto it = r.args.find("payload"); it != r.args.end()) payload = std::move(*it);
    if (r.op == "emit" && event == SYNC_EVENT) {
        // The page that sends its document ignores its own copy (it signs it
        // and drops what it signed): only the other windows get it, and
        // nothing travels while there is none.
        for (const auto& label : sh.window_labels())
            if (label != r.window) sh.emit_to(label, event, payload);
        return CommandResult::success();
    }
    // The ordinary `emit` hands the event to the shell once, without leaving out the sender as the
    // branch above does.
    if (r.op == "emit") { sh.emit(event, payload); return CommandResult::success(); }
    if (r.op == "emit_to") {
        std::string target = req_string(r, "target");
        // The target is checked so that the page learns of a wrong label instead of getting a
        // success.
        if (!sh.has_window(target)) return fail("fenêtre inconnue : " + target);
        sh.emit_to(target, event, payload);
        return CommandResult::success();
    }
    // The page keeps its listeners itself; the host only checks the right to
    // listen, so that a window without the set receives nothing it asked for.
    if (r.op == "listen" || r.op == "unlisten") return CommandResult::success();
    return fail(op_unavailable_text(r.area, r.op));
}

// `open_url` passes on only addresses that start with a configured prefix, while
// `reveal_item_in_dir` resolves a path and opens the folder holding it.
CommandResult opener_op(Shell& sh, const AppConfig& cfg, const OpRequest& r) {
    if (r.op == "open_url") {
        std::string url = req_string(r, "url");
        bool allowed = false;
        for (const auto& p : cfg.open_url_schemes)
            if (url.size() > p.size() && url.compare(0, p.size(), p) == 0) allowed = true;
        // Control characters never belong in an address handed to the system.
        for (unsigned char c : url)
            if (c < 0x20 || c == 0x7f) allowed = false;
        if (!allowed) return fail("adresse non autorisée : " + url);
        if (auto err = sh.open_url(url)) return fail(*err);
        return CommandResult::success();
    }
    if (r.op == "reveal_item_in_dir") {
        std::string path = req_string(r, "path");
        auto canon = canonical_path(path);
        // Alternative 1 is the error text, alternative 0 the resolved path.
        if (canon.index() == 1) return fail(std::get<1>(canon));
        std::string p = std::get<0>(canon);
        auto slash = p.rfind('/');
        // `/home/a/b.txt` gives `/home/a`. For `/b.txt` the slash is at 0 and the substring would
        // be empty, so the root is named outright.
        std::string dir = slash == 0 ? "/" : p.substr(0, slash);
        if (auto err = sh.open_url(dir)) return fail(*err);
        return CommandResult::success();
    }
    return fail(op_unavailable_text(r.area, r.op));
}

CommandResult app_op(const AppConfig& cfg, const OpRequest& r) {
    if (r.op == "name") return CommandResult::success(cfg.identity.product_name);
    if (r.op == "version") return CommandResult::success(cfg.identity.version);
    if (r.op == "identifier") return CommandResult::success(cfg.identity.identifier);
    if (r.op == "shell_version") return CommandResult::success(cfg.identity.version);
    if (r.op == "supports_multiple_windows") return CommandResult::success(true);
    return fail(op_unavailable_text(r.area, r.op));
}

// `notify` and `show` do the same. The title is required, though it may be empty; a missing body
// becomes empty text.
CommandResult notification_op(Shell& sh, const OpRequest& r) {
    if (r.op == "notify" || r.op == "show") {
        std::string title = req_string(r, "title");
        std::string body = opt_string(r, "body").value_or("");
        // A notification the server refused is not delivered: the page then
        // delivers another way, or says nothing could be shown.
        if (auto err = sh.notify(title, body)) return fail(*err);
        return CommandResult::success();
    }
    // Granted while a notification server can show them: without one a
    // notification would be lost, and the page delivers another way.
    const bool server = sh.notification_server();
    if (r.op == "is_permission_granted") return CommandResult::success(server);
    // These three answer with a word, where `is_permission_granted` answers with a boolean. Nobody
    // is prompted: `request_permission` just reports the current state.
    if (r.op == "request_permission" || r.op == "permission_state" || r.op == "check_permissions")
        return CommandResult::success(server ? "granted" : "denied");
    return fail(op_unavailable_text(r.area, r.op));
}

// Geometry is relative to the window's client area, hence the fixed origin, and the size is that
// of the inner rectangle.
CommandResult webview_op(Shell& sh, const OpRequest& r) {
    if (r.op == "get_all_webviews") return CommandResult::success(json(sh.window_labels()));
    const std::string label = target_window(r);
    if (!sh.has_window(label)) return fail("fenêtre inconnue : " + label);
    // Each window holds one web view that fills its client area.
    if (r.op == "webview_position") return CommandResult::success(pos_json(0, 0));
    if (r.op == "webview_size") {
        auto rect = sh.inner_rect(label);
        if (!rect) return fail("géométrie de la fenêtre illisible : " + label);
        return CommandResult::success(size_json(rect->width, rect->height));
    }
    return fail(op_unavailable_text(r.area, r.op));
}

// Every check answers and returns by itself, so popup_menu is reached only with a decoded list,
// the needed rights and an existing window. The final answer comes from its callback.
void menu_op(Shell& sh, const AppConfig& cfg, OpRequest& r) {
    auto responder = r.responder;
    if (r.op != "popup") {
        responder->respond(fail(op_unavailable_text(r.area, r.op)));
        return;
    }
    // Showing a menu builds one first: the set must allow both.
    if (!cfg.permissions.allows(r.window, "menu", "new")) {
        responder->respond(fail(op_refused_text("menu", "new")));
        return;
    }
    auto it = r.args.find("items");
    // Only an absent key is caught here. A null or any other value goes on to decode_menu_items.
    if (it == r.args.end()) {
        responder->respond(fail("menu invalide : `items` manque"));
        return;
    }
    auto decoded = decode_menu_items(*it);
    if (decoded.index() == 1) {
        responder->respond(fail(std::get<1>(decoded)));
        return;
    }
    std::vector<MenuItem> items = std::move(std::get<0>(decoded));
    // Declared as std::function because the lambda calls itself by name, which an `auto` variable
    // could not do in its own initialiser. It finds an icon at any level, and its recursion is
    // bounded by the nesting limit decode_menu_items applies.
    std::function<bool(const std::vector<MenuItem>&)> has_icon = [&](const std::vector<MenuItem>& list) {
        for (const auto& i : list)
            if (i.kind == MenuItemKind::Icon || (i.kind == MenuItemKind::Submenu && has_icon(i.items))) return true;
        return false;
    };
    // An icon item is made from an image: that needs its own right.
    if (has_icon(items) && !cfg.permissions.allows(r.window, "image", "new")) {
        responder->respond(fail(op_refused_text("image", "new")));
        return;
    }
    if (!sh.has_window(r.window)) {
        responder->respond(fail("fenêtre inconnue : " + r.window));
        return;
    }
    // An error wins over a choice. With neither, the page gets null, which it can tell from a
    // chosen id.
    sh.popup_menu(r.window, items, [responder](MenuOutcome out) {
        if (out.error) responder->respond(fail(*out.error));
        else if (out.chosen) responder->respond(CommandResult::success(json(*out.chosen)));
        else responder->respond(CommandResult::success(nullptr));
    });
}

// check -> {version, body, date} | null; download_and_install {version} -> null.
// Both wait on the network, so they run on the blocking pool and answer from there.
void updater_op(Shell& sh, const OpRequest& r) {
    ResponderPtr responder = r.responder;
    const auto& up = sh.updater();
    const bool known = r.op == "check" || r.op == "download_and_install";
    // A shell without an updater, one without a way to run blocking work, and an unknown operation
    // all get the same "not available here" answer.
    if (!up || !sh.updater_blocking() || !known) {
        responder->respond(fail(op_unavailable_text(r.area, r.op)));
        return;
    }
    if (r.op == "check") {
        // `up` is a reference, but capturing it by value copies the object it refers to. The task
        // therefore depends neither on this call's locals nor on the reference staying valid.
        sh.updater_blocking()([up, responder] {
            auto found = up->check();
            // The result is either an error text or an optional release, and an empty optional
            // means there is nothing to install. That is a success with null, not a failure.
            if (auto* err = std::get_if<std::string>(&found)) {
                responder->respond(fail(*err));
                return;
            }
            const auto& release = std::get<std::optional<updater::Release>>(found);
            if (!release) {
                responder->respond(CommandResult::success(nullptr));
                return;
            }
            json answer = json::object();
            answer["version"] = release->version;
            // Missing notes or date are sent as null, so the answer always has its three keys.
            answer["body"] = release->notes ? json(*release->notes) : json(nullptr);
            answer["date"] = release->date ? json(*release->date) : json(nullptr);
            responder->respond(CommandResult::success(std::move(answer)));
        });
        return;
    }
    // Must be read before the task is queued: an ArgError thrown inside the task would not reach
    // the catch in dispatch_op, and the page would get no answer from it.
    const std::string version = req_string(r, "version");
    sh.updater_blocking()([up, responder, version] {
        auto err = up->download_and_install(version);
        responder->respond(err ? fail(*err) : CommandResult::success());
    });
}

}  // namespace

// Single entry for shell operations: checks the permission, then picks the handler by area.
// Handlers that return a CommandResult are answered at one place, at the end of the try block.
// Those that may finish later (dialog, menu, updater) get the request, answer through its
// responder and return early; falling through would answer twice.
void dispatch_op(Shell& sh, const AppConfig& cfg, OpRequest&& req) {
    // Handlers look keys up in `args` without testing its type, so anything but an object becomes
    // {}. A required argument is then reported as invalid in the usual way.
    if (!req.args.is_object()) req.args = json::object();
    ResponderPtr responder = req.responder;
    // Comes before any argument is read, so a refused call has no effect and its answer names only
    // the area and the operation.
    if (!cfg.permissions.allows(req.window, req.area, req.op)) {
        responder->respond(fail(op_refused_text(req.area, req.op)));
        return;
    }
    try {
        const std::string& area = req.area;
        if (area == "dialog") { dialog_op(sh, req); return; }
        if (area == "menu") { menu_op(sh, cfg, req); return; }
        CommandResult res;
        if (area == "window") res = window_op(sh, req);
        else if (area == "event") res = event_op(sh, req);
        else if (area == "opener") res = opener_op(sh, cfg, req);
        else if (area == "app") res = app_op(cfg, req);
        else if (area == "notification") res = notification_op(sh, req);
        else if (area == "webview") res = webview_op(sh, req);
        else if (area == "autostart") {
            if (req.op == "is_enabled") res = CommandResult::success(sh.autostart_enabled());
            else if (req.op == "enable" || req.op == "disable") {
                // One call serves both operations: the comparison is true for `enable` and false
                // for `disable`. A returned text is the error.
                auto err = sh.set_autostart(req.op == "enable");
                res = err ? fail(*err) : CommandResult::success();
            } else res = fail(op_unavailable_text(area, req.op));
        } else if (area == "updater") {
            updater_op(sh, req);
            return;
        } else if (area == "process" && req.op == "restart") {
            // Answer first: the page that asked will be gone once the new process starts.
            responder->respond(CommandResult::success());
            sh.restart();
            return;
        } else res = fail(op_unavailable_text(area, req.op));
        responder->respond(std::move(res));
    } catch (const ArgError& e) {
        // ArgError is thrown while arguments are being read, before the handler has answered, so
        // this is the call's only answer.
        responder->respond(fail(e.text));
    } catch (const json::exception& e) {
        // Turns an exception of the JSON library into an answer too, so that it does not escape
        // into the caller and leave the page waiting.
        responder->respond(fail(std::string("argument invalide pour ") + req.area + "." + req.op + " : " + e.what()));
    }
}

}  // namespace shell
