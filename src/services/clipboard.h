// The clipboard history: a watcher thread reads the clipboard's Unicode text
// every 700 ms and keeps the recent texts in memory (never on disk, never in
// a log); three immediate commands serve the page.
#pragma once

#include "../base/command_result.h"
#include "../base/json.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace commands {

constexpr std::size_t CLIPBOARD_MAX_ENTRIES = 30;
constexpr std::size_t CLIPBOARD_MAX_CODE_POINTS = 2000;
constexpr std::chrono::milliseconds CLIPBOARD_POLL{700};

// One entry of the history: the text as kept, and whether it was cut to
// CLIPBOARD_MAX_CODE_POINTS (the copy held more), which the page says.
struct ClipboardEntry {
    std::string text;
    bool cut = false;
};
JSON_RECORD_TO_JSON(ClipboardEntry, text, cut)

// The history, newest first, as {text, cut} records; starts the watcher on the first call (one
// watcher per process, however many calls come at once). When the thread
// cannot be started the list is answered all the same and the next call
// tries again.
CommandResult clipboard_history();
// Puts the text on the clipboard; the history follows at the watcher's next read.
CommandResult clipboard_set(const std::string& text);
// Empties the history; the clipboard and the watcher's last text stay.
CommandResult clipboard_clear();

// One round of the watcher after its pause: reads the clipboard and, for a
// text that is not blank and differs from last_accepted (both compared cut to
// CLIPBOARD_MAX_CODE_POINTS), moves it to the front of the history.
void clipboard_watch_step(std::string& last_accepted);

// The first CLIPBOARD_MAX_CODE_POINTS code points of UTF-8 text.
std::string clipboard_cut(const std::string& text);

// How the watcher thread is started: runs the loop on a new thread and answers
// whether the thread started. Tests put a recorder in place; an empty function
// restores the default.
using ClipboardThreadStarter = std::function<bool(std::function<void()>)>;
void set_clipboard_thread_starter(ClipboardThreadStarter starter);
// Back to the start state of the process: no watcher, an empty history.
void clipboard_reset_for_tests();

}  // namespace commands
