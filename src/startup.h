// Process start-up: colour matching, the web views' browser arguments, the
// shell with its seven services and three handlers, the configuration built on
// a thread of its own, then the event loop.
#pragma once

#include "app_config.h"
#include "platform/shell.h"

#include <pthread.h>

#include <atomic>
#include <functional>

// Whether the web views draw in the sRGB colour profile. Written once by run()
// before any other thread exists; read by the wallpaper capture.
extern std::atomic<bool> COLOR_MATCH;

// The stack size of the thread that builds the configuration.
inline constexpr std::size_t CONTEXT_STACK_BYTES = 8 * 1024 * 1024;

// The show/hide hotkey handed to the setup hook, in the shell's notation.
inline constexpr const char* SHOW_HIDE_HOTKEY = "Control+Shift+Space";

// The pre-read of the colour-match setting in the board document: false only
// when "colorMatch" is followed, within its 20-character window, by "false".
bool read_color_match();

// Appends " --force-color-profile=srgb" to WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS
// unless that variable already asks for a colour profile.
void ensure_srgb_color_profile();

// The window event handler start-up gives the shell: the Windows layer's
// own-window registry learns of every window created, destroyed, focused or
// unfocused, then `next` gets the event.
shell::WindowEventHandler with_own_windows(shell::WindowEventHandler next);

struct RunOptions {
    // Creates the shell; called after the environment is prepared.
    std::function<shell::Shell&()> make_shell;
    // Builds the configuration on the context thread; an exception is a failure.
    std::function<shell::AppConfig()> build_context = build_app_context;
    // Thread creation, replaceable so a test can make it fail.
    int (*create_thread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = pthread_create;
};

// The exit status of a failed start (the loop's own code otherwise).
inline constexpr int EXIT_START_FAILURE = 1;
inline constexpr int EXIT_CONTEXT_FAILURE = 101;

// The whole start: returns the status the process must end with.
int run(const RunOptions& options);
