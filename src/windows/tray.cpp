/*
 * Builds the tray menu as plain data, hands it to the shell with two callbacks, and turns a chosen
 * item's id back into an action. The ids link the two halves: build_tray_menu writes them and
 * on_tray_menu compares them, so a new or renamed item must change in both. The icon starts
 * without layouts; set_tray_layouts later replaces the whole menu and needs the icon to exist.
 * Some choices are emitted as events, others act directly on the shell. The window-event wrapper
 * at the end uses the tray's state to decide whether a hidden board still has a visible way back.
 */
#include "tray.h"

#include "../runtime.h"
#include "desktop.h"
#include "hotkeys.h"
#include "settings_window.h"

namespace windows {

namespace {

// Keeps layout ids apart from the fixed ones: a layout whose own id is "quit" becomes
// "layout:quit" and cannot end the program.
const std::string LAYOUT_PREFIX = "layout:";

shell::TrayItem plain(const char* id, const char* text) {
    shell::TrayItem t;
    t.id = id;
    t.text = text;
    return t;
}

// The settings window opens on the task runtime so that the menu handler
// returns at once; its failure is dropped.
void open_settings_from_tray() {
    runtime::spawn([] { (void)commands::open_settings(std::nullopt); });
}

}  // namespace

std::vector<shell::TrayItem> build_tray_menu(const std::vector<records::TrayLayoutItem>& items,
                                             const std::string& active) {
    std::vector<shell::TrayItem> menu;
    for (const auto& item : items) {
        shell::TrayItem t;
        t.kind = shell::TrayItemKind::Check;
        t.id = LAYOUT_PREFIX + item.id;
        t.text = item.name;
        t.checked = item.id == active;
        menu.push_back(std::move(t));
    }
    if (!menu.empty()) {
        shell::TrayItem sep;
        sep.kind = shell::TrayItemKind::Separator;
        menu.push_back(sep);
    }
    menu.push_back(plain("desktop", "Mode bureau : activer / quitter"));
    menu.push_back(plain("newpanel", "+  Nouveau compartiment ou zone…"));
    menu.push_back(plain("togglebar", "Bandeau du haut (afficher / masquer)"));
    menu.push_back(plain("settings", "Personnaliser…"));
    menu.push_back(plain("show", "Afficher Ombrelune"));
    menu.push_back(plain("quit", "Quitter"));
    return menu;
}

std::optional<std::string> create_tray_icon(shell::Shell& sh) {
    shell::TrayConfig cfg;
    cfg.id = TRAY_ID;
    cfg.menu = build_tray_menu({}, "");
    cfg.tooltip = TRAY_TOOLTIP;
    cfg.menu_on_left_click = false;
    cfg.on_event = on_tray_click;
    cfg.on_menu = on_tray_menu;
    return sh.create_tray(cfg);
}

void on_tray_click(shell::Shell& sh, const shell::TrayEvent& ev) {
    if (ev.kind == shell::TrayEventKind::Click && ev.button == shell::TrayButton::Left && ev.up)
        show_main_window(sh);
}

void on_tray_menu(shell::Shell& sh, const std::string& id) {
    // The size test makes a bare "layout:" select nothing. For "layout:abc" the prefix is 7
    // characters, so the event carries "abc", the id as set_tray_layouts received it.
    if (id.size() > LAYOUT_PREFIX.size() && id.compare(0, LAYOUT_PREFIX.size(), LAYOUT_PREFIX) == 0) {
        sh.emit("layout-selected", json(id.substr(LAYOUT_PREFIX.size())));
        show_main_window(sh);
    } else if (id == "desktop") {
        sh.emit("toggle-desktop", nullptr);
    } else if (id == "newpanel") {
        show_main_window(sh);
        sh.emit("new-panel", nullptr);
    } else if (id == "togglebar") {
        sh.emit("toggle-bar", nullptr);
    } else if (id == "settings") {
        open_settings_from_tray();
    } else if (id == "show") {
        show_main_window(sh);
    } else if (id == "quit") {
        sh.exit(0);
    }
}

void set_tray_hotkey_tooltip(shell::Shell& sh, const std::string& combo) {
    if (sh.has_tray(TRAY_ID)) (void)sh.set_tray_tooltip(TRAY_ID, "Ombrelune (" + combo + ")");
}

std::atomic<bool> WAY_BACK_TOLD{false};

std::string way_back_text(const std::optional<std::string>& hotkey) {
    const std::string lost = "Ombrelune est masqué, et aucune zone de notification n'affiche son icône. ";
    if (hotkey) return lost + "Appuie sur " + *hotkey + " pour le faire revenir (ou relance Ombrelune).";
    return lost + "Relance Ombrelune pour le faire revenir, puis choisis un raccourci dans Personnalisation, "
                  "page « Clavier et fenêtre ».";
}

shell::WindowEventHandler with_way_back_notice(shell::WindowEventHandler next) {
    return [next = std::move(next)](shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
        // Runs first and for each event, so the inner handler's work and its choice in `prevent`
        // stand whatever the tests below decide.
        next(sh, label, ev, prevent);
        if (ev != shell::WindowEvent::Changed || label != "main" || WAY_BACK_TOLD.load()) return;
        if (DESKTOP_MODE.load() || HIDDEN_START.load() || !sh.has_window("main") || sh.is_visible("main")) return;
        if (sh.tray_shown(TRAY_ID)) return;
        // Claims the single notice atomically: of two calls that both passed the load above, one
        // reads false and goes on, the other reads true and leaves. It comes after the other tests
        // so that a change with the board visible, or with the icon shown, does not use the notice
        // up.
        if (WAY_BACK_TOLD.exchange(true)) return;
        sh.message("", WAY_BACK_TITLE, way_back_text(MAIN_HOTKEY.shown_text()));
    };
}

}  // namespace windows

namespace commands {

CommandResult set_tray_layouts(const std::vector<records::TrayLayoutItem>& items, const std::string& active) {
    shell::Shell& sh = shell::app_shell();
    // The layouts are not kept for later: after this failure the caller has to send them again
    // once the icon exists.
    if (!sh.has_tray(windows::TRAY_ID)) return CommandResult::failure("icône de notification absente");
    if (auto err = sh.set_tray_menu(windows::TRAY_ID, windows::build_tray_menu(items, active)))
        return CommandResult::failure(*err);
    return CommandResult::success();
}

}  // namespace commands
