/*
 * Keeps a list of recently copied texts, fed by one detached thread and read by the page's
 * commands. The thread starts with the first request for the history and then repeats pause, read
 * and store. It shares the list with the commands under a mutex. Text written by a command is not
 * stored directly: it comes back through a later read.
 */
#include "clipboard.h"

#include "../platform/win/clipboard.h"
#include "../platform/win/text.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace commands {

namespace {

// UTF-8 takes at most 4 bytes for a code point, so 2000 of them need up to 8000 bytes.
static_assert(win::DESKTOP_CLIPBOARD_READ_BYTES >= 4 * CLIPBOARD_MAX_CODE_POINTS,
              "a desktop clipboard read holds every code point an entry keeps");

std::mutex CLIPBOARD_HISTORY_MUTEX;
std::deque<ClipboardEntry> CLIPBOARD_HISTORY;
std::atomic<bool> CLIPBOARD_POLLER_STARTED{false};

std::mutex STARTER_MUTEX;
ClipboardThreadStarter STARTER;

bool start_detached(std::function<void()> loop) {
    try {
        std::thread(std::move(loop)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void clipboard_poller() {
    std::string last_accepted;
    for (;;) {
        std::this_thread::sleep_for(CLIPBOARD_POLL);
        clipboard_watch_step(last_accepted);
    }
}

bool is_blank(const std::string& text) { return win::split_white_space(text).empty(); }

}  // namespace

// Returns the bytes before the start of code point 2001, so no character is split; a text of
// exactly 2000 comes back whole.
std::string clipboard_cut(const std::string& text) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A byte that does not continue a sequence starts a code point.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && points++ == CLIPBOARD_MAX_CODE_POINTS)
            return text.substr(0, i);
    }
    return text;
}

void clipboard_watch_step(std::string& last_accepted) {
    const auto read = win::read_clipboard_text();
    if (!read) return;
    std::string text = clipboard_cut(*read);
    if (is_blank(text) || text == last_accepted) return;
    // Must be set before text is moved into the history below. Clearing the history leaves it, so
    // the same text does not return until another has been accepted in between.
    last_accepted = text;
    const bool cut = text.size() < read->size();
    std::lock_guard lock(CLIPBOARD_HISTORY_MUTEX);
    // Copying an older text again moves it to the front, so each text occurs once and the limit of
    // 30 drops the oldest.
    std::erase_if(CLIPBOARD_HISTORY, [&](const ClipboardEntry& e) { return e.text == text; });
    CLIPBOARD_HISTORY.push_front({std::move(text), cut});
    if (CLIPBOARD_HISTORY.size() > CLIPBOARD_MAX_ENTRIES) CLIPBOARD_HISTORY.resize(CLIPBOARD_MAX_ENTRIES);
}

CommandResult clipboard_history() {
    if (!CLIPBOARD_POLLER_STARTED.exchange(true)) {
        ClipboardThreadStarter starter;
        {
            std::lock_guard lock(STARTER_MUTEX);
            // Copied out so that the starter runs with STARTER_MUTEX free.
            starter = STARTER;
        }
        const bool started = starter ? starter(clipboard_poller) : start_detached(clipboard_poller);
        if (!started) CLIPBOARD_POLLER_STARTED.store(false);
    }
    std::lock_guard lock(CLIPBOARD_HISTORY_MUTEX);
    json list = json::array();
    for (const auto& e : CLIPBOARD_HISTORY) list.push_back(e);
    return CommandResult::success(std::move(list));
}

CommandResult clipboard_set(const std::string& text) {
    if (auto err = win::write_clipboard_text(text)) return CommandResult::failure(*err);
    return CommandResult::success();
}

CommandResult clipboard_clear() {
    std::lock_guard lock(CLIPBOARD_HISTORY_MUTEX);
    CLIPBOARD_HISTORY.clear();
    return CommandResult::success();
}

void set_clipboard_thread_starter(ClipboardThreadStarter starter) {
    std::lock_guard lock(STARTER_MUTEX);
    STARTER = std::move(starter);
}

void clipboard_reset_for_tests() {
    CLIPBOARD_POLLER_STARTED.store(false);
    std::lock_guard lock(CLIPBOARD_HISTORY_MUTEX);
    CLIPBOARD_HISTORY.clear();
}

}  // namespace commands
