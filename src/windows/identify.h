// Identify windows: for a moment, on every monitor, a card with its number
// (the number of its name "Écran " + n).
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"

#include <chrono>

namespace windows {

// Shows one card per monitor, destroyed after `lifetime` by a thread of its
// own. A call made while earlier cards are up replaces them. From a task.
void identify_screens(shell::Shell& sh, std::chrono::milliseconds lifetime);

}  // namespace windows

namespace commands {

// The cards for 2.8 s.
CommandResult identify_screens();

}  // namespace commands
