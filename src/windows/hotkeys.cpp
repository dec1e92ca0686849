#include "hotkeys.h"

namespace windows {

// No shortcut is registered yet (the show/hide and desktop-mode hotkeys come
// with the tray and desktop mode), so there is nothing to act on.
void on_hotkey(shell::Shell&, const std::string&, bool) {}

}  // namespace windows
