// The control channel's view of the shell: the menu shown and the dialogs on
// screen, listed and answered as the user would.
//   menu.current   {}       -> null | {window, items}: the menu shown now
//   menu.choose    {id}     -> null: that item is chosen as a click would (the menu closes, then the item activates)
//   menu.dismiss   {}       -> null: the menu is cancelled as with Escape
//   dialogs.list   {}       -> [{id, kind, window, title, text, options, buttons}] of the boxes on
//                  screen (buttons: the texts of a message box's buttons, as drawn)
//   dialogs.answer {id, ok, paths?, text?} -> null: answers that box as the user would
//                  (text: what a prompt's field holds when OK is pressed)
//   hotkeys.list   {}       -> ["Control+Shift+Space", ...]: the registered global shortcuts
//   hotkeys.press  {accelerator, pressed?} -> null: a press (or release) of a registered
//                  shortcut reaches the handler as the shortcut service delivers it
//   monitors.set   {monitors: [{name, x, y, width, height, work_area?: {x, y, width, height},
//                  scale?: 1, primary?: false}] | null} -> null: the monitors the shell reports
//                  from now on, physical pixels (null: the display's own again); a plug or
//                  unplug as the program sees it
//   tray.read      {id?}    -> null | {id, title, tooltip, items, service, registered}: the
//                  tray icon ("main" unless named), its menu and its bus name
//   tray.click     {id?, button?, up?, double?} -> null: a click on the icon (button "left",
//                  "right" or "middle"; up: the release, the default)
//   tray.choose    {id?, item} -> null: the menu item of that id is chosen
#include "gtk_shell_impl.h"
#include "../shell/menu_items.h"
#include "../shell/accelerators.h"
#include "../shell/monitors_changed.h"

#include "../../base/control_registry.h"

#include <chrono>
#include <future>
#include <sys/stat.h>

namespace shell::gtk {

namespace {

// The texts of the buttons along a message box's bottom, without their
// mnemonic marks; none for a file chooser.
json button_texts(GtkWidget* dialog) {
    json texts = json::array();
    if (!GTK_IS_MESSAGE_DIALOG(dialog)) return texts;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
    G_GNUC_END_IGNORE_DEPRECATIONS
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* c = children; c; c = c->next) {
        if (!GTK_IS_BUTTON(c->data)) continue;
        std::string label = gtk_button_get_label(GTK_BUTTON(c->data)) ? gtk_button_get_label(GTK_BUTTON(c->data)) : "";
        std::string plain;
        for (char ch : label)
            if (ch != '_') plain += ch;
        texts.push_back(plain);
    }
    g_list_free(children);
    return texts;
}

}  // namespace

// Checks paths the control channel gives for a file chooser the way the
// chooser itself would let a user pick them.
void GtkShell::check_chosen_paths(const Box& box, const std::vector<std::string>& paths) {
    if (paths.empty()) throw control::Error("an accepted file dialog needs paths");
    if (box.kind == "save" && paths.size() != 1) throw control::Error("a save dialog takes exactly one path");
    if (box.kind == "open" && !box.multiple && paths.size() != 1)
        throw control::Error("this open dialog takes exactly one path (multiple is off)");
    for (const auto& p : paths) {
        if (p.empty() || p[0] != '/') throw control::Error("not an absolute path: " + p);
        struct stat st{};
        const bool exists = ::stat(p.c_str(), &st) == 0;
        if (box.kind == "save") {
            if (exists && S_ISDIR(st.st_mode)) throw control::Error("a folder cannot be saved over: " + p);
            auto slash = p.rfind('/');
            const std::string dir = slash == 0 ? "/" : p.substr(0, slash);
            if (!g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) throw control::Error("no such folder: " + dir);
        } else if (box.directory) {
            if (!exists || !S_ISDIR(st.st_mode)) throw control::Error("not a folder: " + p);
        } else if (!exists || S_ISDIR(st.st_mode)) {
            throw control::Error("not a file: " + p);
        }
    }
}

json GtkShell::answer_box(int id, const json& args) {
    auto it = boxes_.find(id);
    if (it == boxes_.end()) throw control::Error("no open dialog with id " + std::to_string(id));
    const Box& box = it->second;
    GtkDialog* dlg = GTK_DIALOG(box.dialog);
    if (box.kind == "message") {
        gtk_dialog_response(dlg, GTK_RESPONSE_OK);
        return nullptr;
    }
    if (!args.contains("ok") || !args["ok"].is_boolean()) throw control::Error("missing boolean argument ok");
    const bool ok = args["ok"].get<bool>();
    if (box.kind == "confirm") {
        gtk_dialog_response(dlg, ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
        return nullptr;
    }
    if (box.kind == "prompt") {
        // OK with a text types it in the field first, as the user would; without one the field's text is the answer.
        if (ok && args.contains("text")) {
            if (!args["text"].is_string()) throw control::Error("text is a text");
            auto* entry = GTK_ENTRY(g_object_get_data(G_OBJECT(box.dialog), "ombrelune-entry"));
            gtk_entry_set_text(entry, args["text"].get<std::string>().c_str());
        }
        gtk_dialog_response(dlg, ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
        return nullptr;
    }
    if (!ok) {
        gtk_dialog_response(dlg, GTK_RESPONSE_CANCEL);
        return nullptr;
    }
    std::vector<std::string> paths;
    if (args.contains("paths")) {
        if (!args["paths"].is_array()) throw control::Error("paths is a list of texts");
        for (const auto& p : args["paths"]) {
            if (!p.is_string()) throw control::Error("paths is a list of texts");
            paths.push_back(p.get<std::string>());
        }
    }
    check_chosen_paths(box, paths);
    auto* job = static_cast<ChooserJob*>(g_object_get_data(G_OBJECT(box.dialog), "ombrelune-job"));
    if (!job) throw control::Error("that dialog cannot take paths");
    job->control_paths = std::move(paths);
    gtk_dialog_response(dlg, RESPONSE_FROM_CONTROL);
    return nullptr;
}

// Runs fn on the main thread and waits for its value (or its exception).
// A loop that does not run (before start, after the end) answers an error.
json GtkShell::on_main_sync(std::function<json()> fn) {
    if (on_main()) return fn();
    auto promise = std::make_shared<std::promise<json>>();
    auto result = promise->get_future();
    run_on_main([promise, fn = std::move(fn)] {
        try {
            promise->set_value(fn());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        throw control::Error("the shell's main loop did not answer");
    return result.get();
}

std::int64_t GtkShell::id_arg(const json& args) {
    if (!args.is_object() || !args.contains("id") || !args["id"].is_number_integer())
        throw control::Error("missing integer argument id");
    return args["id"].get<std::int64_t>();
}

std::vector<Monitor> GtkShell::monitors_arg(const json& args) {
    auto whole = [](const json& obj, const char* key) {
        if (!obj.contains(key) || !obj[key].is_number_integer()) throw control::Error(std::string("monitor: integer ") + key + " expected");
        return obj[key].get<int>();
    };
    auto rect = [&](const json& obj) {
        const Rect r{whole(obj, "x"), whole(obj, "y"), whole(obj, "width"), whole(obj, "height")};
        if (r.width <= 0 || r.height <= 0) throw control::Error("monitor: a size above 0 expected");
        return r;
    };
    std::vector<Monitor> out;
    for (const auto& m : args["monitors"]) {
        if (!m.is_object()) throw control::Error("monitors: each monitor is an object");
        Monitor mon;
        if (!m.contains("name") || !m["name"].is_string()) throw control::Error("monitor: text name expected");
        mon.name = m["name"].get<std::string>();
        mon.rect = rect(m);
        mon.work_area = m.contains("work_area") ? rect(m["work_area"]) : mon.rect;
        if (m.contains("scale")) {
            if (!m["scale"].is_number() || m["scale"].get<double>() <= 0) throw control::Error("monitor: scale above 0 expected");
            mon.scale = m["scale"].get<double>();
        }
        if (m.contains("primary")) {
            if (!m["primary"].is_boolean()) throw control::Error("monitor: boolean primary expected");
            mon.primary = m["primary"].get<bool>();
        }
        out.push_back(std::move(mon));
    }
    return out;
}

void GtkShell::register_control_handlers() {
    control::register_handler("menu.current", [this](const json&) {
        return on_main_sync([this]() -> json {
            if (!menu_) return nullptr;
            return json{{"window", menu_->window}, {"items", menu_items_json(menu_->items)}};
        });
    });
    control::register_handler("menu.choose", [this](const json& args) {
        const std::int64_t id = id_arg(args);
        return on_main_sync([this, id]() -> json {
            if (!menu_) throw control::Error("no menu is shown");
            auto it = menu_->by_id.find(id);
            if (it == menu_->by_id.end()) throw control::Error("the menu has no item with id " + std::to_string(id));
            GtkWidget* item = it->second;
            if (!gtk_widget_is_sensitive(item)) throw control::Error("item " + std::to_string(id) + " is disabled");
            g_object_ref(item);
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_->menu));
            gtk_widget_activate(item);
            g_object_unref(item);
            return nullptr;
        });
    });
    control::register_handler("menu.dismiss", [this](const json&) {
        return on_main_sync([this]() -> json {
            if (!menu_) throw control::Error("no menu is shown");
            gtk_menu_shell_cancel(GTK_MENU_SHELL(menu_->menu));
            return nullptr;
        });
    });
    control::register_handler("dialogs.list", [this](const json&) {
        return on_main_sync([this]() -> json {
            json list = json::array();
            for (const auto& [id, b] : boxes_) {
                json j = json::object();
                j["id"] = id;
                j["kind"] = b.kind;
                j["window"] = b.window;
                j["title"] = b.title;
                j["text"] = b.text;
                j["options"] = b.options;
                j["buttons"] = button_texts(b.dialog);
                list.push_back(std::move(j));
            }
            return list;
        });
    });
    control::register_handler("dialogs.answer", [this](const json& args) {
        const int id = static_cast<int>(id_arg(args));
        return on_main_sync([this, id, args]() -> json { return answer_box(id, args); });
    });
    control::register_handler("monitors.set", [this](const json& args) -> json {
        if (!args.is_object() || !args.contains("monitors")) throw control::Error("missing argument monitors");
        std::optional<std::vector<Monitor>> fixture;
        if (!args["monitors"].is_null()) {
            if (!args["monitors"].is_array()) throw control::Error("monitors: a list or null expected");
            fixture = monitors_arg(args);
        }
        {
            std::lock_guard<std::mutex> lk(monitors_m_);
            monitor_fixture_ = std::move(fixture);
        }
        // As a plug or an unplug of the real monitors is told.
        run_on_main([this] { monitors_changed(*this); });
        return nullptr;
    });
    control::register_handler("hotkeys.list", [this](const json&) -> json { return registered_hotkeys(); });
    control::register_handler("hotkeys.press", [this](const json& args) {
        if (!args.contains("accelerator") || !args["accelerator"].is_string())
            throw control::Error("missing text argument accelerator");
        const bool pressed = !args.contains("pressed") || args["pressed"] != false;
        auto parsed = parse_accelerator(args["accelerator"].get<std::string>());
        if (auto* err = std::get_if<std::string>(&parsed)) throw control::Error(*err);
        const std::string key = std::get<Accelerator>(parsed).canonical();
        {
            std::lock_guard<std::mutex> lk(hotkeys_m_);
            if (!hotkeys_.count(key)) throw control::Error("not a registered shortcut: " + key);
        }
        return on_main_sync([this, key, pressed]() -> json {
            if (hotkey_handler_) hotkey_handler_(*this, key, pressed);
            return nullptr;
        });
    });
    register_tray_handlers();
}

std::string GtkShell::tray_id_arg(const json& args) {
    if (!args.is_object() || !args.contains("id")) return "main";
    if (!args["id"].is_string()) throw control::Error("id is a text");
    return args["id"].get<std::string>();
}

void GtkShell::register_tray_handlers() {
    control::register_handler("tray.read", [this](const json& args) {
        const std::string id = tray_id_arg(args);
        return on_main_sync([this, id]() -> json { return tray_json(id); });
    });
    control::register_handler("tray.click", [this](const json& args) {
        const std::string id = tray_id_arg(args);
        TrayEvent ev;
        const std::string button = args.value("button", std::string("left"));
        if (button == "left") ev.button = TrayButton::Left;
        else if (button == "right") ev.button = TrayButton::Right;
        else if (button == "middle") ev.button = TrayButton::Middle;
        else throw control::Error("button is left, right or middle");
        ev.up = args.value("up", true);
        if (args.value("double", false)) ev.kind = TrayEventKind::DoubleClick;
        return on_main_sync([this, id, ev]() -> json {
            tray_click(id, ev);
            return nullptr;
        });
    });
    control::register_handler("tray.choose", [this](const json& args) {
        const std::string id = tray_id_arg(args);
        if (!args.contains("item") || !args["item"].is_string()) throw control::Error("missing text argument item");
        const std::string item = args["item"].get<std::string>();
        return on_main_sync([this, id, item]() -> json {
            tray_choose(id, item);
            return nullptr;
        });
    });
}

void GtkShell::unregister_control_handlers() {
    for (const char* name : {"menu.current", "menu.choose", "menu.dismiss", "dialogs.list", "dialogs.answer",
                             "hotkeys.list", "hotkeys.press", "monitors.set", "tray.read", "tray.click", "tray.choose"})
        control::register_handler(name, [](const json&) -> json { throw control::Error("the shell has ended"); });
}

}  // namespace shell::gtk
