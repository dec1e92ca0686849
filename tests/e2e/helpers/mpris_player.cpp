// A small media player for the tests: owns org.mpris.MediaPlayer2.<name> on
// the session bus and serves the MPRIS root and player interfaces over a
// list of tracks. It plays nothing; Next, Previous and PlayPause move along
// the list and flip the status. Prints "ready" once the name is owned.
//
//   mpris_test_player NAME IDENTITY TRACK...
//   TRACK = title|artist;artist|album|length in µs|art address ("" for none)
#include <gio/gio.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves a track list held in memory as a media player on the session bus. main fills TRACKS and
// IDENTITY from its arguments before it asks for the bus name, so the callbacks find at least one
// track when the main loop starts to run them. on_bus exports the object, call_method moves
// CURRENT and flips PLAYING, and get_property builds each answer from those same globals at the
// moment of the read. Everything runs on the thread of the main loop, so the globals need no lock.
struct Track {
    std::string title, album, art;
    std::vector<std::string> artists;
    gint64 length = 0;
};

std::vector<Track> TRACKS;
// Index into TRACKS. It must stay below TRACKS.size(), because metadata() uses it without a check;
// main refuses to start without a track and call_method tests both ends before it moves.
std::size_t CURRENT = 0;
bool PLAYING = true;
std::string IDENTITY;

// GDBus checks calls and property reads against this XML before it runs a callback, so a new
// property needs both an entry here and a branch in get_property.
const char* INTROSPECTION = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <property name="Identity" type="s" access="read"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
    <method name="Raise"/>
    <method name="Quit"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="PlayPause"/>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// Empty fields are kept: "a||b" gives "a", "" and "b". An empty string gives no piece at all, so a
// track without artists has an empty list, not one nameless artist.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string piece;
    while (std::getline(in, piece, sep)) out.push_back(piece);
    // std::getline reports nothing after a final separator, so "a|" would end as "a" alone; the
    // missing empty field is added here.
    if (!s.empty() && s.back() == sep) out.emplace_back();
    return out;
}

GVariant* metadata() {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    const Track& t = TRACKS[CURRENT];
    // The path ends in the track's index, so two tracks with the same title still have different
    // ids.
    const std::string id = "/org/ombrelune/essai/" + std::to_string(CURRENT);
    g_variant_builder_add(&b, "{sv}", "mpris:trackid", g_variant_new_object_path(id.c_str()));
    g_variant_builder_add(&b, "{sv}", "xesam:title", g_variant_new_string(t.title.c_str()));
    g_variant_builder_add(&b, "{sv}", "xesam:album", g_variant_new_string(t.album.c_str()));
    GVariantBuilder artists;
    g_variant_builder_init(&artists, G_VARIANT_TYPE("as"));
    for (const auto& a : t.artists) g_variant_builder_add(&artists, "s", a.c_str());
    // The builder was given the type "as", so a track without artists still yields a well-typed
    // empty array.
    g_variant_builder_add(&b, "{sv}", "xesam:artist", g_variant_builder_end(&artists));
    g_variant_builder_add(&b, "{sv}", "mpris:length", g_variant_new_int64(t.length));
    if (!t.art.empty()) g_variant_builder_add(&b, "{sv}", "mpris:artUrl", g_variant_new_string(t.art.c_str()));
    return g_variant_builder_end(&b);
}

GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar* iface, const gchar* name, GError** error,
                       gpointer) {
    const std::string p = name;
    if (std::string(iface) == "org.mpris.MediaPlayer2") {
        if (p == "Identity") return g_variant_new_string(IDENTITY.c_str());
        // A null array with length 0 makes an empty "as".
        if (p == "SupportedUriSchemes" || p == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
        // CanQuit, CanRaise and HasTrackList end here.
        return g_variant_new_boolean(FALSE);
    }
    if (p == "PlaybackStatus") return g_variant_new_string(PLAYING ? "Playing" : "Paused");
    if (p == "Metadata") return metadata();
    // A fixed position of one second, in microseconds; it does not depend on the track or on
    // PLAYING.
    if (p == "Position") return g_variant_new_int64(1'000'000);
    // Same test as for Next in call_method: with three tracks it is true at 0 and 1 and false at
    // 2.
    if (p == "CanGoNext") return g_variant_new_boolean(CURRENT + 1 < TRACKS.size());
    if (p == "CanGoPrevious") return g_variant_new_boolean(CURRENT > 0);
    if (p == "CanPlay" || p == "CanPause" || p == "CanControl") return g_variant_new_boolean(TRUE);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
}

void call_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                 GDBusMethodInvocation* invocation, gpointer) {
    const std::string m = method;
    // The list does not wrap: Next on the last track and Previous on the first change nothing and
    // still get a normal reply.
    if (m == "Next" && CURRENT + 1 < TRACKS.size()) ++CURRENT;
    if (m == "Previous" && CURRENT > 0) --CURRENT;
    if (m == "PlayPause") PLAYING = !PLAYING;
    // No method in the XML has an out argument, so one empty reply serves them all. Raise and Quit
    // reach it without any effect.
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable VTABLE = {call_method, get_property, nullptr, {}};

// GDBus calls this once it is connected and before it requests the name, so the object is already
// exported when on_name prints "ready".
void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
    auto* info = static_cast<GDBusNodeInfo*>(data);
    // The array ends with a null entry. Both interfaces share one path and one vtable, which is
    // why get_property looks at the interface name.
    for (int i = 0; info->interfaces[i]; ++i)
        g_dbus_connection_register_object(bus, "/org/mpris/MediaPlayer2", info->interfaces[i], &VTABLE, nullptr, nullptr,
                                          nullptr);
}

void on_name(GDBusConnection*, const gchar*, gpointer) {
    std::printf("ready\n");
    std::fflush(stdout);
}

void on_lost(GDBusConnection*, const gchar* name, gpointer loop) {
    std::fprintf(stderr, "mpris_test_player: cannot own %s\n", name);
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mpris_test_player NAME IDENTITY TRACK...\n");
        return 2;
    }
    IDENTITY = argv[2];
    for (int i = 3; i < argc; ++i) {
        auto f = split(argv[i], '|');
        // Missing fields become empty and extra ones are dropped, so "Song" alone is a valid track
        // of length 0.
        f.resize(5);
        // The fields are reordered to suit Track: "Song|A;B|Disc|3000000|" gives title Song, album
        // Disc, no art, artists A and B, and three seconds. A length that is not empty must start
        // with a number, as std::stoll throws otherwise.
        TRACKS.push_back({f[0], f[2], f[4], split(f[1], ';'), f[3].empty() ? 0 : std::stoll(f[3])});
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    const std::string name = std::string("org.mpris.MediaPlayer2.") + argv[1];
    g_bus_own_name(G_BUS_TYPE_SESSION, name.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name, on_lost, info, nullptr);
    g_main_loop_run(loop);
    return 1;
}
