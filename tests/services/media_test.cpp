// Now playing on the Linux backend: media_info and media_control on the
// fixture's model (the record's keys and values, the failures, the cover cache,
// the bounded waits) and on the desktop's players (a test MPRIS player on a
// private session bus).
#include "services/media.h"

#include "base/base64.h"
#include "platform/win/linux/model/media.h"
#include "platform/win/fixture_env.h"

#include <csignal>
#include <cstdio>
#include <future>
#include <sys/wait.h>

namespace {

using win::on_linux::media_record;

// The cover used for the desktop's players: the test writes its decoded bytes to a file and
// expects this same text back in the thumb, so it must stay in the padded form the encoder gives.
const std::string PNG_B64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// The data stands for three bytes. Without a size argument the key is left out rather than set to
// null; the edge cases pass 0, 4 or 8,000,001 to declare a size that disagrees with those bytes.
json cover(const std::string& type, std::optional<std::int64_t> size = std::nullopt) {
    json c = {{"data", "AAEC"}, {"content_type", type}};
    if (size) c["size"] = *size;
    return c;
}

// Times are in ticks of 100 ns counted from an arbitrary start: position 310,000,000 less start
// 10,000,000 is 300,000,000 ticks, or 30.0 s, and the end gives 200.0 s in the same way.
json session(json over = json::object()) {
    json s = {
        {"app", "Spotify.exe"},
        {"status", 4},
        {"tracks", json::array({{{"title", "Clair de lune"}, {"artist", "Debussy"}, {"album", "Suite"}, {"cover", cover("image/png")}},
                                {{"title", "Rêverie"}, {"artist", "Debussy"}, {"album", "Suite"}, {"cover", cover("image/png")}}})},
        {"timeline", {{"start", 10'000'000}, {"end", 2'010'000'000}, {"position", 310'000'000}}},
        {"can_prev", true},
        {"can_next", false},
    };
    // The merge is shallow: a key in over replaces the whole default value. A test that changes
    // the timeline must therefore give start, end and position together.
    for (const auto& [k, v] : over.items()) s[k] = v;
    return s;
}

// Changes the cover of the first track alone and keeps its title, artist and album. A nullptr
// argument becomes a JSON null, the case of a track without a cover.
json with_cover(json c) {
    json tracks = session()["tracks"];
    tracks[0]["cover"] = std::move(c);
    return session({{"tracks", tracks}});
}

class MediaTest : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        LinuxLayerTest::SetUp();
        commands::media_reset_for_tests();
    }
    void TearDown() override {
        commands::media_reset_for_tests();
        LinuxLayerTest::TearDown();
    }
    // The extra keys go beside "sessions", at the top of the model, so "complete" and "fail" given
    // here concern the whole backend, while a "fail" inside a session concerns that player.
    static void model(json sessions, json extra = json::object()) {
        json m = {{"sessions", std::move(sessions)}};
        for (const auto& [k, v] : extra.items()) m[k] = v;
        win::on_linux::media_load(m);
    }
};

TEST_F(MediaTest, InfoGivesTheRecordInItsKeyOrder) {
    // The record must be the same in both completion modes of the model; the reset makes the
    // second round read the cover again instead of reusing the first round's.
    for (const char* completion : {"now", "later"}) {
        SCOPED_TRACE(completion);
        commands::media_reset_for_tests();
        model(json::array({session()}), {{"complete", completion}});
        const auto r = commands::media_info();
        ASSERT_TRUE(r.ok) << r.error;
        // The dumped text is compared, not the values, so that the order of the keys and the form
        // of the numbers (30.0, not 30) are part of what is checked.
        EXPECT_EQ(r.value.dump(),
                  R"({"title":"Clair de lune","artist":"Debussy","album":"Suite","app":"Spotify.exe","playing":true,)"
                  R"("pos":30.0,"dur":200.0,"can_prev":true,"can_next":false,"thumb":"data:image/png;base64,AAEC"})");
    }
}

TEST_F(MediaTest, InfoEdgeCases) {
    struct Row {
        const char* label;
        json session;
        json expected;   // the keys that matter
    };
    // A position before the start is held at zero: 0 less 50,000,000 would be -5 s. The duration
    // is still end less start, 1.0 s here. A bad cover, flag or timeline costs its own keys and
    // leaves the read successful.
    const Row rows[] = {
        {"position before the start", session({{"timeline", {{"start", 50'000'000}, {"end", 60'000'000}, {"position", 0}}}}),
         {{"pos", 0.0}, {"dur", 1.0}}},
        {"no timeline", session({{"timeline", nullptr}}), {{"pos", 0.0}, {"dur", 0.0}}},
        {"paused", session({{"status", 5}}), {{"playing", false}}},
        {"unreadable control flags", session({{"can_prev", "fail"}, {"can_next", "fail"}}), {{"can_prev", false}, {"can_next", false}}},
        {"empty content type", with_cover(cover("")), {{"thumb", "data:image/jpeg;base64,AAEC"}}},
        {"content type with parameters", with_cover(cover("image/png; x=\"")), {{"thumb", "data:image/jpeg;base64,AAEC"}}},
        {"size 0", with_cover(cover("image/png", 0)), {{"thumb", nullptr}}},
        {"size 8,000,001", with_cover(cover("image/png", 8'000'001)), {{"thumb", nullptr}}},
        {"fewer bytes than declared", with_cover(cover("image/png", 4)), {{"thumb", nullptr}}},
        {"no cover", with_cover(nullptr), {{"thumb", nullptr}}},
        {"no track", session({{"tracks", json::array()}}), {{"title", ""}, {"app", "Spotify.exe"}, {"thumb", nullptr}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Except in the row without a track, the first track keeps its title, artist and album
        // from row to row, so a cover cached for one row could answer for the next without this
        // reset.
        commands::media_reset_for_tests();
        model(json::array({row.session}));
        const auto r = commands::read_media_session();
        ASSERT_TRUE(r.ok) << r.error;
        for (const auto& [k, v] : row.expected.items()) EXPECT_EQ(r.value[k], v) << k;
    }
}

TEST_F(MediaTest, NoSessionAndFailures) {
    // An empty list of sessions is a success with a null value, not an error, and a control with
    // no player to receive it succeeds too.
    model(json::array());
    EXPECT_EQ(commands::read_media_session().value, nullptr);
    EXPECT_TRUE(commands::control_media_session("next").ok);

    // Any one of these parts failing fails the whole read, unlike a cover or a control flag, and
    // the system's message must come through unchanged.
    for (const char* what : {"properties", "app", "timeline", "playback"}) {
        SCOPED_TRACE(what);
        model(json::array({session({{"fail", {{what, "Élément introuvable. (os error 1168)"}}}})}));
        const auto r = commands::read_media_session();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Élément introuvable. (os error 1168)");
    }
    // The manager comes before any session, so its failure is set on the model itself and stops
    // reads and controls alike.
    model(json::array({session()}), {{"fail", {{"manager", "Classe non inscrite"}}}});
    EXPECT_EQ(commands::read_media_session().error, "Classe non inscrite");
    EXPECT_EQ(commands::control_media_session("toggle").error, "Classe non inscrite");
}

TEST_F(MediaTest, CoverIsReadOncePerTrack) {
    model(json::array({session({{"can_next", true}})}));
    const auto first = commands::media_info();
    EXPECT_EQ(commands::media_info().value, first.value);
    EXPECT_EQ(media_record().cover_reads, 1);

    // A new title is a new key: its cover is read.
    ASSERT_TRUE(commands::media_control("next").ok);
    EXPECT_EQ(commands::media_info().value["title"], "Rêverie");
    EXPECT_EQ(media_record().cover_reads, 2);

    // A player that offers an unreadable cover is asked again at every call.
    commands::media_reset_for_tests();
    // A declared size of 0 makes the cover unreadable. Nothing is kept for the track, so two calls
    // make two reads; the count covers only what follows the reset.
    model(json::array({with_cover(cover("image/png", 0))}));
    commands::media_info();
    commands::media_info();
    EXPECT_EQ(media_record().cover_reads, 2);
}

TEST_F(MediaTest, ControlsMoveTheSession) {
    model(json::array({session()}));
    // The last two are not known actions: they succeed with a null value like the others, but must
    // leave no trace in the recorded controls.
    for (const char* action : {"next", "toggle", "prev", "pause", ""}) {
        SCOPED_TRACE(action);
        const auto r = commands::media_control(action);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.value, nullptr);
    }
    EXPECT_EQ(media_record().controls, (std::vector<std::string>{"next", "toggle", "prev"}));
    // The three controls add up: next goes to the second track, toggle pauses, prev returns to the
    // first. The title is the first one again and the player is still paused.
    const auto info = commands::read_media_session().value;
    EXPECT_EQ(info["title"], "Clair de lune");
    EXPECT_EQ(info["playing"], false);

    model(json::array({session({{"fail", {{"control", "Accès refusé. (os error 5)"}}}})}));
    EXPECT_EQ(commands::media_control("next").error, "Accès refusé. (os error 5)");
}

TEST_F(MediaTest, WaitsAreBoundedAndFreeTheCoverCache) {
    model(json::array({session()}), {{"complete", {{"cover_open", "never"}, {"control", "never"}}}});
    // Taken before both calls start, so the measured time covers the two waits together.
    const auto t0 = std::chrono::steady_clock::now();
    auto info = std::async(std::launch::async, [] { return commands::media_info(); });
    auto control = std::async(std::launch::async, [] { return commands::media_control("next"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(commands::media_cover_cache_free());   // the cover read holds it meanwhile

    const auto i = info.get();
    const auto c = control.get();
    const auto waited = std::chrono::steady_clock::now() - t0;
    // Each call gives up after about five seconds, with 100 ms of tolerance below. The upper limit
    // of 8 s also shows that the two waits overlap: one after the other they would take about ten.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::seconds(8));
    // The two timeouts end differently: a cover that does not open costs only the thumb, while a
    // control without an answer is an error.
    ASSERT_TRUE(i.ok) << i.error;
    EXPECT_EQ(i.value["title"], "Clair de lune");
    EXPECT_EQ(i.value["thumb"], nullptr);
    EXPECT_EQ(c.error, commands::MEDIA_NOT_ANSWERING);
    EXPECT_TRUE(commands::media_cover_cache_free());

    // The title and artist are not optional as the cover is: when the properties do not arrive,
    // the read itself fails.
    model(json::array({session()}), {{"complete", {{"properties", "never"}}}});
    EXPECT_EQ(commands::read_media_session().error, commands::MEDIA_NOT_ANSWERING);
}

TEST(MediaCoverType, PlainTypesOnly) {
    // Kept as given: one slash with a plain name on each side, where "+", "." and "-" may appear.
    // An empty side, a second slash, a parameter, a space or a quote makes the type fall back to
    // image/jpeg, since the text ends up inside a data URL.
    const std::pair<const char*, const char*> rows[] = {
        {"image/png", "image/png"},         {"image/svg+xml", "image/svg+xml"}, {"image/vnd.ms-photo", "image/vnd.ms-photo"},
        {"", "image/jpeg"},                 {"image", "image/jpeg"},            {"image/", "image/jpeg"},
        {"/png", "image/jpeg"},             {"image/png;x", "image/jpeg"},      {"image/png\"><b>", "image/jpeg"},
        {"image/a/b", "image/jpeg"},        {"image/pn g", "image/jpeg"},
    };
    for (const auto& [given, used] : rows) EXPECT_EQ(commands::cover_content_type(given), used) << given;
}

// ---- the desktop's players

// A private session bus and the test player on it, for the scope.
class PlayerOnBus {
public:
    // The order matters: the bus prints its address, the address goes into the environment, and
    // only then is the player forked, so that it inherits the variable and joins this bus.
    explicit PlayerOnBus(const std::vector<std::string>& args) {
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, &address_);
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
        std::vector<std::string> argv = {OMBRELUNE_MPRIS_TEST_PLAYER};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string ready;
        player_ = spawn(argv, &ready);
        ok_ = !address_.empty() && ready == "ready";
    }
    ~PlayerOnBus() {
        // The player stops before the bus it uses. The test on pid is essential: a failed spawn
        // leaves -1, and kill with -1 signals every process the user may signal.
        for (pid_t pid : {player_, bus_})
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
    }
    bool ok() const { return ok_; }

private:
    // Starts the program and reads its first line.
    static pid_t spawn(const std::vector<std::string>& argv, std::string* first_line) {
        int out[2];
        if (::pipe(out) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // The pointers borrow from argv, which stays alive in the child until exec replaces
            // it; execvp needs the null pointer at the end.
            std::vector<char*> a;
            for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
            a.push_back(nullptr);
            ::execvp(a[0], a.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The read blocks until a line or the end of the output. The parent has closed its writing
        // end, so a program that cannot start gives an end of file, the string stays empty and
        // ok() is false.
        FILE* f = ::fdopen(out[0], "r");
        char line[512] = {};
        if (f && std::fgets(line, sizeof line, f)) {
            *first_line = line;
            while (!first_line->empty() && first_line->back() == '\n') first_line->pop_back();
        }
        // The pipe stays open for the child's later output.
        return pid;
    }
    pid_t bus_ = -1, player_ = -1;
    std::string address_;
    // Optional because the value is known only once the bus has printed its address.
    std::optional<testenv::ScopedEnv> env_;
    bool ok_ = false;
};

TEST_F(MediaTest, DesktopPlayersOnTheSessionBus) {
    testenv::TempDir dir;
    const auto png = dir.path / "pochette.png";
    testenv::write_file(png, *base64::decode(PNG_B64));
    testenv::write_file(dir.path / "texte.png", "pas une image");
    const std::string art = "file://" + png.string();
    // After the identifier and the displayed name, each argument is a track: title, artists
    // separated by ";", album, length in microseconds and cover address. The second and third
    // leave some fields empty.
    PlayerOnBus player({"essai", "Lecteur d'essai", "Premier|Alice;Bob|Album A|3000000|" + art,
                        "Second||Album B|0|https://example.invalid/pochette.png",
                        "Troisième|Carole||1000|file://" + (dir.path / "texte.png").string()});
    ASSERT_TRUE(player.ok());
    // With a null model the calls go to the players on the session bus instead of the fixture's
    // sessions.
    win::on_linux::media_load(nullptr);

    auto info = commands::media_info();
    ASSERT_TRUE(info.ok) << info.error;
    // "Alice;Bob" comes back joined by a comma, 3,000,000 microseconds become 3.0 s, and the cover
    // file comes back encoded.
    EXPECT_EQ(info.value.dump(),
              R"({"title":"Premier","artist":"Alice, Bob","album":"Album A","app":"Lecteur d'essai","playing":true,)"
              R"("pos":1.0,"dur":3.0,"can_prev":false,"can_next":true,"thumb":"data:image/png;base64,)" + PNG_B64 + "\"}");

    struct Step {
        const char* action;
        const char* title;
        json thumb;
        bool playing;
    };
    // The rows depend on their order: each starts where the previous one left the same player, so
    // the toggle pauses the third track.
    const Step steps[] = {
        {"next", "Second", nullptr, true},     // an http(s) cover is never fetched
        {"next", "Troisième", nullptr, true},  // a file that is not an image
        {"toggle", "Troisième", nullptr, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        ASSERT_TRUE(commands::media_control(step.action).ok);
        info = commands::media_info();
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_EQ(info.value["title"], step.title);
        EXPECT_EQ(info.value["thumb"], step.thumb);
        EXPECT_EQ(info.value["playing"], step.playing);
    }
}

}  // namespace
