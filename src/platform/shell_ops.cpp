/*
 * Checks an operation asked for by a page against the permission set, runs it on the Shell
 * interface and answers through the request's responder. Control enters at dispatch_op: the plain
 * area handlers return a CommandResult that it sends, while the dialog and menu handlers get the
 * responder themselves because their answer may come later, from a callback. Bad arguments travel
 * up as a thrown ArgError, which dispatch_op turns into a failure. The rest works without a Shell:
 * decoding menus, parsing accelerators, a mutex-guarded list of allowed folders, MIME types and
 * the autostart entry.
 */
#include "shell_ops.h"

#include "../base/os_error.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include <limits.h>
#include <set>
#include <sodium.h>

namespace shell {

// ================================================================ helpers

namespace {

// Folds byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char holding a UTF-8 byte can be.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

CommandResult fail(std::string text) { return CommandResult::failure(std::move(text)); }

// Reads an optional string argument; absent or null gives the default, any
// other type is an error.
struct ArgError {
    // Complete text for the page. The struct derives from nothing, so a handler for std::exception
    // would not catch it; dispatch_op names this type in its own handler. Helpers that throw it
    // must therefore run inside dispatch_op's try block.
    std::string text;
};

std::string bad_arg_text(const OpRequest& r, const std::string& key, const std::string& expected) {
    return "argument invalide pour " + r.area + "." + r.op + " : `" + key + "` doit être " + expected;
}

// A wrong type throws instead of falling back to the default, so a page that passes title: 5 gets
// an error rather than an untitled dialog. An empty string counts as given: the caller receives ""
// and not nullopt.
std::optional<std::string> opt_string(const OpRequest& r, const std::string& key) {
    auto it = r.args.find(key);
    if (it == r.args.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ArgError{bad_arg_text(r, key, "un texte")};
    return it->get<std::string>();
}

// Absent and null end in the same error as a wrong type, because opt_string turns both into
// nullopt. An empty string passes, so a caller that needs content has to check for it.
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

// Takes integers and fractions alike and hands both over as double, so a point such as {x: 10, y:
// 20.5} works. Null is refused here, unlike in the optional readers, since there is no default to
// fall back on.
double req_number(const OpRequest& r, const std::string& key) {
    auto it = r.args.find(key);
    if (it == r.args.end() || !it->is_number()) throw ArgError{bad_arg_text(r, key, "un nombre")};
    return it->get<double>();
}

// Absent or null gives an empty list. Within a filter the two fields are treated differently: a
// missing or non-text name is passed over and stays empty, while a missing extensions list, or an
// entry in it that is not text, rejects the whole argument.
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
            // Pages may write ".png" or "png"; both end up as "png". One dot is removed at most,
            // and an entry that is empty afterwards, such as ".", is dropped without an error.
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

bool valid_event_name(const std::string& name) {
    // The length is counted in bytes: 128 passes, 129 fails. The loop variable below is unsigned
    // char because std::isalnum, like std::tolower, is undefined for negative values.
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

// Works in two stages. The first four operations concern the screens or the set of windows as a
// whole and return before a label is read. The others come after the has_window check and rely on
// it, so a new operation that acts on one window belongs below that check. Whatever matches
// nothing falls through to the not-available answer.
CommandResult window_op(Shell& sh, const OpRequest& r) {
    const std::string& op = r.op;
    if (op == "get_all_windows") return CommandResult::success(json(sh.window_labels()));
    if (op == "available_monitors") {
        json list = json::array();
        for (const auto& m : sh.monitors()) list.push_back(monitor_json(m));
        return CommandResult::success(list);
    }
    if (op == "primary_monitor") {
        for (const auto& m : sh.monitors())
            if (m.primary) return CommandResult::success(monitor_json(m));
        // Having no primary monitor is an ordinary answer, null, and not a failure. The same holds
        // below for a point that lies on no monitor.
        return CommandResult::success(nullptr);
    }
    if (op == "monitor_from_point") {
        double x = req_number(r, "x"), y = req_number(r, "y");
        for (const auto& m : sh.monitors()) {
            // The left and top edges belong to a monitor, the right and bottom ones do not. With
            // two monitors 1920 wide side by side, at x = 0 and x = 1920, the point x = 1920
            // matches the second alone; with <= on the right edge the first would claim it as
            // well.
            if (x >= m.rect.x && x < m.rect.x + m.rect.width && y >= m.rect.y && y < m.rect.y + m.rect.height)
                return CommandResult::success(monitor_json(m));
        }
        return CommandResult::success(nullptr);
    }

    const std::string label = target_window(r);
    // This check runs before the operation is looked at, so a name not handled below, asked with
    // an unknown label, gets the window error and not the not-available one.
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
        // One branch serves four names by taking them apart: the start of the name picks the
        // rectangle, and the word "size" in it picks which half is returned. "inner_size" gives
        // the width and height of inner_rect, "outer_position" the x and y of outer_rect.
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

// Arguments are all read before the shell is called, and that order matters. If a reader threw
// after a dialog had been opened, dispatch_op would answer with the error while the dialog's
// callback still held the responder, and the request would be answered twice.
void dialog_op(Shell& sh, OpRequest& r) {
    // Copied so that the callbacks below can capture it by value: they may run after dispatch_op
    // has returned, when the request that r refers to may be gone.
    auto responder = r.responder;
    if (r.op == "message") {
        std::string text = req_string(r, "message");
        std::string title = opt_string(r, "title").value_or("");
        // Lower-cased before comparing, so "OkCancel" works too. Absent or null means "ok", the
        // variant that does not wait.
        std::string buttons = lower(opt_string(r, "buttons").value_or("ok"));
        if (buttons == "ok") {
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
        // Taken out of the options because the callback needs it after this function has returned,
        // when the local `o` no longer exists.
        const bool multiple = o.multiple;
        sh.open_dialog(r.window, o, [responder, multiple](std::optional<std::vector<std::string>> paths) {
            // A missing list and an empty one both count as cancelled, so the page gets null even
            // when it asked for several paths. This test also guards front() below, which must not
            // be called on an empty vector. With `multiple` a single choice still arrives as a
            // list of one.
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

// The event name is read and checked before the operation is told apart, so listen and unlisten
// need a valid name too, although nothing is done with it here.
CommandResult event_op(Shell& sh, const OpRequest& r) {
    std::string event = req_string(r, "event");
    if (!valid_event_name(event)) return fail("nom d'événement invalide : " + event);
    // An absent payload and an explicit null reach the listeners as the same null. Other values
    // are passed on unchanged, whatever their type.
    json payload = nullptr;
    if (auto it = r.args.find("payload"); it != r.args.end()) payload = *it;
    if (r.op == "emit") { sh.emit(event, payload); return CommandResult::success(); }
    if (r.op == "emit_to") {
        std::string target = req_string(r, "target");
        // An unknown target is reported to the sender, so a mistyped label shows up as an error
        // instead of an event that silently goes nowhere.
        if (!sh.has_window(target)) return fail("fenêtre inconnue : " + target);
        sh.emit_to(target, event, payload);
        return CommandResult::success();
    }
    // The page keeps its listeners itself; the host only checks the right to
    // listen, so that a window without the set receives nothing it asked for.
    if (r.op == "listen" || r.op == "unlisten") return CommandResult::success();
    return fail(op_unavailable_text(r.area, r.op));
}

CommandResult opener_op(Shell& sh, const AppConfig& cfg, const OpRequest& r) {
    if (r.op == "open_url") {
        std::string url = req_string(r, "url");
        // A prefix must match and leave something after it: with the prefix "mailto:", the text
        // "mailto:" alone (7 characters against 7) is refused and "mailto:a" passes. The
        // comparison is case-sensitive. The control character loop runs second so that it can
        // withdraw a match, and it reads unsigned char because a signed byte of a UTF-8 letter
        // would be negative and count as below 0x20.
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
        // The item has to exist, since realpath fails otherwise and its error text goes to the
        // page. Links are followed, so the folder shown is the one that holds the link's target.
        auto canon = canonical_path(path);
        if (canon.index() == 1) return fail(std::get<1>(canon));
        std::string p = std::get<0>(canon);
        auto slash = p.rfind('/');
        // Opens the folder holding the item, not the item itself. "/a/b/c" has its last slash at 4
        // and gives "/a/b"; "/etc" has it at 0, where substr would give an empty string, hence the
        // separate case for the root. A canonical path is absolute, so a slash is found.
        std::string dir = slash == 0 ? "/" : p.substr(0, slash);
        if (auto err = sh.open_url(dir)) return fail(*err);
        return CommandResult::success();
    }
    return fail(op_unavailable_text(r.area, r.op));
}

// Answers from the configuration alone, without a Shell. "shell_version" gives the same string as
// "version".
CommandResult app_op(const AppConfig& cfg, const OpRequest& r) {
    if (r.op == "name") return CommandResult::success(cfg.identity.product_name);
    if (r.op == "version") return CommandResult::success(cfg.identity.version);
    if (r.op == "identifier") return CommandResult::success(cfg.identity.identifier);
    if (r.op == "shell_version") return CommandResult::success(cfg.identity.version);
    if (r.op == "supports_multiple_windows") return CommandResult::success(true);
    return fail(op_unavailable_text(r.area, r.op));
}

CommandResult notification_op(Shell& sh, const OpRequest& r) {
    if (r.op == "notify" || r.op == "show") {
        // The title must be given, the body may be left out. Both are read before notify is
        // called, so a bad argument shows nothing on screen.
        std::string title = req_string(r, "title");
        std::string body = opt_string(r, "body").value_or("");
        sh.notify(title, body);
        return CommandResult::success();
    }
    if (r.op == "is_permission_granted") return CommandResult::success(true);
    if (r.op == "request_permission" || r.op == "permission_state" || r.op == "check_permissions")
        return CommandResult::success("granted");
    return fail(op_unavailable_text(r.area, r.op));
}

// Windows and web views share their labels here, which is why the list of web views is the list of
// windows and why has_window decides whether a web view exists.
CommandResult webview_op(Shell& sh, const OpRequest& r) {
    if (r.op == "get_all_webviews") return CommandResult::success(json(sh.window_labels()));
    const std::string label = target_window(r);
    if (!sh.has_window(label)) return fail("fenêtre inconnue : " + label);
    // Each window holds one web view that fills its client area.
    if (r.op == "webview_position") return CommandResult::success(pos_json(0, 0));
    // The view's size is taken from the window's inner rectangle, so this answer agrees with
    // "inner_size" for the same label.
    if (r.op == "webview_size") {
        auto rect = sh.inner_rect(label);
        if (!rect) return fail("géométrie de la fenêtre illisible : " + label);
        return CommandResult::success(size_json(rect->width, rect->height));
    }
    return fail(op_unavailable_text(r.area, r.op));
}

// Runs its checks from the cheapest to the last one before showing: operation, right to build a
// menu, presence and shape of the items, right to use images, window. Each failed check answers
// and returns at once, so the responder reaches the popup callback unused.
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
    if (it == r.args.end()) {
        responder->respond(fail("menu invalide : `items` manque"));
        return;
    }
    // The decoder checks the shape itself, so a null or non-list `items` ends in its error text.
    // Index 0 of the result holds the items, index 1 the error.
    auto decoded = decode_menu_items(*it);
    if (decoded.index() == 1) {
        responder->respond(fail(std::get<1>(decoded)));
        return;
    }
    std::vector<MenuItem> items = std::move(std::get<0>(decoded));
    // A std::function rather than a plain lambda because it calls itself to look into submenus. It
    // captures itself by reference, so it must not outlive this call. An icon three levels down
    // needs the image right just as one at the top does.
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
    sh.popup_menu(r.window, items, [responder](MenuOutcome out) {
        // The error is tested first, then the choice; neither one set means that the menu was
        // dismissed, which is a success with null.
        if (out.error) responder->respond(fail(*out.error));
        else if (out.chosen) responder->respond(CommandResult::success(json(*out.chosen)));
        else responder->respond(CommandResult::success(nullptr));
    });
}

}  // namespace

// The permission check comes before any argument is read, so a refused page gets the refusal
// whatever it passed. After it each path ends in one answer: the dialog and menu handlers take
// care of their own and return, restart answers early, and the remaining areas fill `res`, which
// is sent at the end of the try block. A new area has to follow one of these patterns.
void dispatch_op(Shell& sh, const AppConfig& cfg, OpRequest&& req) {
    // Done first so that the handlers can look up keys without asking what kind of JSON they hold.
    // A page that passes null or a list is treated as having given no arguments, and gets an error
    // only where one is required.
    if (!req.args.is_object()) req.args = json::object();
    ResponderPtr responder = req.responder;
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
                auto err = sh.set_autostart(req.op == "enable");
                res = err ? fail(*err) : CommandResult::success();
            } else res = fail(op_unavailable_text(area, req.op));
        } else if (area == "process" && req.op == "restart") {
            // Answer first: the page that asked will be gone once the new process starts.
            responder->respond(CommandResult::success());
            sh.restart();
            // Leaves here because the request has been answered above; falling through would
            // answer it again with `res`.
            return;
        } else res = fail(op_unavailable_text(area, req.op));
        responder->respond(std::move(res));
    } catch (const ArgError& e) {
        // Reached when an argument reader throws, before the handler has answered.
        responder->respond(fail(e.text));
    } catch (const json::exception& e) {
        // Covers errors raised by the JSON library itself, so that these too come back to the page
        // as a failed operation instead of leaving this function as an exception.
        responder->respond(fail(std::string("argument invalide pour ") + req.area + "." + req.op + " : " + e.what()));
    }
}

// ================================================================ pop-up menus

namespace {

// The largest whole number a page's number holds exactly (2^53 - 1).
constexpr double MAX_SAFE_ID = 9007199254740991.0;

// Turns the page's JSON into MenuItem values by mutual recursion: list() calls one() for each
// element, and one() calls list() again for a submenu. The first error stops everything and is
// handed up as text with the element's position. Absence of a value, nullopt, means success
// throughout.
struct MenuDecoder {
    // Ids seen so far in the whole menu, submenus included, since the recursion stays on the same
    // object. Use a fresh decoder for each menu, or the ids of the previous one would be reported
    // as duplicates.
    std::set<std::int64_t> ids;

    static std::string where(const std::string& path) { return "(élément " + path + ")"; }
    static std::string bad(const std::string& what, const std::string& path) {
        return "menu invalide : " + what + " " + where(path);
    }

    // Fills `out`; answers the error text, if any.
    std::optional<std::string> list(const json& items, int depth, const std::string& prefix,
                                    std::vector<MenuItem>& out) {
        // Positions count from 1 and are joined with dots: the third element of the submenu that
        // is second at the top has the path "2.3". On an error `out` keeps what was decoded before
        // it, so the caller must discard it.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string path = prefix.empty() ? std::to_string(i + 1) : prefix + "." + std::to_string(i + 1);
            MenuItem item;
            if (auto err = one(items[i], depth, path, item)) return err;
            out.push_back(std::move(item));
        }
        return std::nullopt;
    }

    // Leaves `value` untouched when the key is absent or null, so the default is whatever MenuItem
    // sets for the field.
    static std::optional<std::string> flag(const json& j, const char* key, bool& value, const std::string& path) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        if (!it->is_boolean()) return bad(std::string("`") + key + "` doit être un booléen", path);
        value = it->get<bool>();
        return std::nullopt;
    }

    std::optional<std::string> id(const json& j, const std::string& path, std::int64_t& value) {
        auto it = j.find("id");
        if (it == j.end() || !it->is_number()) return bad("l'identifiant doit être un nombre entier", path);
        // A whole number may arrive in floating form, so 3.0 is taken as 3 while 3.5 is refused.
        // The finite and range tests must precede the cast: converting a double that does not fit
        // in an int64 is undefined.
        if (it->is_number_float()) {
            const double d = it->get<double>();
            if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > MAX_SAFE_ID)
                return bad("l'identifiant doit être un nombre entier", path);
            value = static_cast<std::int64_t>(d);
        } else if (it->is_number_unsigned()) {
            const auto u = it->get<std::uint64_t>();
            // Compared while still unsigned. Cast first, a value above the int64 range would turn
            // negative and could slip past a test for "too large".
            if (u > static_cast<std::uint64_t>(MAX_SAFE_ID)) return bad("l'identifiant est trop grand", path);
            value = static_cast<std::int64_t>(u);
        } else {
            value = it->get<std::int64_t>();
            // Negative ids are allowed down to the same distance from zero. -2^53 converts exactly
            // to double, is one beyond the limit and is refused.
            if (std::fabs(static_cast<double>(value)) > MAX_SAFE_ID) return bad("l'identifiant est trop grand", path);
        }
        // The answer names the item by its id: two items with one id could not be told apart.
        if (!ids.insert(value).second) return bad("identifiant " + std::to_string(value) + " en double", path);
        return std::nullopt;
    }

    static std::optional<std::string> image(const json& j, const std::string& path, MenuImage& img) {
        auto it = j.find("image");
        if (it == j.end() || !it->is_object()) return bad("l'image manque", path);
        const json& im = *it;
        // Accepts JSON integers only, so 16.0 is refused here although an id may be written that
        // way. A number too large for int64 comes out negative from the conversion and fails the n
        // < 1 test. The limit on each side also bounds the product computed further down.
        auto side = [&](const char* key, int& v) -> bool {
            auto s = im.find(key);
            if (s == im.end() || !s->is_number_integer()) return false;
            const auto n = s->get<std::int64_t>();
            if (n < 1 || n > MAX_MENU_IMAGE_SIDE) return false;
            v = static_cast<int>(n);
            return true;
        };
        if (!side("width", img.width) || !side("height", img.height))
            return bad("taille d'image invalide (largeur et hauteur de 1 à " + std::to_string(MAX_MENU_IMAGE_SIDE) +
                           " pixels)",
                       path);
        auto px = im.find("rgba");
        if (px == im.end() || !px->is_string()) return bad("les pixels de l'image manquent (texte base64 attendu)", path);
        const std::string& b64 = px->get_ref<const std::string&>();
        // Four characters decode to three bytes; the extra 3 cover an incomplete last group and
        // keep the buffer from being empty. A 2 × 2 image has 16 bytes, written as 24 characters:
        // 24 / 4 * 3 + 3 = 21 bytes of room, cut down to 16 after decoding.
        std::vector<std::uint8_t> bytes(b64.size() / 4 * 3 + 3);
        std::size_t len = 0;
        const char* end = nullptr;
        // Given an end pointer, libsodium stops at the first character it cannot use and can still
        // report success. Comparing `end` with the end of the text is what rejects trailing
        // characters.
        if (sodium_base642bin(bytes.data(), bytes.size(), b64.data(), b64.size(), nullptr, &len, &end,
                              sodium_base64_VARIANT_ORIGINAL) != 0 ||
            end != b64.data() + b64.size())
            return bad("les pixels de l'image ne sont pas du base64", path);
        bytes.resize(len);
        // Four bytes for each pixel: 16 × 16 needs 1024. The sides are widened before multiplying
        // so that the product is not computed in int. The test against len must be exact, since
        // width and height are all that a later reader has to interpret the buffer.
        const std::size_t expected = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4;
        if (len != expected)
            return bad("taille d'image invalide : " + std::to_string(len) + " octets pour " +
                           std::to_string(img.width) + " × " + std::to_string(img.height) + " pixels (" +
                           std::to_string(expected) + " attendus)",
                       path);
        img.rgba = std::move(bytes);
        return std::nullopt;
    }

    // Fields are read in the order in which the kinds stop needing them. A separator returns first
    // and needs nothing else, a submenu returns before the id, and an icon returns after its
    // image. Extra fields on a kind that returned earlier are ignored: an accelerator on an icon
    // item has no effect and raises no error.
    std::optional<std::string> one(const json& j, int depth, const std::string& path, MenuItem& item) {
        if (!j.is_object()) return bad("un élément doit être un objet", path);
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) return bad("le type manque", path);
        const std::string type = t->get<std::string>();
        if (type == "separator") {
            item.kind = MenuItemKind::Separator;
            return std::nullopt;
        }
        if (type == "text") item.kind = MenuItemKind::Text;
        else if (type == "check") item.kind = MenuItemKind::Check;
        else if (type == "icon") item.kind = MenuItemKind::Icon;
        else if (type == "submenu") item.kind = MenuItemKind::Submenu;
        else return bad("type inconnu « " + type + " »", path);

        auto text = j.find("text");
        if (text == j.end() || !text->is_string()) return bad("le texte manque", path);
        item.text = text->get<std::string>();

        if (item.kind == MenuItemKind::Submenu) {
            // The top list has depth 0 and a submenu's list one more than its parent's. The test
            // comes before the recursion, so a deeply nested input cannot drive the stack further
            // than MAX_MENU_DEPTH. An empty submenu passes; an empty top list is refused by
            // decode_menu_items.
            if (depth + 1 > MAX_MENU_DEPTH)
                return bad("sous-menus imbriqués sur plus de " + std::to_string(MAX_MENU_DEPTH) + " niveaux", path);
            auto sub = j.find("items");
            if (sub == j.end() || !sub->is_array()) return bad("un sous-menu doit avoir une liste `items`", path);
            return list(*sub, depth + 1, path, item.items);
        }

        if (auto err = id(j, path, item.id)) return err;
        if (auto err = flag(j, "enabled", item.enabled, path)) return err;
        if (item.kind == MenuItemKind::Icon) return image(j, path, item.image);

        if (item.kind == MenuItemKind::Check)
            if (auto err = flag(j, "checked", item.checked, path)) return err;
        auto acc = j.find("accelerator");
        if (acc != j.end() && !acc->is_null()) {
            if (!acc->is_string()) return bad("le raccourci doit être un texte", path);
            const std::string a = acc->get<std::string>();
            if (!a.empty()) {
                // Parsed just to reject a bad shortcut while its position in the menu is still
                // known. The item keeps the page's own spelling, so whoever needs the keys has to
                // parse it again. An empty string means no shortcut.
                auto parsed = parse_accelerator(a);
                if (parsed.index() == 1) return bad("raccourci invalide : " + std::get<1>(parsed), path);
                item.accelerator = a;
            }
        }
        return std::nullopt;
    }
};

std::string base64_of(const std::vector<std::uint8_t>& bytes) {
    // The length macro counts the closing NUL as well: 16 bytes give 25, of which 24 are text. The
    // NUL that libsodium writes is then cut off by strlen, which works because base64 text
    // contains none.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

}  // namespace

std::variant<std::vector<MenuItem>, std::string> decode_menu_items(const json& items) {
    using Result = std::variant<std::vector<MenuItem>, std::string>;
    if (!items.is_array()) return Result(std::in_place_index<1>, "menu invalide : `items` doit être une liste");
    if (items.empty()) return Result(std::in_place_index<1>, "menu invalide : aucun élément");
    MenuDecoder d;
    std::vector<MenuItem> out;
    // `out` may be partly filled when an error comes back; it is dropped here and the caller sees
    // the text alone.
    if (auto err = d.list(items, 0, "", out)) return Result(std::in_place_index<1>, *err);
    return Result(std::in_place_index<0>, std::move(out));
}

// The reverse of the decoder, using the same field names, with pixels encoded back to base64. The
// flags are written even when they have their default value, while an empty accelerator is left
// out.
json menu_items_json(const std::vector<MenuItem>& items) {
    json list = json::array();
    for (const auto& i : items) {
        json j = json::object();
        switch (i.kind) {
            case MenuItemKind::Separator:
                j["type"] = "separator";
                break;
            case MenuItemKind::Submenu:
                j["type"] = "submenu";
                j["text"] = i.text;
                j["items"] = menu_items_json(i.items);
                break;
            case MenuItemKind::Icon:
                j["type"] = "icon";
                j["id"] = i.id;
                j["text"] = i.text;
                j["enabled"] = i.enabled;
                j["image"] = json{{"width", i.image.width}, {"height", i.image.height}, {"rgba", base64_of(i.image.rgba)}};
                break;
            case MenuItemKind::Text:
            case MenuItemKind::Check:
                j["type"] = i.kind == MenuItemKind::Check ? "check" : "text";
                j["id"] = i.id;
                j["text"] = i.text;
                j["enabled"] = i.enabled;
                if (i.kind == MenuItemKind::Check) j["checked"] = i.checked;
                if (!i.accelerator.empty()) j["accelerator"] = i.accelerator;
                break;
        }
        list.push_back(std::move(j));
    }
    return list;
}

// Searches depth first and returns the first match, which for a decoded menu is the sole one since
// ids are unique across levels. The pointer refers into the given vector and is good only while
// that vector lives unchanged. nullptr means that no item has the id.
const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t id) {
    for (const auto& i : items) {
        // Submenus and separators are not compared by id: the decoder reads none for them, so
        // their field holds no meaningful value and could match by accident.
        if (i.kind == MenuItemKind::Submenu) {
            if (const MenuItem* found = find_menu_item(i.items, id)) return found;
        } else if (i.kind != MenuItemKind::Separator && i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

// ================================================================ accelerators

namespace {

// Two names for one key: `canonical` for the text form of an accelerator, `keysym` for the GTK
// form. The table fills both with string literals, so the pointers stay valid for the whole run.
struct KeyName {
    const char* canonical;
    const char* keysym;
};

// Named keys, looked up by their lower-cased spellings.
const std::map<std::string, KeyName>& key_table() {
    // Built once, on the first call, and shared from then on; the language makes this first
    // initialisation thread-safe. Keys are lower-cased on insertion, so lookups must lower-case
    // too. "Esc" and "Escape" lead to the same entry, and so get the same canonical text.
    static const std::map<std::string, KeyName> table = [] {
        std::map<std::string, KeyName> t;
        auto add = [&](std::initializer_list<const char*> names, const char* canonical, const char* keysym) {
            for (const char* n : names) t[lower(n)] = KeyName{canonical, keysym};
        };
        add({"Space", " "}, "Space", "space");
        add({"Enter", "Return"}, "Enter", "Return");
        add({"Tab"}, "Tab", "Tab");
        add({"Escape", "Esc"}, "Escape", "Escape");
        add({"Backspace"}, "Backspace", "BackSpace");
        add({"Delete", "Del"}, "Delete", "Delete");
        add({"Insert"}, "Insert", "Insert");
        add({"Home"}, "Home", "Home");
        add({"End"}, "End", "End");
        add({"PageUp"}, "PageUp", "Page_Up");
        add({"PageDown"}, "PageDown", "Page_Down");
        add({"ArrowUp", "Up"}, "ArrowUp", "Up");
        add({"ArrowDown", "Down"}, "ArrowDown", "Down");
        add({"ArrowLeft", "Left"}, "ArrowLeft", "Left");
        add({"ArrowRight", "Right"}, "ArrowRight", "Right");
        add({"PrintScreen"}, "PrintScreen", "Print");
        add({"ScrollLock"}, "ScrollLock", "Scroll_Lock");
        add({"Pause"}, "Pause", "Pause");
        add({"CapsLock"}, "CapsLock", "Caps_Lock");
        add({"NumLock"}, "NumLock", "Num_Lock");
        add({"Backquote", "`"}, "Backquote", "grave");
        add({"Backslash", "\\"}, "Backslash", "backslash");
        add({"BracketLeft", "["}, "BracketLeft", "bracketleft");
        add({"BracketRight", "]"}, "BracketRight", "bracketright");
        add({"Comma", ","}, "Comma", "comma");
        add({"Equal", "="}, "Equal", "equal");
        add({"Minus", "-"}, "Minus", "minus");
        add({"Period", "."}, "Period", "period");
        add({"Quote", "'"}, "Quote", "apostrophe");
        add({"Semicolon", ";"}, "Semicolon", "semicolon");
        add({"Slash", "/"}, "Slash", "slash");
        add({"NumpadAdd", "NumAdd", "NumPlus"}, "NumpadAdd", "KP_Add");
        add({"NumpadSubtract", "NumSubtract"}, "NumpadSubtract", "KP_Subtract");
        add({"NumpadMultiply", "NumMultiply"}, "NumpadMultiply", "KP_Multiply");
        add({"NumpadDivide", "NumDivide"}, "NumpadDivide", "KP_Divide");
        add({"NumpadDecimal", "NumDecimal"}, "NumpadDecimal", "KP_Decimal");
        add({"NumpadEnter", "NumEnter"}, "NumpadEnter", "KP_Enter");
        add({"NumpadEqual", "NumEqual"}, "NumpadEqual", "KP_Equal");
        add({"MediaPlayPause", "MediaPlay", "MediaPause"}, "MediaPlayPause", "XF86AudioPlay");
        add({"MediaStop"}, "MediaStop", "XF86AudioStop");
        add({"MediaTrackNext", "MediaNextTrack"}, "MediaTrackNext", "XF86AudioNext");
        add({"MediaTrackPrevious", "MediaPrevTrack"}, "MediaTrackPrevious", "XF86AudioPrev");
        add({"AudioVolumeUp", "VolumeUp"}, "AudioVolumeUp", "XF86AudioRaiseVolume");
        add({"AudioVolumeDown", "VolumeDown"}, "AudioVolumeDown", "XF86AudioLowerVolume");
        add({"AudioVolumeMute", "VolumeMute"}, "AudioVolumeMute", "XF86AudioMute");
        return t;
    }();
    return table;
}

// Fills the two output strings and leaves them alone when the key is unknown. Use the returned
// value as a yes or no only: letters, digits, function keys and keypad digits return an empty
// KeyName with null pointers, their names being computed and not in the table.
std::optional<KeyName> lookup_key(const std::string& token, std::string& canonical_out, std::string& keysym_out) {
    std::string l = lower(token);
    // Letters and digits, also in their code names "KeyA" and "Digit7".
    std::string bare = l;
    // The length test keeps other names out: "KeyA" becomes "a" and "Digit7" becomes "7", whereas
    // a longer word starting with "key" stays whole and goes on to the table.
    if (bare.size() == 4 && bare.compare(0, 3, "key") == 0) bare = bare.substr(3);
    if (bare.size() == 6 && bare.compare(0, 5, "digit") == 0) bare = bare.substr(5);
    if (bare.size() == 1 && std::isalpha(static_cast<unsigned char>(bare[0]))) {
        // The two forms differ in case: the letter A has the canonical name "A" and the keysym
        // "a". An upper-case keysym would name the shifted character, while Shift is carried here
        // as a modifier.
        canonical_out = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(bare[0]))));
        keysym_out = bare;
        return KeyName{};
    }
    if (bare.size() == 1 && std::isdigit(static_cast<unsigned char>(bare[0]))) {
        canonical_out = keysym_out = bare;
        return KeyName{};
    }
    // F1 to F24.
    if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f' &&
        std::all_of(l.begin() + 1, l.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // The length limit above keeps atoi within two digits. "f12" gives 12 and passes, "f25" is
        // out of range, and the test on l[1] refuses a leading zero as in "f05". A lone "f" was
        // taken as a letter earlier.
        int n = std::atoi(l.c_str() + 1);
        if (n >= 1 && n <= 24 && l[1] != '0') {
            canonical_out = keysym_out = "F" + std::to_string(n);
            return KeyName{};
        }
    }
    // Numeric pad digits.
    for (const char* prefix : {"numpad", "num"}) {
        // Both spellings are tried with the exact length, so "numpad7" and "num7" each give
        // "Numpad7" and "KP_7", while "num77" matches neither.
        std::string p = prefix;
        if (l.size() == p.size() + 1 && l.compare(0, p.size(), p) == 0 && std::isdigit(static_cast<unsigned char>(l.back()))) {
            canonical_out = std::string("Numpad") + l.back();
            keysym_out = std::string("KP_") + l.back();
            return KeyName{};
        }
    }
    auto it = key_table().find(l);
    if (it == key_table().end()) return std::nullopt;
    canonical_out = it->second.canonical;
    keysym_out = it->second.keysym;
    return it->second;
}

std::optional<unsigned> lookup_modifier(const std::string& token) {
    // The combined "command or control" spellings map to Control, whereas "cmd" and "command"
    // alone map to Super. Several names may share a bit, so the spelling used by the page cannot
    // be recovered from the result.
    static const std::map<std::string, unsigned> mods = {
        {"ctrl", ModControl}, {"control", ModControl},
        {"commandorcontrol", ModControl}, {"cmdorctrl", ModControl},
        {"cmdorcontrol", ModControl}, {"commandorctrl", ModControl},
        {"alt", ModAlt}, {"option", ModAlt},
        {"shift", ModShift},
        {"super", ModSuper}, {"cmd", ModSuper}, {"command", ModSuper}, {"meta", ModSuper}, {"win", ModSuper},
    };
    auto it = mods.find(lower(token));
    if (it == mods.end()) return std::nullopt;
    return it->second;
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, b - a + 1);
}

}  // namespace

// Modifiers come out in a fixed order whatever order they were typed in, so "Shift+Ctrl+a" and
// "Control+Shift+A" both give "Control+Shift+A" and can be compared as text.
std::string Accelerator::canonical() const {
    std::string s;
    if (modifiers & ModControl) s += "Control+";
    if (modifiers & ModAlt) s += "Alt+";
    if (modifiers & ModShift) s += "Shift+";
    if (modifiers & ModSuper) s += "Super+";
    return s + key;
}

// The same accelerator in GTK's notation, with the keysym in place of the canonical name: Control,
// Shift and A give "<Control><Shift>a".
std::string Accelerator::gtk() const {
    std::string s;
    if (modifiers & ModControl) s += "<Control>";
    if (modifiers & ModAlt) s += "<Alt>";
    if (modifiers & ModShift) s += "<Shift>";
    if (modifiers & ModSuper) s += "<Super>";
    return s + keysym;
}

// Splits the text into tokens, then reads them as modifiers followed by exactly one key. Modifiers
// are optional, so "F5" alone is valid, and blanks around tokens are ignored. The result holds
// either the accelerator or an error text for the page.
std::variant<Accelerator, std::string> parse_accelerator(const std::string& text) {
    if (trim(text).empty()) return std::string("raccourci vide");
    // Split on "+", keeping a "+" that stands for itself as the last key ("Ctrl++").
    std::vector<std::string> tokens;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A "+" separates when something stands before it. In "Ctrl++" the first one closes
        // "Ctrl"; the second finds `cur` empty and is the last character, so it becomes the token
        // "+". In "Ctrl++A" the second is not last, and the text is refused for a missing key.
        if (c == '+' && !trim(cur).empty()) {
            tokens.push_back(trim(cur));
            cur.clear();
        } else if (c == '+' && i + 1 == text.size()) {
            cur += c;
        } else if (c == '+') {
            return "touche manquante dans « " + text + " »";
        } else {
            cur += c;
        }
    }
    // The last token is stored even when it is empty: "Ctrl+" gives "Ctrl" and "", and the empty
    // one is what produces the missing-key error below.
    tokens.push_back(trim(cur));
    Accelerator acc;
    bool have_key = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t.empty()) return "touche manquante dans « " + text + " »";
        if (auto m = lookup_modifier(t)) {
            if (have_key) return "la touche doit venir en dernier dans « " + text + " »";
            // Bits are merged, so a repeated modifier changes nothing: "Ctrl+Control+A" equals
            // "Ctrl+A".
            acc.modifiers |= *m;
            continue;
        }
        if (have_key) return "un raccourci n'a qu'une touche : « " + text + " »";
        if (t == "+") {
            acc.key = "Plus";
            acc.keysym = "plus";
        } else if (!lookup_key(t, acc.key, acc.keysym)) {
            // The word form is tried after the table because "plus" has no entry there;
            // "Ctrl+Plus" and "Ctrl++" thus give the same accelerator.
            if (lower(t) == "plus") { acc.key = "Plus"; acc.keysym = "plus"; }
            else return "touche inconnue « " + t + " »";
        }
        have_key = true;
    }
    if (!have_key) return "touche manquante dans « " + text + " »";
    return acc;
}

// ================================================================ file scope

std::variant<std::string, std::string> canonical_path(const std::string& path) {
    // Both alternatives are strings, so the index alone tells them apart: 0 is the path, 1 the
    // error text. Results have to be built with in_place_index and read by index, not by type.
    if (path.empty()) return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(ENOENT));
    // realpath takes a C string and would stop at the NUL, resolving a shorter path than the one
    // given. Such a path is refused before the call.
    if (path.find('\0') != std::string::npos)
        return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(EINVAL));
    // realpath requires PATH_MAX bytes when it is given a buffer of its own to fill.
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf))
        return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(errno));
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::string(buf));
}

// Compares text only, so both paths must already be in normal form. `folder` itself counts as
// inside.
bool DirScope::inside(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    // The root needs its own case because it ends in the separator: the test at the end would look
    // for a second slash at index 1 and refuse "/etc".
    if (folder == "/") return path[0] == '/';
    if (path.size() < folder.size()) return false;
    if (path.compare(0, folder.size(), folder) != 0) return false;
    // The match must end at a path separator. With the folder "/home/u/docs" (12 characters),
    // "/home/u/docs2/x" shares the whole prefix but has "2" at index 12 and is outside.
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// Works on the text without touching the disk, so links are not followed. "/a/./b/../c//" keeps a,
// pushes and drops b, keeps c and gives "/a/c". A ".." at the root is ignored. The result starts
// with "/" even for a relative input, so callers that care must refuse those first, as DirScope
// does.
std::string lexically_normal_path(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Returns an error text, or nullopt once the folder is in the list. Allowing a folder twice leaves
// the list as it was.
std::optional<std::string> DirScope::allow(const std::string& path) {
    if (path.empty()) return std::string("chemin vide");
    if (path.find('\0') != std::string::npos) return std::string("chemin invalide");
    if (path[0] != '/') return "chemin relatif refusé : " + path;
    // The folder as given (its characters literal, "." and ".." resolved by
    // name) and, when it exists, its canonical form with links followed.
    std::vector<std::string> forms{lexically_normal_path(path)};
    auto canon = canonical_path(path);
    if (canon.index() == 0) forms.push_back(std::get<0>(canon));
    // Taken after the file system has been asked, so that a slow disk does not hold up other users
    // of the list.
    std::lock_guard<std::mutex> lk(m_);
    for (const auto& f : forms)
        if (std::find(folders_.begin(), folders_.end(), f) == folders_.end()) folders_.push_back(f);
    return std::nullopt;
}

// Returns the path that was compared with the folders, which may differ from the argument. Callers
// should go on with the returned one, so that they use the same path that was judged.
std::optional<std::string> DirScope::resolve_inside(const std::string& path) const {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    // A file is judged by where it really is: links are followed first, so a
    // link inside an allowed folder never opens a file outside it.
    auto canon = canonical_path(path);
    const std::string c = canon.index() == 0 ? std::get<0>(canon) : lexically_normal_path(path);
    std::lock_guard<std::mutex> lk(m_);
    for (const auto& f : folders_)
        if (inside(f, c)) return c;
    return std::nullopt;
}

bool DirScope::allows(const std::string& path) const { return resolve_inside(path).has_value(); }

std::vector<std::string> DirScope::folders() const {
    std::lock_guard<std::mutex> lk(m_);
    // Returned by value: the copy is made while the lock is held, and the caller can walk through
    // it without one.
    return folders_;
}

// ================================================================ misc

std::string mime_type_for(const std::string& path) {
    static const std::map<std::string, std::string> types = {
        {"html", "text/html"}, {"htm", "text/html"},
        {"js", "text/javascript"}, {"mjs", "text/javascript"},
        {"css", "text/css"}, {"json", "application/json"}, {"map", "application/json"},
        {"txt", "text/plain"}, {"xml", "application/xml"},
        {"svg", "image/svg+xml"}, {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"gif", "image/gif"}, {"webp", "image/webp"}, {"avif", "image/avif"}, {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"}, {"woff", "font/woff"}, {"ttf", "font/ttf"}, {"otf", "font/otf"},
        {"wasm", "application/wasm"},
        {"mp3", "audio/mpeg"}, {"ogg", "audio/ogg"}, {"wav", "audio/wav"},
        {"mp4", "video/mp4"}, {"webm", "video/webm"},
        {"pdf", "application/pdf"},
    };
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // The dot must belong to the last component: in "/site.v2/readme" it lies before the last
    // slash and says nothing about the type. Without this test "v2/readme" would be looked up.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "application/octet-stream";
    // The text after the last dot decides, in any case, so "a.min.JS" is text/javascript. A name
    // ending in a dot gives an empty extension, which is not in the table and falls back to the
    // generic type.
    auto it = types.find(lower(path.substr(dot + 1)));
    return it == types.end() ? "application/octet-stream" : it->second;
}

std::string autostart_entry_path() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask; an empty one
    // fails the same test. Both fall back to .config in the home folder.
    if (xdg && xdg[0] == '/') base = xdg;
    else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return base + "/autostart/ombrelune.desktop";
}

// Escapes in two passes whose order matters: first the command's quoting, then the file format's.
// "/opt/a$b" becomes "/opt/a\$b" and then "/opt/a\\$b", inside its double quotes. A backslash in
// the path ends up as four. The trailing --hidden stays outside the quotes so that it is read as a
// separate argument.
std::string autostart_entry_text(const std::string& exe, const std::string& name) {
    // Exec quoting: the path in double quotes with ", `, $ and \ escaped by a
    // backslash, % doubled (field codes); then the key file's own escaping
    // doubles every backslash once more.
    std::string quoted = "\"";
    for (char c : exe) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string exec;
    for (char c : quoted) {
        if (c == '\\') exec += '\\';
        exec += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + name + "\n"
           "Exec=" + exec + " --hidden\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace shell
