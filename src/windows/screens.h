// Screens and the per-screen board windows ("nusk-" + a number): the screen
// key of a monitor, the monitor of a key, the frame of a screen window, and
// the query-parameter encoding every window-creating command uses.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace windows {

// "pos:" + the monitor's physical x + "," + its y.
std::string screen_key(const shell::Monitor& m);

// The monitor whose key is `key`; else (no key, no match, no list) the
// primary one; none only when there is no primary monitor either.
std::optional<shell::Monitor> monitor_by_key(shell::Shell& sh, const std::optional<std::string>& key);

// A transparent screen's window covers the whole monitor without shadow;
// another one covers the work area.
void apply_screen_frame(shell::Shell& sh, const std::string& label, const shell::Monitor& m, bool veil);

// The number the next screen window will take (the process-wide counter).
std::uint32_t next_screen_window_number();

// The monitors changed (plugged in, unplugged, moved): the pages are told
// ("screens-changed"), and in desktop mode "main" is fitted again and the
// screen windows of the last request follow at once: refitted, or destroyed
// when their monitor is gone, or made when it came back. Main thread.
void on_monitors_changed(shell::Shell& sh);
// How many of the screen synchronisations a monitor change started are still running.
int pending_screen_resyncs();

// Letters, digits, "-", "." and "_" pass; every other byte becomes %XX.
std::string url_encode(const std::string& text);

}  // namespace windows

namespace windows {

// The most keys sync_screens takes in each list; a page names one per monitor.
inline constexpr std::size_t SCREEN_LIST_MAX = 256;

}  // namespace windows

namespace commands {

CommandResult list_screens();
// A task: window work goes to the main loop and is waited for, once for the
// monitors and once per window made or removed, however long the lists are.
// A list over SCREEN_LIST_MAX keys is refused before anything changes.
CommandResult sync_screens(const std::vector<std::string>& screens, const std::vector<std::string>& veil_screens);

}  // namespace commands
