// The system's media session: the global media transport controls (the
// session manager, the current session, its media properties, timeline,
// playback info and skip/toggle operations) and the stream that carries a
// cover picture (its size, content type, an input stream and a data reader).
//
// The asynchronous operations are given as the system gives them: an
// operation may have completed when it is returned, complete later on any
// thread, or never complete. Waiting is the caller's business (the command
// bodies bound every wait). linux/ implements the layer with the desktop's
// media players (MPRIS on the session bus) or a fixture's model; real/ with
// the system's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

// A value, or the failure text of the call that should have given it.
template <class T>
struct Fallible {
    T value{};
    std::optional<std::string> error;

    static Fallible ok(T v) { return Fallible{std::move(v), std::nullopt}; }
    static Fallible failed(std::string text) { return Fallible{T{}, std::move(text)}; }
};

enum class AsyncStatus { Started, Completed, Error };

template <class T>
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual AsyncStatus status() = 0;
    // The handler is called once when the operation ends, on whatever thread
    // ends it; at once, on the calling thread, when it has ended already.
    virtual void on_completed(std::function<void()> handler) = 0;
    // The operation's result or failure. Only once it has ended.
    virtual Fallible<T> results() = 0;
};
template <class T>
using AsyncPtr = std::shared_ptr<AsyncOperation<T>>;

// Windows time spans: 100-nanosecond ticks.
struct MediaTimeline {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t position = 0;
};

// The playback status values of the system (Playing is 4).
constexpr int MEDIA_STATUS_CLOSED = 0;
constexpr int MEDIA_STATUS_STOPPED = 3;
constexpr int MEDIA_STATUS_PLAYING = 4;
constexpr int MEDIA_STATUS_PAUSED = 5;

struct MediaPlaybackInfo {
    int status = MEDIA_STATUS_CLOSED;
    Fallible<bool> previous_enabled;
    Fallible<bool> next_enabled;
};

class MediaInputStream {
public:
    virtual ~MediaInputStream() = default;
};

class MediaDataReader {
public:
    virtual ~MediaDataReader() = default;
    // Loads count bytes from the stream; answers how many were loaded.
    virtual AsyncPtr<std::uint32_t> load_async(std::uint32_t count) = 0;
    // The next count loaded bytes.
    virtual Fallible<std::vector<std::uint8_t>> read_bytes(std::uint32_t count) = 0;
};

class MediaStream {
public:
    virtual ~MediaStream() = default;
    virtual Fallible<std::uint64_t> size() = 0;
    virtual Fallible<std::string> content_type() = 0;
    virtual Fallible<std::shared_ptr<MediaInputStream>> input_stream_at(std::uint64_t position) = 0;
    // A data reader over an input stream of this stream.
    virtual Fallible<std::shared_ptr<MediaDataReader>> create_data_reader(std::shared_ptr<MediaInputStream> input) = 0;
};

class MediaStreamReference {
public:
    virtual ~MediaStreamReference() = default;
    virtual AsyncPtr<std::shared_ptr<MediaStream>> open_read_async() = 0;
};

struct MediaProperties {
    std::string title;
    std::string artist;
    std::string album_title;
    std::shared_ptr<MediaStreamReference> thumbnail;   // none when the player offers no cover
};

class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual AsyncPtr<MediaProperties> try_get_media_properties_async() = 0;
    virtual Fallible<std::string> source_app_user_model_id() = 0;
    virtual Fallible<MediaTimeline> timeline_properties() = 0;
    virtual Fallible<MediaPlaybackInfo> playback_info() = 0;
    virtual AsyncPtr<bool> try_skip_next_async() = 0;
    virtual AsyncPtr<bool> try_skip_previous_async() = 0;
    virtual AsyncPtr<bool> try_toggle_play_pause_async() = 0;
};

class MediaSessionManager {
public:
    virtual ~MediaSessionManager() = default;
    // The current session; none when no player has one.
    virtual Fallible<std::shared_ptr<MediaSession>> current_session() = 0;
};

// Initialises the calling thread's runtime apartment as multithreaded.
void media_init_apartment();
// The session manager (through the class's statics).
AsyncPtr<std::shared_ptr<MediaSessionManager>> request_media_session_manager();

// An operation that has ended already with its result (or failure).
template <class T>
class EndedOperation final : public AsyncOperation<T> {
public:
    explicit EndedOperation(Fallible<T> result) : result_(std::move(result)) {}
    AsyncStatus status() override { return result_.error ? AsyncStatus::Error : AsyncStatus::Completed; }
    void on_completed(std::function<void()> handler) override { handler(); }
    Fallible<T> results() override { return result_; }

private:
    Fallible<T> result_;
};

template <class T>
AsyncPtr<T> ended(Fallible<T> result) {
    return std::make_shared<EndedOperation<T>>(std::move(result));
}

}  // namespace win
