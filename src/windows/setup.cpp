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
std::optional<std::string> stored_other_hotkey() {
    const auto path = commands::data_file_path();
    if (!path) return std::nullopt;
    const auto file = files::read_regular_file(*path, std::nullopt);
    if (!file.ok) return std::nullopt;
    const auto doc = json_text::parse_bounded(file.data);
    if (!doc || !doc->is_object()) return std::nullopt;
    const auto it = doc->find("hotkey");
    if (it == doc->end() || !it->is_string()) return std::nullopt;
    const std::string combo = it->get<std::string>();
    if (combo.empty() || combo == BUILT_IN_HOTKEY_TEXT) return std::nullopt;
    return combo;
}

}  // namespace

std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey,
                                     const std::vector<std::string>& args) {
    auto main_key = shell::parse_accelerator(hotkey);
    if (auto* err = std::get_if<std::string>(&main_key)) return *err;
    if (sh.register_hotkey(hotkey)) {
        // Another program holds it: the program starts all the same (the tray
        // and a second start bring the board back), and the user learns where
        // to choose another, unless the document already holds one.
        MAIN_HOTKEY.set(std::nullopt);
        if (!stored_other_hotkey()) sh.message("", HOTKEY_TAKEN_TITLE, HOTKEY_TAKEN_NOTICE);
    } else {
        MAIN_HOTKEY.set(std::get<shell::Accelerator>(main_key), "Ctrl+Maj+Espace");
    }
    if (!sh.register_hotkey(DESKTOP_MODE_HOTKEY))
        DESKTOP_HOTKEY.set(std::get<shell::Accelerator>(shell::parse_accelerator(DESKTOP_MODE_HOTKEY)));
    else DESKTOP_HOTKEY.set(std::nullopt);
    if (auto err = create_tray_icon(sh)) return err;
    if (std::find(args.begin(), args.end(), "--hidden") != args.end() && sh.has_window("main")) {
        HIDDEN_START.store(true);
        sh.hide_window("main");
    }
    return std::nullopt;
}

void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
    if (ev != shell::WindowEvent::CloseRequested) return;
    if (!is_board_window_label(label)) return;
    // The program ends only through the tray's "Quitter".
    prevent = true;
    if (!DESKTOP_MODE.load()) sh.hide_window(label);
}

}  // namespace windows
