// The handler of global-shortcut presses and releases.
#pragma once

#include "../platform/shell.h"

#include <string>

namespace windows {

void on_hotkey(shell::Shell& sh, const std::string& accelerator, bool pressed);

}  // namespace windows
