/*
 * Reads and drives the desktop's media players through blocking D-Bus calls. mpris_session_manager
 * keeps one connection behind a mutex and hands it to an MprisManager, whose current_session picks
 * a bus name and builds an MprisSession on it. The session caches nothing: each getter fetches a
 * fresh property dictionary, so two getters in a row can describe different moments. Bus failures
 * travel up as text inside Fallible, and the async methods return operations that have already
 * ended. Cover bytes are left to a loader that is handed to the stream.
 */
#include "mpris.h"

#include "model/media_stream.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string_view>

namespace win::on_linux {

namespace {

constexpr std::string_view MPRIS_PREFIX = "org.mpris.MediaPlayer2.";
constexpr const char* MPRIS_PATH = "/org/mpris/MediaPlayer2";
constexpr const char* ROOT_IFACE = "org.mpris.MediaPlayer2";
constexpr const char* PLAYER_IFACE = "org.mpris.MediaPlayer2.Player";
constexpr std::uint64_t COVER_MAX_BYTES = 8'000'000;
constexpr std::size_t SNIFF_BYTES = 4096;

// A Variant owns exactly one reference, so only values that GLib returns with a reference of their
// own may be wrapped, as from g_variant_get_child_value or g_variant_lookup_value.
struct VariantUnref {
    void operator()(GVariant* v) const { if (v) g_variant_unref(v); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The connection is shared, so a manager or session keeps the one it was given even after
// mpris_session_manager has replaced it.
struct ConnectionUnref {
    void operator()(GDBusConnection* c) const { if (c) g_object_unref(c); }
};
using Connection = std::shared_ptr<GDBusConnection>;

// A bus call's answer, or the bus's failure text.
Fallible<Variant> call(GDBusConnection* bus, const std::string& name, const char* iface, const char* method,
                       GVariant* args, const char* reply_type) {
    GError* err = nullptr;
    // GDBus takes over the floating args, so callers pass g_variant_new results without releasing
    // them. It also checks the answer against reply_type and reports a mismatch as an error, which
    // is why callers can take child 0 without testing the shape.
    GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), name == "org.freedesktop.DBus" ? "/org/freedesktop/DBus" : MPRIS_PATH,
                                                  iface, method, args, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE,
                                                  MPRIS_CALL_TIMEOUT_MS, nullptr, &err);
    if (!reply) {
        // The message belongs to err and has to be copied before g_error_free.
        std::string text = err ? err->message : "le lecteur multimédia ne répond pas";
        if (err) g_error_free(err);
        return Fallible<Variant>::failed(std::move(text));
    }
    return Fallible<Variant>::ok(Variant(reply));
}

// All properties of an interface as a dictionary (a{sv}).
Fallible<Variant> properties(GDBusConnection* bus, const std::string& name, const char* iface) {
    auto r = call(bus, name, "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", iface), "(a{sv})");
    if (r.error) return r;
    // The answer is a tuple holding one dictionary. The child has its own reference and stays
    // valid after the tuple is released on return.
    return Fallible<Variant>::ok(Variant(g_variant_get_child_value(r.value.get(), 0)));
}

// A null dict gives a null result, so a player without Metadata flows through the readers below as
// empty texts and zero times. No type is demanded here; each reader checks it before unpacking.
Variant lookup(GVariant* dict, const char* key) {
    return Variant(dict ? g_variant_lookup_value(dict, key, nullptr) : nullptr);
}

// A missing key, a value of another type and an empty string all come back as "".
std::string text(GVariant* dict, const char* key) {
    auto v = lookup(dict, key);
    if (!v || !g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING)) return "";
    return g_variant_get_string(v.get(), nullptr);
}

// A text or a list of texts, the list joined with ", ".
std::string text_or_list(GVariant* dict, const char* key) {
    auto v = lookup(dict, key);
    if (!v) return "";
    if (g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING)) return g_variant_get_string(v.get(), nullptr);
    if (!g_variant_is_of_type(v.get(), G_VARIANT_TYPE_STRING_ARRAY)) return "";
    std::string out;
    gsize n = 0;
    // g_variant_get_strv allocates only the array; the strings still belong to v. Hence g_free on
    // items alone, and v must outlive the loop. The list {"A", "B"} becomes "A, B".
    const gchar** items = g_variant_get_strv(v.get(), &n);
    for (gsize i = 0; i < n; ++i) out += (i ? ", " : "") + std::string(items[i]);
    g_free(items);
    return out;
}

// Players give times as 64-bit integers, some as other integer types.
std::int64_t integer(GVariant* dict, const char* key) {
    // Each GVariant getter accepts only its exact type, so the type is tested first. Doubles lose
    // their fraction, and a missing or non-numeric value gives 0.
    auto v = lookup(dict, key);
    if (!v) return 0;
    const GVariantType* t = g_variant_get_type(v.get());
    if (g_variant_type_equal(t, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(v.get());
    if (g_variant_type_equal(t, G_VARIANT_TYPE_UINT64)) return static_cast<std::int64_t>(g_variant_get_uint64(v.get()));
    if (g_variant_type_equal(t, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(v.get());
    if (g_variant_type_equal(t, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(v.get());
    if (g_variant_type_equal(t, G_VARIANT_TYPE_DOUBLE)) return static_cast<std::int64_t>(g_variant_get_double(v.get()));
    return 0;
}

// A missing or mistyped property is a failure rather than false, so the caller can tell "not told"
// from "not possible".
Fallible<bool> flag(GVariant* dict, const char* key) {
    auto v = lookup(dict, key);
    if (!v || !g_variant_is_of_type(v.get(), G_VARIANT_TYPE_BOOLEAN)) return Fallible<bool>::failed("propriété " + std::string(key) + " absente");
    return Fallible<bool>::ok(g_variant_get_boolean(v.get()));
}

int status_of(const std::string& status) {
    if (status == "Playing") return MEDIA_STATUS_PLAYING;
    if (status == "Paused") return MEDIA_STATUS_PAUSED;
    // Any other text lands here too, including the empty one from a missing PlaybackStatus.
    return MEDIA_STATUS_STOPPED;
}

// A cover from an art address: a local regular file whose first bytes sniff as an image.
class FileCoverReference final : public MediaStreamReference {
public:
    explicit FileCoverReference(std::string path) : path_(std::move(path)) {}
    AsyncPtr<std::shared_ptr<MediaStream>> open_read_async() override {
        using R = Fallible<std::shared_ptr<MediaStream>>;
        struct stat st {};
        // The type is tested before opening because opening a named pipe could block until a
        // writer appears.
        if (::stat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ended(R::failed("pochette introuvable"));
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::ifstream in(path_, std::ios::binary);
        if (!in) return ended(R::failed("pochette illisible"));
        // A 1,000-byte file gets a 1,000-byte buffer and a large one 4,096 bytes; the resize below
        // then cuts it to what was really read.
        std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, SNIFF_BYTES)), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        gboolean uncertain = FALSE;
        // With no file name passed, the guess rests on the content alone and the extension plays
        // no part.
        gchar* guessed = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(head.data()), head.size(), &uncertain);
        gchar* mime = guessed ? g_content_type_get_mime_type(guessed) : nullptr;
        const std::string type = mime ? mime : "";
        g_free(mime);
        g_free(guessed);
        if (type.rfind("image/", 0) != 0) return ended(R::failed("la pochette n'est pas une image"));
        const std::string path = path_;
        // The loader captures copies of the path and size instead of this, so it does not depend
        // on the reference object still existing when it runs.
        auto loader = [path, size]() -> Fallible<std::vector<std::uint8_t>> {
            // The limit applies when the bytes are loaded, not on opening: a 9,000,000-byte image
            // opens and reports its size, then its load fails here before any buffer is allocated.
            if (size > COVER_MAX_BYTES) return Fallible<std::vector<std::uint8_t>>::failed("pochette trop volumineuse");
            std::ifstream file(path, std::ios::binary);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
            file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // A file that has shrunk since it was opened yields the bytes that were left; anything
            // beyond the size first seen is not read.
            bytes.resize(static_cast<std::size_t>(file.gcount()));
            return Fallible<std::vector<std::uint8_t>>::ok(std::move(bytes));
        };
        // The last argument runs a load on the spot and wraps its result as an operation that has
        // already ended.
        auto stream = std::make_shared<LoadedStream>(size, type, loader, [](std::function<Fallible<std::uint32_t>()> load) {
            return ended(load());
        });
        return ended(R::ok(stream));
    }

private:
    std::string path_;
};

std::shared_ptr<MediaStreamReference> cover_of(const std::string& art_url) {
    if (art_url.rfind("file://", 0) != 0) return nullptr;
    gchar* path = g_filename_from_uri(art_url.c_str(), nullptr, nullptr);
    if (!path) return nullptr;
    auto ref = std::make_shared<FileCoverReference>(path);
    g_free(path);
    return ref;
}

class MprisSession final : public MediaSession {
public:
    MprisSession(Connection bus, std::string name) : bus_(std::move(bus)), name_(std::move(name)) {}

    AsyncPtr<MediaProperties> try_get_media_properties_async() override {
        auto player = properties(bus_.get(), name_, PLAYER_IFACE);
        if (player.error) return ended(Fallible<MediaProperties>::failed(*player.error));
        // The track's fields sit in a dictionary nested inside the player's properties. If it is
        // absent the call still succeeds, with empty texts and no thumbnail.
        auto meta = lookup(player.value.get(), "Metadata");
        MediaProperties p;
        p.title = text(meta.get(), "xesam:title");
        p.artist = text_or_list(meta.get(), "xesam:artist");
        p.album_title = text(meta.get(), "xesam:album");
        p.thumbnail = cover_of(text(meta.get(), "mpris:artUrl"));
        return ended(Fallible<MediaProperties>::ok(std::move(p)));
    }
    Fallible<std::string> source_app_user_model_id() override {
        auto root = properties(bus_.get(), name_, ROOT_IFACE);
        if (root.error) return Fallible<std::string>::failed(*root.error);
        for (const char* key : {"DesktopEntry", "Identity"}) {
            auto v = text(root.value.get(), key);
            if (!v.empty()) return Fallible<std::string>::ok(v);
        }
        // Relies on name_ starting with MPRIS_PREFIX, which current_session ensures:
        // "org.mpris.MediaPlayer2.vlc" gives "vlc".
        return Fallible<std::string>::ok(name_.substr(MPRIS_PREFIX.size()));
    }
    Fallible<MediaTimeline> timeline_properties() override {
        auto player = properties(bus_.get(), name_, PLAYER_IFACE);
        if (player.error) return Fallible<MediaTimeline>::failed(*player.error);
        auto meta = lookup(player.value.get(), "Metadata");
        // The length comes from Metadata but the position from the player's own properties. A
        // length of 3,000,000 µs becomes 30,000,000 ticks; a value the player leaves out becomes
        // 0.
        return Fallible<MediaTimeline>::ok(
            {0, integer(meta.get(), "mpris:length") * 10, integer(player.value.get(), "Position") * 10});
    }
    Fallible<MediaPlaybackInfo> playback_info() override {
        auto player = properties(bus_.get(), name_, PLAYER_IFACE);
        if (player.error) return Fallible<MediaPlaybackInfo>::failed(*player.error);
        GVariant* d = player.value.get();
        // A missing control flag fails only its own field; the status and the other flag remain
        // usable.
        return Fallible<MediaPlaybackInfo>::ok(
            {status_of(text(d, "PlaybackStatus")), flag(d, "CanGoPrevious"), flag(d, "CanGoNext")});
    }
    AsyncPtr<bool> try_skip_next_async() override { return method("Next"); }
    AsyncPtr<bool> try_skip_previous_async() override { return method("Previous"); }
    AsyncPtr<bool> try_toggle_play_pause_async() override { return method("PlayPause"); }

private:
    // The three commands take no arguments and answer with an empty tuple. True means the player
    // answered the call without an error, not that the track or state changed.
    AsyncPtr<bool> method(const char* name) {
        auto r = call(bus_.get(), name_, PLAYER_IFACE, name, nullptr, "()");
        if (r.error) return ended(Fallible<bool>::failed(*r.error));
        return ended(Fallible<bool>::ok(true));
    }
    Connection bus_;
    std::string name_;
};

class MprisManager final : public MediaSessionManager {
public:
    explicit MprisManager(Connection bus) : bus_(std::move(bus)) {}

    Fallible<std::shared_ptr<MediaSession>> current_session() override {
        using R = Fallible<std::shared_ptr<MediaSession>>;
        // Having no bus counts as having no session, not as a failure.
        if (!bus_) return R::ok(nullptr);
        auto names = call(bus_.get(), "org.freedesktop.DBus", "org.freedesktop.DBus", "ListNames", nullptr, "(as)");
        if (names.error) return R::failed(*names.error);
        std::vector<std::string> players;
        Variant list(g_variant_get_child_value(names.value.get(), 0));
        gsize n = 0;
        const gchar** items = g_variant_get_strv(list.get(), &n);
        for (gsize i = 0; i < n; ++i)
            if (std::string_view(items[i]).starts_with(MPRIS_PREFIX)) players.emplace_back(items[i]);
        g_free(items);
        if (players.empty()) return R::ok(nullptr);
        // ListNames promises no useful order; sorting makes the choice repeatable from one call to
        // the next.
        std::sort(players.begin(), players.end());
        // The first Playing, else the first Paused, else the first.
        std::string chosen, paused;
        for (const auto& name : players) {
            auto status = call(bus_.get(), name, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", PLAYER_IFACE, "PlaybackStatus"), "(v)");
            // A player that does not answer is passed over but stays in players. If the first is
            // silent and the second is Paused, the second wins; if none answers, the first is
            // still returned. Each silent player can cost a full call timeout.
            if (status.error) continue;
            // The "(v)" answer is wrapped twice: child 0 is the variant box, and
            // g_variant_get_variant opens it to reach the string.
            Variant boxed(g_variant_get_child_value(status.value.get(), 0));
            Variant value(g_variant_get_variant(boxed.get()));
            const std::string s = g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)
                                      ? g_variant_get_string(value.get(), nullptr)
                                      : "";
            if (s == "Playing") {
                chosen = name;
                break;
            }
            // Only the first Paused name is kept, and the loop goes on because a later player may
            // be Playing.
            if (s == "Paused" && paused.empty()) paused = name;
        }
        if (chosen.empty()) chosen = paused.empty() ? players.front() : paused;
        return R::ok(std::make_shared<MprisSession>(bus_, chosen));
    }

private:
    Connection bus_;
};

// The session bus named by the environment, else the user's bus socket; never
// a bus started on demand.
std::string session_bus_address() {
    // A variable that is set but empty is treated like an unset one.
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        const std::string socket = std::string(run) + "/bus";
        struct stat st {};
        // The path must be an existing socket, otherwise the empty result tells the caller not to
        // try connecting.
        if (::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
    }
    return "";
}

}  // namespace

std::shared_ptr<MediaSessionManager> mpris_session_manager() {
    // A connection of its own rather than GLib's shared one, which would end
    // the process when the bus goes away; opened again once closed.
    static std::mutex BUS_MUTEX;
    static Connection BUS;
    std::lock_guard lock(BUS_MUTEX);
    // The lock is held through the connection attempt, so simultaneous callers wait and share one
    // connection. Managers and sessions made earlier keep the closed connection; a caller has to
    // ask for a new manager to get the reopened one.
    if (!BUS || g_dbus_connection_is_closed(BUS.get())) {
        BUS.reset();
        const std::string address = session_bus_address();
        if (!address.empty()) {
            GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
                address.c_str(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            // On failure BUS stays null, the manager returned below reports no session, and the
            // next call tries again.
            if (bus) {
                g_dbus_connection_set_exit_on_close(bus, FALSE);
                BUS = Connection(bus, ConnectionUnref());
            }
        }
    }
    return std::make_shared<MprisManager>(BUS);
}

}  // namespace win::on_linux
