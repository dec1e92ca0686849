#include "setup.h"
#include "../platform/shell/accelerators.h"

#include "desktop.h"
#include "hotkeys.h"
#include "tray.h"

#include "../base/json_text.h"
#include "../files.h"
#include "../store.h"

#include <algorithm>
#include <variant>

namespace windows {

namespace {

// The show/hide combination the board document names, when it names one
// other than the built-in: the main page registers that one as it opens.
// The text the board document stores under `key`, when it is a string.
std::optional<std::string> stored_text(const char* key) {
    const auto path = commands::data_file_path();
    if (!path) return std::nullopt;
    const auto file = files::read_regular_file(*path, std::nullopt);
    if (!file.ok) return std::nullopt;
    const auto doc = json_text::parse_bounded(file.data);
    if (!doc || !doc->is_object()) return std::nullopt;
    const auto it = doc->find(key);
    if (it == doc->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::string> stored_other_hotkey() {
    auto combo = stored_text("hotkey");
    if (!combo || combo->empty() || *combo == BUILT_IN_HOTKEY_TEXT) return std::nullopt;
    return combo;
}


}  // namespace

std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey,
                                     const std::vector<std::string>& args) {
    auto main_key = shell::parse_accelerator(hotkey);
    if (auto* err = std::get_if<std::string>(&main_key)) return *err;
    if (auto err = sh.register_hotkey(hotkey)) {
        // Another program holds it: the program starts all the same (the tray
        // and a second start bring the board back), and the user learns where
        // to choose another, unless the document already holds one.
        MAIN_HOTKEY.refuse("Ctrl+Maj+Espace", *err);
        if (!stored_other_hotkey()) sh.message("", HOTKEY_TAKEN_TITLE, HOTKEY_TAKEN_NOTICE);
    } else {
        MAIN_HOTKEY.set(std::get<shell::Accelerator>(main_key), "Ctrl+Maj+Espace");
    }
    // Refused (the window manager's own "show desktop" on some desktops): the
    // settings say so, and a notice does once desktop mode is on.
    if (auto err = sh.register_hotkey(DESKTOP_MODE_HOTKEY)) DESKTOP_HOTKEY.refuse(DESKTOP_MODE_HOTKEY_TEXT, *err);
    else DESKTOP_HOTKEY.set(std::get<shell::Accelerator>(shell::parse_accelerator(DESKTOP_MODE_HOTKEY)), DESKTOP_MODE_HOTKEY_TEXT);
    if (auto err = create_tray_icon(sh)) return err;
    if (std::find(args.begin(), args.end(), "--hidden") != args.end() && sh.has_window("main")) {
        HIDDEN_START.store(true);
        sh.hide_window("main");
    }
    return std::nullopt;
}

void tell_refused_desktop_hotkey(shell::Shell& sh) {
    // The built-in one refused while the document names its own: the main
    // page registers that one as it opens, and its refusal is shown there.
    const bool own = stored_text("deskHotkey").has_value();
    std::optional<RefusedHotkey> refused;
    {
        std::lock_guard<std::mutex> g(DESKTOP_HOTKEY.lock);
        auto& r = DESKTOP_HOTKEY.refused;
        if (DESKTOP_HOTKEY.value || !r || r->told || (own && r->combo == DESKTOP_MODE_HOTKEY_TEXT)) return;
        r->told = true;
        refused = r;
    }
    sh.message("", DESK_HOTKEY_REFUSED_TITLE, desk_hotkey_refused_notice(*refused));
}

std::string desk_hotkey_refused_notice(const RefusedHotkey& refused) {
    return "Ta session refuse le raccourci " + refused.combo + " du mode bureau : " + refused.reason +
           ". Il ne fait donc ni entrer ni sortir du mode bureau. Choisis-en un autre dans Personnalisation, page "
           "« Clavier et fenêtre », « Entrer / sortir du mode bureau » (clic droit sur l'icône de Ombrelune dans la "
           "zone de notification, puis « Personnaliser… »).";
}

void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
    if (ev != shell::WindowEvent::CloseRequested) return;
    if (!is_board_window_label(label)) return;
    // The program ends only through the tray's "Quitter".
    prevent = true;
    if (!DESKTOP_MODE.load()) sh.hide_window(label);
}

}  // namespace windows
