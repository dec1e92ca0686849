// Desktop mode: the main window as the board under every other window, the
// board windows raised and lowered together, and the fitting of a window's
// outer frame to a rectangle in physical pixels.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../records.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace windows {

// On while desktop mode is on; written only by set_desktop_mode, through
// store_desktop_mode.
extern std::atomic<bool> DESKTOP_MODE;
// On while the board windows are raised in front of the other programs' windows.
extern std::atomic<bool> DESKTOP_FRONT;
// On after a "--hidden" start until the user first brings the board forward:
// nothing the page asks for shows a board window meanwhile.
extern std::atomic<bool> HIDDEN_START;

// Sets DESKTOP_MODE to `on`, wakes the threads waiting for it to turn on,
// and returns what it was. [any thread]
bool store_desktop_mode(bool on);
// Returns once DESKTOP_MODE is on: at once while it is, else when
// store_desktop_mode turns it on. [any thread but the main one]
void wait_for_desktop_mode();

// "main", or "nusk-" followed by anything.
bool is_board_window_label(const std::string& label);
// The board windows the shell holds, in its registry's order.
std::vector<std::string> board_windows(shell::Shell& sh);

// A rectangle in physical pixels.
struct FitRect {
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
};

// Places and sizes `label` so that its outer frame covers `rect`, correcting
// for the frame at most three times. Main thread.
void fit_window_exact(shell::Shell& sh, const std::string& label, const FitRect& rect);

// Stores `front` and raises (front) or lowers every board window; with
// `focus`, the first board window takes the focus. Raising ends the hidden start. The settings window, when
// shown, stays above the raised boards (the user asked for it last) and is
// let go with them.
void set_desk_front(shell::Shell& sh, bool front, bool focus);

// The settings window over the board windows in front, or let go to the
// ordinary layer once they went back. Main thread.
void keep_settings_over_boards(shell::Shell& sh, bool boards_front);

// In desktop mode, fits "main" again to the monitor of the last switch to
// desktop mode (the primary one when that monitor is gone). Main thread.
void refit_desktop_main(shell::Shell& sh);

// The tray's and the hotkey's "show": the board forward in desktop mode, else
// "main" shown, unminimized and focused. Ends the hidden start.
void show_main_window(shell::Shell& sh);

// The notice a transparent page without a compositing manager brings, with its title.
inline constexpr const char* NO_COMPOSITOR_TITLE = "Ombrelune : pas de compositeur";
inline constexpr const char* NO_COMPOSITOR_NOTICE =
    "Ton bureau tourne sans compositeur : une page transparente n'y laisse pas voir le fond d'écran. "
    "Ombrelune l'affiche donc opaque, et elle redevient transparente d'elle-même dès qu'un compositeur démarre. "
    "Pour la transparence, installe un compositeur (par exemple le paquet « picom » ou « xcompmgr ») et lance-le "
    "avec ta session, ou active celui de ton gestionnaire de fenêtres (sous Xfce : « Ajustements du gestionnaire "
    "de fenêtres », onglet « Compositeur »).";

}  // namespace windows

namespace commands {

CommandResult set_desktop_mode(bool on, const std::optional<std::string>& screen,
                               const std::optional<records::WinGeo>& win, std::optional<bool> veil);
CommandResult desktop_front(bool front);
CommandResult hide_nusk();
CommandResult window_geometry();
// Whether a compositing manager runs: {composited}. A page that would be
// transparent (`transparent`) while none runs is drawn opaque; the first
// such ask while none runs brings a notice saying what to install.
CommandResult compositor_state(bool transparent);
// A dialog opened (`open`) or closed in the board window `label`: while one
// is open there, that window is kept above every other program's window,
// and a board sent back to the bottom meanwhile goes back once the last
// dialog closes.
CommandResult board_dialog(const std::string& label, bool open);

}  // namespace commands
