// The setup hook and the window-close handler the shell calls.
#pragma once

#include "../platform/shell.h"
#include "hotkeys.h"

#include <optional>
#include <string>
#include <vector>

namespace windows {

// The stored show/hide combination that is the built-in one, as the page writes it.
inline constexpr const char* BUILT_IN_HOTKEY_TEXT = "Ctrl+Shift+Space";

// The notice shown when another program holds the built-in show/hide
// combination and the document names no other, with its title.
inline constexpr const char* HOTKEY_TAKEN_TITLE = "Ombrelune : raccourci indisponible";
inline constexpr const char* HOTKEY_TAKEN_NOTICE =
    "Le raccourci Ctrl+Maj+Espace est déjà utilisé par un autre programme : il ne peut pas afficher ni "
    "masquer Ombrelune. Choisis-en un autre dans Personnalisation, page « Clavier et fenêtre », "
    "« Afficher / masquer Ombrelune » (clic droit sur l'icône de Ombrelune dans la zone de notification, "
    "puis « Personnaliser… »).";

// The notice shown once desktop mode is on while the session refuses its
// hotkey, with its title.
inline constexpr const char* DESK_HOTKEY_REFUSED_TITLE = "Ombrelune : raccourci du mode bureau indisponible";
std::string desk_hotkey_refused_notice(const RefusedHotkey& refused);

// Once for each refusal, when desktop mode is on and the session refused its
// hotkey (none is held in its place): the notice, unless the refused one is
// the built-in and the document names its own.
void tell_refused_desktop_hotkey(shell::Shell& sh);

// Runs on the main thread once the loop has created "main": registers the
// show/hide hotkey `hotkey` (when another program holds it, MAIN_HOTKEY stays
// empty and a notice says where to choose another, unless the document names
// one, which the main page registers as it opens) and the desktop-mode one
// (its refusal is kept for the settings), creates the tray icon (its failure ends the
// process), then hides "main" when one of the process's arguments `args` is
// exactly "--hidden".
std::optional<std::string> setup_app(shell::Shell& sh, const std::string& hotkey,
                                     const std::vector<std::string>& args);

// The window-event handler: a close request on a board window is refused; in
// desktop mode the window stays, outside it the window hides (the tray and
// the show/hide hotkey bring "main" back).
void on_window_close(shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent);

}  // namespace windows
