// Process start-up: colour matching, the web views' browser arguments, the
// shell with its seven services and three handlers, the configuration built on
// a thread of its own, the updater handed to the shell, then the event loop.
#pragma once

#include "app_config.h"
#include "color_match.h"
#include "platform/shell.h"
#include "platform/updater.h"

#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The stack size of the thread that builds the configuration.
inline constexpr std::size_t CONTEXT_STACK_BYTES = 8 * 1024 * 1024;

// The show/hide hotkey handed to the setup hook, in the shell's notation.
inline constexpr const char* SHOW_HIDE_HOTKEY = "Control+Shift+Space";

// The pre-read of the colour-match setting in the board document (the data
// file the store reads, in the roaming application-data folder): false only
// when "colorMatch" is followed, within its 20-character window, by "false".
bool read_color_match();

// Appends " --force-color-profile=srgb" to WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS
// unless that variable already asks for a colour profile.
void ensure_srgb_color_profile();

// The window event handler start-up gives the shell: the Windows layer's
// own-window registry learns of every window created, destroyed, focused or
// unfocused and keeps each one's record (states, flags, rectangles) in step
// with every report, then `next` gets the event.
shell::WindowEventHandler with_own_windows(shell::WindowEventHandler next);

// The same for the pages: a window that moved or was resized tells its own
// page ("shell-window-geometry"), then `next` gets the event.
shell::WindowEventHandler with_geometry_events(shell::WindowEventHandler next);

// The regions the Windows layer gives the program's windows become the
// shell's input shapes of those windows.
void hand_regions_to(shell::Shell& sh);
// The layer's dark-title-bar attribute becomes the shell's theme variant of the window.
void hand_dark_titles_to(shell::Shell& sh);

// The control channel's close request:
//   windows.close {label} -> null: the window is asked to close as by its close
//                 button or Alt+F4 (the close handler answers from the loop)
void register_close_request(shell::Shell& sh);

struct RunOptions {
    // The process's arguments after the program name ("--hidden" ...).
    std::vector<std::string> args;
    // Creates the shell; called after the environment is prepared.
    std::function<shell::Shell&()> make_shell;
    // Builds the configuration on the context thread; an exception is a failure.
    std::function<shell::AppConfig()> build_context = build_app_context;
    // Builds the updater from the configuration (none: the pages' updater
    // operations are not available); its work runs on the blocking pool.
    std::function<std::shared_ptr<updater::Updater>(const shell::AppConfig&)> make_updater;
    // One running copy per data folder (the executable's start; tests of
    // start-up leave it off, running several starts in one process): a later
    // copy asks the running one to show its board and ends with 0.
    bool single_instance = false;
    // Thread creation, replaceable so a test can make it fail.
    int (*create_thread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = pthread_create;
};

// The exit status of a failed start (the loop's own code otherwise).
inline constexpr int EXIT_START_FAILURE = 1;
inline constexpr int EXIT_CONTEXT_FAILURE = 101;

// The whole start: returns the status the process must end with.
int run(const RunOptions& options);
