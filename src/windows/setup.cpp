#include "setup.h"

#include "desktop.h"
#include "hotkeys.h"
#include "tray.h"

#include <algorithm>
#include <variant>

namespace windows {

std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey,
                                     const std::vector<std::string>& args) {
    auto main_key = shell::parse_accelerator(hotkey);
    if (auto* err = std::get_if<std::string>(&main_key)) return *err;
    if (auto err = sh.register_hotkey(hotkey)) return err;
    MAIN_HOTKEY.set(std::get<shell::Accelerator>(main_key));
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
