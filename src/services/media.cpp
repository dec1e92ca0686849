/*
 * Reads the system's current media session, or sends it an action, and answers in JSON. The public
 * commands put the work on the blocking pool and wait for it there. Each asynchronous step is
 * awaited with a time limit, and a failed step throws its text out to the command's answer. A
 * cover that cannot be read, or an unreadable previous or next flag, does not fail the answer. The
 * last cover found is kept between calls under a mutex.
 */
#include "media.h"

#include "../base/base64.h"
#include "../platform/win/media.h"
#include "../runtime.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace commands {

namespace {

// The event a completion handler signals. Shared with the handler, which may
// run after the waiter has given up.
struct Event {
    std::mutex m;
    std::condition_variable cv;
    bool set = false;

    void signal() {
        {
            std::lock_guard lock(m);
            set = true;
        }
        cv.notify_all();
    }
    bool wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, limit, [this] { return set; });
    }
};

// Awaits the operation: when it has not completed yet, a completion handler
// signals a fresh event, waited for at most MEDIA_WAIT.
template <class T>
win::Fallible<T> await(const win::AsyncPtr<T>& op) {
    // A missing operation is reported like one that never completes. The limit holds for one
    // operation, so a command that awaits several may take several times MEDIA_WAIT.
    if (!op) return win::Fallible<T>::failed(MEDIA_NOT_ANSWERING);
    if (op->status() == win::AsyncStatus::Started) {
        auto done = std::make_shared<Event>();
        op->on_completed([done] { done->signal(); });
        if (!done->wait(MEDIA_WAIT)) return win::Fallible<T>::failed(MEDIA_NOT_ANSWERING);
    }
    return op->results();
}

// The last key and the cover found for it. Held from the key comparison to
// the copy of the answer, the cover read included.
struct ThumbCache {
    std::optional<std::string> key;
    std::optional<std::string> thumb;
};
std::mutex THUMB_CACHE_MUTEX;
ThumbCache THUMB_CACHE;

// The failure of step 1 to 4 as the command's answer.
struct SessionFailure {
    std::string text;
};

template <class T>
T take(win::Fallible<T> r) {
    // SessionFailure is not a std::exception, so on_blocking_pool would not catch it: a function
    // that uses take must have a caller that does.
    if (r.error) throw SessionFailure{*r.error};
    return std::move(r.value);
}

std::shared_ptr<win::MediaSession> current_session() {
    // Done on each call, before the first media request, because the job may land on any thread of
    // the pool.
    win::media_init_apartment();
    auto manager = take(await(win::request_media_session_manager()));
    if (!manager) return nullptr;
    return take(manager->current_session());
}

double seconds(std::int64_t from, std::int64_t to) {
    // The times count 10'000'000 units to the second: from 20'000'000 to 50'000'000 gives 3.0. An
    // end before the start gives 0.0.
    return std::max(0.0, static_cast<double>(to - from) / 10'000'000.0);
}

// Leaves out ";", "," and spaces, which would change how a data address is read.
bool plain_token(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+' ||
               c == '-';
    });
}

// The cover as a data address; none on any failure.
std::optional<std::string> thumbnail_data_url(const win::MediaProperties& props) {
    if (!props.thumbnail) return std::nullopt;
    auto stream = await(props.thumbnail->open_read_async());
    if (stream.error || !stream.value) return std::nullopt;
    auto size = stream.value->size();
    // Tested before the cast to 32 bits below and before any bytes are loaded.
    if (size.error || size.value == 0 || size.value > MEDIA_COVER_MAX_BYTES) return std::nullopt;
    auto input = stream.value->input_stream_at(0);
    if (input.error || !input.value) return std::nullopt;
    auto reader = stream.value->create_data_reader(input.value);
    if (reader.error || !reader.value) return std::nullopt;
    const auto count = static_cast<std::uint32_t>(size.value);
    auto loaded = await(reader.value->load_async(count));
    if (loaded.error || loaded.value != count) return std::nullopt;
    auto bytes = reader.value->read_bytes(count);
    if (bytes.error || bytes.value.size() != count) return std::nullopt;
    auto type = stream.value->content_type();
    if (type.error) return std::nullopt;
    const std::string data(bytes.value.begin(), bytes.value.end());
    return "data:" + cover_content_type(type.value) + ";base64," + base64::encode(data);
}

json cached_thumbnail(const std::string& key, const win::MediaProperties& props) {
    std::lock_guard lock(THUMB_CACHE_MUTEX);
    // A found cover is reused while the key stays the same. A key without one is read again at the
    // next call, so a cover that appears later is still picked up.
    if (!(THUMB_CACHE.key == key && THUMB_CACHE.thumb)) {
        auto thumb = thumbnail_data_url(props);
        // A new key replaces the cache even when its cover is missing, so the previous track's
        // picture is not shown for it.
        if (THUMB_CACHE.key != key || thumb) THUMB_CACHE = {key, std::move(thumb)};
    }
    if (!THUMB_CACHE.thumb) return nullptr;
    return *THUMB_CACHE.thumb;
}

template <class Work>
CommandResult on_blocking_pool(Work work) {
    try {
        // get() holds the calling thread until the work is done and rethrows what the work threw.
        // Called from the blocking pool itself, it would occupy one of the threads the work needs.
        return runtime::spawn_blocking(std::move(work)).get();
    } catch (const std::exception& e) {
        return CommandResult::failure(e.what());
    }
}

}  // namespace

std::string cover_content_type(const std::string& given) {
    const auto slash = given.find('/');
    // "image/svg+xml" passes, while "image", "image/" and "image/png; q=1" become "image/jpeg".
    if (slash == std::string::npos || !plain_token(given.substr(0, slash)) || !plain_token(given.substr(slash + 1)))
        return "image/jpeg";
    return given;
}

CommandResult read_media_session() {
    try {
        const auto session = current_session();
        if (!session) return CommandResult::success(nullptr);
        const auto props = take(await(session->try_get_media_properties_async()));
        const auto app = take(session->source_app_user_model_id());
        const auto timeline = take(session->timeline_properties());
        const auto playback = take(session->playback_info());
        // A flag that cannot be read counts as not available.
        const bool can_prev = !playback.previous_enabled.error && playback.previous_enabled.value;
        const bool can_next = !playback.next_enabled.error && playback.next_enabled.value;
        const std::string key = props.title + "|" + props.artist + "|" + props.album_title + "|" + app;
        json info = json::object();
        info["title"] = props.title;
        info["artist"] = props.artist;
        info["album"] = props.album_title;
        info["app"] = app;
        info["playing"] = playback.status == win::MEDIA_STATUS_PLAYING;
        info["pos"] = seconds(timeline.start, timeline.position);
        info["dur"] = seconds(timeline.start, timeline.end);
        info["can_prev"] = can_prev;
        info["can_next"] = can_next;
        info["thumb"] = cached_thumbnail(key, props);
        return CommandResult::success(std::move(info));
    } catch (const SessionFailure& f) {
        return CommandResult::failure(f.text);
    }
}

CommandResult control_media_session(const std::string& action) {
    try {
        const auto session = current_session();
        if (!session) return CommandResult::success(nullptr);
        win::AsyncPtr<bool> op;
        if (action == "next") op = session->try_skip_next_async();
        else if (action == "prev") op = session->try_skip_previous_async();
        else if (action == "toggle") op = session->try_toggle_play_pause_async();
        else return CommandResult::success(nullptr);
        // The bool is dropped: a session that declines the action still gives success, and only an
        // error or a timeout fails.
        take(await(op));
        return CommandResult::success(nullptr);
    } catch (const SessionFailure& f) {
        return CommandResult::failure(f.text);
    }
}

CommandResult media_info() { return on_blocking_pool([] { return read_media_session(); }); }

CommandResult media_control(const std::string& action) {
    return on_blocking_pool([action] { return control_media_session(action); });
}

void media_reset_for_tests() {
    std::lock_guard lock(THUMB_CACHE_MUTEX);
    THUMB_CACHE = {};
}

bool media_cover_cache_free() {
    // Answers for this moment only, without waiting. The calling thread must not already hold the
    // mutex, a case std::mutex leaves undefined.
    if (!THUMB_CACHE_MUTEX.try_lock()) return false;
    THUMB_CACHE_MUTEX.unlock();
    return true;
}

}  // namespace commands
