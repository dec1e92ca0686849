/*
 * Plays the part of the system's media sessions from a fixture section, or hands over to the
 * desktop's own source when no section is loaded. media_load parses the section into MODEL; the
 * manager, session and cover objects then read it under MEDIA_MUTEX when they are used.
 * Asynchronous calls pass through model_operation, which completes them at once, later or not at
 * all, as the section says for that operation. A cover is reached in steps: its reference opens a
 * stream, the stream gives a reader, and the reader loads bytes before they can be read. RECORD
 * counts cover openings and lists the commands applied.
 */
#include "media.h"

#include "../../../../base/base64.h"
#include "media_stream.h"

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

namespace win {

namespace on_linux {

// Reads a LoadedStream in two steps: load_async fills a buffer and read_bytes takes from its
// front. It must be owned by a shared_ptr, since load_async calls shared_from_this.
class LoadedReader final : public MediaDataReader, public std::enable_shared_from_this<LoadedReader> {
public:
    explicit LoadedReader(std::shared_ptr<LoadedStream> stream) : stream_(std::move(stream)) {}

    AsyncPtr<std::uint32_t> load_async(std::uint32_t count) override {
        auto self = shared_from_this();
        auto stream = stream_;
        // The stream's wrapper decides when the load completes. The lambda holds both the reader
        // and the stream, so they stay alive if the caller lets go first.
        return stream_->wrap_([self, stream, count]() -> Fallible<std::uint32_t> {
            auto bytes = stream->load_();
            if (bytes.error) return Fallible<std::uint32_t>::failed(*bytes.error);
            // count is an upper limit: asking for 1000 bytes of a 400-byte stream succeeds with
            // 400.
            if (bytes.value.size() > count) bytes.value.resize(count);
            std::lock_guard lock(self->m_);
            // Replaces the buffer instead of adding to it, so bytes loaded earlier and not yet
            // read are dropped.
            self->loaded_ = std::move(bytes.value);
            return Fallible<std::uint32_t>::ok(static_cast<std::uint32_t>(self->loaded_.size()));
        });
    }
    Fallible<std::vector<std::uint8_t>> read_bytes(std::uint32_t count) override {
        std::lock_guard lock(m_);
        // All or nothing: with 10 bytes loaded, reading 4 leaves 6, and then asking for 7 fails
        // and still leaves 6.
        if (count > loaded_.size()) return Fallible<std::vector<std::uint8_t>>::failed("lecture au-delà des octets chargés");
        std::vector<std::uint8_t> out(loaded_.begin(), loaded_.begin() + count);
        loaded_.erase(loaded_.begin(), loaded_.begin() + count);
        return Fallible<std::vector<std::uint8_t>>::ok(std::move(out));
    }

private:
    std::shared_ptr<LoadedStream> stream_;
    std::mutex m_;
    std::vector<std::uint8_t> loaded_;
};

Fallible<std::shared_ptr<MediaDataReader>> LoadedStream::create_data_reader(std::shared_ptr<MediaInputStream>) {
    return Fallible<std::shared_ptr<MediaDataReader>>::ok(std::make_shared<LoadedReader>(shared_from_this()));
}

namespace {

// When an operation ends: inside the call itself, on another thread after a short wait, or not at
// all.
enum class Completion { Now, Later, Never };

struct ModelCover {
    std::vector<std::uint8_t> bytes;
    std::string content_type;
    // The size the stream announces; the fixture may make it differ from the number of bytes held.
    std::uint64_t size = 0;
};

struct ModelTrack {
    std::string title, artist, album;
    std::optional<ModelCover> cover;
};

struct ModelSession {
    std::string app;
    int status = MEDIA_STATUS_PLAYING;
    std::vector<ModelTrack> tracks;
    // May lie past the end of tracks; the session then has empty properties.
    std::size_t track = 0;
    MediaTimeline timeline;
    // Kept as raw JSON so that a fixture can give a value that is not a boolean, which makes
    // reading that flag fail.
    json can_prev = true, can_next = true;
    std::map<std::string, std::string> fail;
};

struct Model {
    std::vector<ModelSession> sessions;
    // Failures outside the sessions, by operation name, with the error text as value; each session
    // has its own map as well.
    std::map<std::string, std::string> fail;
    std::map<std::string, Completion> complete;
};

std::mutex MEDIA_MUTEX;
std::optional<Model> MODEL;   // none: the desktop's players
DesktopMediaSource DESKTOP_MEDIA;   // the desktop's players
MediaRecord RECORD;

// Releases MEDIA_MUTEX before returning, which matters because the operation run next may lock it
// again. An operation that the model does not list completes now.
Completion completion_of(const std::string& op) {
    std::lock_guard lock(MEDIA_MUTEX);
    if (!MODEL) return Completion::Now;
    auto it = MODEL->complete.find(op);
    return it == MODEL->complete.end() ? Completion::Now : it->second;
}

std::optional<std::string> failure_of(const std::map<std::string, std::string>& fail, const std::string& what) {
    auto it = fail.find(what);
    if (it == fail.end()) return std::nullopt;
    return it->second;
}

// The operation, completing as the model says for op; compute runs when it completes.
template <class T>
AsyncPtr<T> model_operation(const std::string& op, std::function<Fallible<T>()> compute) {
    // The timing is settled when the operation starts, but compute looks at the model only when it
    // runs, so a Later operation sees changes made in between.
    switch (completion_of(op)) {
        case Completion::Now:
            return ended(compute());
        case Completion::Never:
            // compute is dropped without running, so a command that never completes changes
            // nothing and is not recorded.
            return std::make_shared<PendingOperation<T>>();
        case Completion::Later: {
            auto pending = std::make_shared<PendingOperation<T>>();
            // The thread is detached and can outlive the caller, so compute must own what it uses;
            // the lambdas passed in capture by value. The captured pointer keeps the pending
            // operation alive until it completes.
            std::thread([pending, compute = std::move(compute)] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                pending->complete(compute());
            }).detach();
            return pending;
        }
    }
    // Each enumerator has returned above; this covers a value outside the enumeration.
    return ended(compute());
}

// Holds its own copy of the cover, so the bytes stay readable after another section is loaded. The
// timing of the opening still comes from the model current at that moment.
class ModelCoverReference final : public MediaStreamReference {
public:
    explicit ModelCoverReference(ModelCover cover) : cover_(std::move(cover)) {}
    AsyncPtr<std::shared_ptr<MediaStream>> open_read_async() override {
        {
            std::lock_guard lock(MEDIA_MUTEX);
            // Counted when the opening is requested, even if the operation never completes. The
            // block ends the lock before model_operation takes it again.
            ++RECORD.cover_reads;
        }
        auto cover = cover_;
        return model_operation<std::shared_ptr<MediaStream>>("cover_open", [cover] {
            auto bytes = cover.bytes;
            // Opening and loading are timed apart: "cover_open" governs this stream's arrival and
            // "cover_load", through the last argument, governs each load made from it.
            auto stream = std::make_shared<LoadedStream>(
                cover.size, cover.content_type,
                [bytes] { return Fallible<std::vector<std::uint8_t>>::ok(bytes); },
                [](std::function<Fallible<std::uint32_t>()> load) {
                    return model_operation<std::uint32_t>("cover_load", std::move(load));
                });
            return Fallible<std::shared_ptr<MediaStream>>::ok(stream);
        });
    }

private:
    ModelCover cover_;
};

// A session of the model, by its place; every read takes the model's state at that moment.
class ModelMediaSession final : public MediaSession {
public:
    explicit ModelMediaSession(std::size_t index) : index_(index) {}

    AsyncPtr<MediaProperties> try_get_media_properties_async() override {
        // Captures the index and not this, since the operation may complete after the session
        // object is gone.
        const std::size_t index = index_;
        return model_operation<MediaProperties>("properties", [index]() -> Fallible<MediaProperties> {
            return read<MediaProperties>(index, "properties", [](const ModelSession& s) {
                MediaProperties p;
                // A track index out of range is a success with empty texts and no thumbnail, not a
                // failure.
                if (s.track < s.tracks.size()) {
                    const auto& t = s.tracks[s.track];
                    p = {t.title, t.artist, t.album, nullptr};
                    if (t.cover) p.thumbnail = std::make_shared<ModelCoverReference>(*t.cover);
                }
                return p;
            });
        });
    }
    Fallible<std::string> source_app_user_model_id() override {
        return read<std::string>(index_, "app", [](const ModelSession& s) { return s.app; });
    }
    Fallible<MediaTimeline> timeline_properties() override {
        return read<MediaTimeline>(index_, "timeline", [](const ModelSession& s) { return s.timeline; });
    }
    Fallible<MediaPlaybackInfo> playback_info() override {
        return read<MediaPlaybackInfo>(index_, "playback", [](const ModelSession& s) {
            // Each flag carries its own failure, so an unreadable can_next leaves the status and
            // can_prev usable.
            return MediaPlaybackInfo{s.status, control_flag(s.can_prev), control_flag(s.can_next)};
        });
    }
    AsyncPtr<bool> try_skip_next_async() override { return control("next"); }
    AsyncPtr<bool> try_skip_previous_async() override { return control("prev"); }
    AsyncPtr<bool> try_toggle_play_pause_async() override { return control("toggle"); }

private:
    // Shared path of the session's reads: fails if the model is gone or has no session at this
    // index, then if the session's fail map names what. get runs with MEDIA_MUTEX held, so it must
    // not lock it.
    template <class T>
    static Fallible<T> read(std::size_t index, const char* what, const std::function<T(const ModelSession&)>& get) {
        std::lock_guard lock(MEDIA_MUTEX);
        if (!MODEL || index >= MODEL->sessions.size()) return Fallible<T>::failed("la session multimédia est fermée");
        const auto& s = MODEL->sessions[index];
        if (auto err = failure_of(s.fail, what)) return Fallible<T>::failed(*err);
        return Fallible<T>::ok(get(s));
    }
    static Fallible<bool> control_flag(const json& flag) {
        if (flag.is_boolean()) return Fallible<bool>::ok(flag.get<bool>());
        return Fallible<bool>::failed("les commandes du lecteur sont illisibles");
    }
    // The change is made when the operation completes, not when it is asked for. A closed session
    // or a "control" failure returns before the command is recorded or applied.
    AsyncPtr<bool> control(const std::string& action) {
        const std::size_t index = index_;
        return model_operation<bool>("control", [index, action]() -> Fallible<bool> {
            std::lock_guard lock(MEDIA_MUTEX);
            if (!MODEL || index >= MODEL->sessions.size()) return Fallible<bool>::failed("la session multimédia est fermée");
            auto& s = MODEL->sessions[index];
            if (auto err = failure_of(s.fail, "control")) return Fallible<bool>::failed(*err);
            RECORD.controls.push_back(action);
            // At either end the track stays put, but the command is still recorded and answers
            // true: with three tracks, "next" on index 2 leaves 2. The can_prev and can_next flags
            // are not consulted here.
            if (action == "next" && s.track + 1 < s.tracks.size()) ++s.track;
            if (action == "prev" && s.track > 0) --s.track;
            if (action == "toggle")
                s.status = s.status == MEDIA_STATUS_PLAYING ? MEDIA_STATUS_PAUSED : MEDIA_STATUS_PLAYING;
            return Fallible<bool>::ok(true);
        });
    }
    std::size_t index_;
};

class ModelManager final : public MediaSessionManager {
public:
    Fallible<std::shared_ptr<MediaSession>> current_session() override {
        std::lock_guard lock(MEDIA_MUTEX);
        // No session is a success holding null, not a failure. Without a model the answer is the
        // same, which serves a run with no desktop source attached.
        if (!MODEL || MODEL->sessions.empty()) return Fallible<std::shared_ptr<MediaSession>>::ok(nullptr);
        return Fallible<std::shared_ptr<MediaSession>>::ok(std::make_shared<ModelMediaSession>(0));
    }
};

// ---- the fixture's section

std::string text_of(const json& obj, const char* key) {
    // A missing key reads as empty text, but a key that is present must hold a string; even null
    // throws.
    if (!obj.contains(key)) return "";
    if (!obj[key].is_string()) throw std::runtime_error(std::string("media: ") + key + " must be a text");
    return obj[key].get<std::string>();
}

// Also used for the status, track and size numbers, not only for times. A missing key gives 0, so
// callers with another default test for the key first.
std::int64_t ticks_of(const json& obj, const char* key) {
    if (!obj.contains(key)) return 0;
    if (!obj[key].is_number_integer()) throw std::runtime_error(std::string("media: ") + key + " must be an integer");
    return obj[key].get<std::int64_t>();
}

// Maps the name of a read or operation to the error text it will fail with. Used for the whole
// section and for each session.
std::map<std::string, std::string> fail_of(const json& obj) {
    std::map<std::string, std::string> out;
    if (!obj.contains("fail")) return out;
    if (!obj["fail"].is_object()) throw std::runtime_error("media: fail must be an object");
    for (const auto& [k, v] : obj["fail"].items()) {
        if (!v.is_string()) throw std::runtime_error("media: a failure must be a text");
        out[k] = v.get<std::string>();
    }
    return out;
}

Completion completion_named(const json& v) {
    // Comparing the JSON value directly means a number or an object matches none of the words and
    // ends in the throw.
    if (v == "now") return Completion::Now;
    if (v == "later") return Completion::Later;
    if (v == "never") return Completion::Never;
    throw std::runtime_error("media: complete is now, later or never");
}

std::optional<ModelCover> cover_of(const json& track) {
    if (!track.contains("cover") || track["cover"].is_null()) return std::nullopt;
    const json& c = track["cover"];
    if (!c.is_object()) throw std::runtime_error("media: cover must be an object");
    ModelCover cover;
    const auto bytes = base64::decode(text_of(c, "data"));
    if (!bytes) throw std::runtime_error("media: cover data must be Base64");
    cover.bytes.assign(bytes->begin(), bytes->end());
    cover.content_type = text_of(c, "content_type");
    // An explicit size wins over the real one: 10 bytes of data with "size": 5000 give a stream
    // that announces 5000 and delivers 10.
    cover.size = c.contains("size") ? static_cast<std::uint64_t>(ticks_of(c, "size")) : cover.bytes.size();
    return cover;
}

ModelSession session_of(const json& s) {
    if (!s.is_object()) throw std::runtime_error("media: a session must be an object");
    ModelSession out;
    out.app = text_of(s, "app");
    if (s.contains("status")) out.status = static_cast<int>(ticks_of(s, "status"));
    if (s.contains("tracks")) {
        if (!s["tracks"].is_array()) throw std::runtime_error("media: tracks must be a list");
        for (const auto& t : s["tracks"])
            out.tracks.push_back({text_of(t, "title"), text_of(t, "artist"), text_of(t, "album"), cover_of(t)});
    }
    if (s.contains("track")) out.track = static_cast<std::size_t>(ticks_of(s, "track"));
    // A missing or null timeline keeps the default one.
    if (s.contains("timeline") && !s["timeline"].is_null())
        out.timeline = {ticks_of(s["timeline"], "start"), ticks_of(s["timeline"], "end"), ticks_of(s["timeline"], "position")};
    if (s.contains("can_prev")) out.can_prev = s["can_prev"];
    if (s.contains("can_next")) out.can_next = s["can_next"];
    out.fail = fail_of(s);
    return out;
}

Model model_of(const json& section) {
    if (!section.is_object()) throw std::runtime_error("media: the section must be an object");
    Model m;
    if (section.contains("sessions")) {
        if (!section["sessions"].is_array()) throw std::runtime_error("media: sessions must be a list");
        for (const auto& s : section["sessions"]) m.sessions.push_back(session_of(s));
    }
    m.fail = fail_of(section);
    if (section.contains("complete")) {
        const json& c = section["complete"];
        // An object sets the timing by operation, and those it leaves out complete now:
        // {"cover_load": "later"} delays only the loading of bytes. A single word applies to the
        // five operations listed below.
        if (c.is_object()) {
            for (const auto& [k, v] : c.items()) m.complete[k] = completion_named(v);
        } else {
            const Completion all = completion_named(c);
            for (const char* op : {"manager", "properties", "control", "cover_open", "cover_load"}) m.complete[op] = all;
        }
    }
    return m;
}

}  // namespace

// Takes effect at the next request for a manager, and only while no model is loaded; managers
// already handed out are unaffected.
void attach_desktop_media(DesktopMediaSource source) {
    std::lock_guard lock(MEDIA_MUTEX);
    DESKTOP_MEDIA = std::move(source);
}

void media_load(const json& section) {
    std::optional<Model> model;
    // Parsed before the lock is taken and before MODEL is touched, so a malformed section throws
    // and leaves the previous model and record intact. A null section removes the model.
    if (!section.is_null()) model = model_of(section);
    std::lock_guard lock(MEDIA_MUTEX);
    MODEL = std::move(model);
    RECORD = {};
}

MediaRecord media_record() {
    std::lock_guard lock(MEDIA_MUTEX);
    return RECORD;
}

}  // namespace on_linux

void media_init_apartment() {}

// Chooses who answers: the loaded model, else the attached desktop source, else a ModelManager
// that reports no session. With a model, the "manager" failure is read at the request, not at
// completion.
AsyncPtr<std::shared_ptr<MediaSessionManager>> request_media_session_manager() {
    std::optional<std::string> failure;
    bool modelled = false;
    on_linux::DesktopMediaSource desktop;
    {
        std::lock_guard lock(on_linux::MEDIA_MUTEX);
        modelled = on_linux::MODEL.has_value();
        if (modelled) failure = on_linux::failure_of(on_linux::MODEL->fail, "manager");
        // Copied so that the source is called after the lock is released; model_operation below
        // also needs MEDIA_MUTEX free.
        desktop = on_linux::DESKTOP_MEDIA;
    }
    if (!modelled) {
        if (!desktop) return ended(Fallible<std::shared_ptr<MediaSessionManager>>::ok(std::make_shared<on_linux::ModelManager>()));
        return ended(Fallible<std::shared_ptr<MediaSessionManager>>::ok(desktop()));
    }
    return on_linux::model_operation<std::shared_ptr<MediaSessionManager>>(
        "manager", [failure]() -> Fallible<std::shared_ptr<MediaSessionManager>> {
            if (failure) return Fallible<std::shared_ptr<MediaSessionManager>>::failed(*failure);
            return Fallible<std::shared_ptr<MediaSessionManager>>::ok(std::make_shared<on_linux::ModelManager>());
        });
}

}  // namespace win
