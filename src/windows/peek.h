// The desktop peek watcher: in desktop mode, when the desktop's own window
// takes the foreground (the system's show-desktop gesture, a click on the
// bare desktop), the board windows come in front of everything; as soon as
// another program's window takes the foreground again, they go back to the
// bottom. A thread of its own, for the life of the process.
#pragma once

#include "../platform/shell.h"
#include "../platform/win/window_list.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace windows {

// On while the watcher has raised the board windows because the desktop came
// to the foreground. Read and written only by the watcher.
extern std::atomic<bool> PEEK_RAISED;

// One board window's outer rectangle (physical pixels) and this process's
// id, handed to peek_enum_proc; `found` is its answer.
struct PeekProbe {
    std::int32_t x = 0, y = 0;
    std::uint32_t w = 0, h = 0;
    std::uint32_t pid = 0;
    bool found = false;
};

// One top-level window of the enumeration: stops it (setting probe->found)
// at the first visible, unminimized, titled, uncloaked window of another
// program, neither a tool window nor the taskbar or desktop, whose centre
// lies inside the probe's rectangle.
win::BOOL peek_enum_proc(win::HWND window, win::LPARAM probe);

// Runs a piece of window work on the shell's main loop and waits for it.
using MainRunner = std::function<void(const std::function<void()>&)>;

// One look at the foreground window, raising or lowering the boards as it
// says; window reads and operations go through `on_main`.
void peek_tick(shell::Shell& sh, const MainRunner& on_main);

// Asks the watcher for a new look: the foreground window or desktop mode
// changed. [any thread]
void wake_peek_watcher();

// Whether the desktop itself is the foreground window in desktop mode: the
// peek watcher then holds the boards in front until another program's
// window comes forward.
bool desktop_is_foreground();
// Sleeps until a wake after the count `seen`, and answers the new count.
std::uint64_t wait_for_peek_wake(std::uint64_t seen);

// Starts the watcher's thread, for the life of the process: while desktop
// mode is on, a tick at each change of the foreground window (the Windows
// layer's foreground watch) or of the mode, and none in between; outside the
// mode the thread sleeps until it turns on again.
void start_desktop_peek_watcher(shell::Shell& sh);

}  // namespace windows
