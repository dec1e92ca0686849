// The command bridge: the 45 names and their kinds, the decoding of every
// command's arguments with its rejection texts, and one answer per call, on
// the main thread, however many task calls overlap.
#include "bridge.h"

#include "platform/fake/fake_shell.h"
#include "platform/win/linux/model/desktop.h"
#include "platform/win/linux/model/media.h"
#include "platform/win/linux/programs.h"
#include "platform/win/fixture_env.h"
#include "runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <variant>

using testenv::ScopedEnv;
using testenv::TempDir;

namespace {

// A JSON array of exactly the given values (brace lists of pairs would read as objects).
template <class... T>
json A(T&&... v) {
    // Starts from an explicit array and appends in argument order, so A("l1", "Travail") is
    // ["l1","Travail"] and A(A("l1", "Travail")) is a list with that one pair. With no arguments
    // it is an empty array.
    json a = json::array();
    (a.push_back(json(std::forward<T>(v))), ...);
    return a;
}

// The text for a command without a working body, with the name at the end. The overlap test uses
// it as the expectation for a name it has no other answer for.
std::string unavailable(const std::string& name) { return "Commande non disponible : " + name; }
// The key appears twice and the name twice: missing("json", "save_data") ends in "command
// save_data missing required key json". The texts are compared whole, so a change of one character
// in the bridge fails the cases.
std::string missing(const std::string& key, const std::string& name) {
    return "invalid args `" + key + "` for command `" + name + "`: command " + name + " missing required key " + key;
}
// The same opening as for a missing key, followed by the decoder's own reason, such as "invalid
// type: null, expected a string". The shared "invalid args" start is what the Reached cases look
// for.
std::string bad(const std::string& key, const std::string& name, const std::string& reason) {
    return "invalid args `" + key + "` for command `" + name + "`: " + reason;
}

// What a call must answer: an exact failure text, an exact value, or (for
// bodies whose answer depends on the machine) any answer but a bridge rejection.
struct Error { std::string text; };
// The call must succeed with exactly this value; a null value stands for a command that returns
// nothing.
struct Value { json value; };
// Success or failure are both accepted, as long as the text is not a rejection of the arguments.
struct Reached {};
using Outcome = std::variant<Error, Value, Reached>;

// The name and arguments go to the shell unchanged, so a case can also hold an unknown name or
// arguments that are not an object.
struct Case {
    std::string name;
    json args;
    Outcome expect;
};

// The failure texts of the icon and wallpaper commands on a session without a desktop. Getting one
// of them means that the arguments were decoded and the body ran.
const char* const NO_LISTVIEW = "Liste d'icônes du bureau introuvable";
const char* const NO_DESKTOP_ICONS = "Icônes du bureau introuvables";

// Members are initialised in the order they are declared, and the three environment settings take
// their paths from tmp, so tmp must stay first. They point the application's data, configuration
// and home folders into the temporary folder, because several cases run real command bodies that
// save documents.
class BridgeTest : public testenv::LinuxLayerTest {
protected:
    TempDir tmp;
    ScopedEnv appdata{"APPDATA", (tmp.path / "roaming").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (tmp.path / "config").string()};
    ScopedEnv home{"HOME", (tmp.path / "home").string()};
    shell::FakeShell sh;

    void SetUp() override {
        LinuxLayerTest::SetUp();
        std::filesystem::create_directories(tmp.path / "roaming");
        std::filesystem::create_directories(tmp.path / "home");
        // This folder must stay empty: list_dir expects zero entries in it and search_dir expects
        // no match.
        std::filesystem::create_directories(tmp.path / "empty");
        testenv::write_file(tmp.path / "hello.txt", "hello");
        // The two bytes "ab" come back as "YWI=" from the image command, which shows that it
        // encodes the content without requiring a real picture.
        testenv::write_file(tmp.path / "ab.bin", "ab");
        // Commands reach the shell through this global pointer, so it is set before the first
        // call.
        shell::set_app_shell(&sh);
        sh.set_command_handler(dispatch_command);
        // A media model without a session: the desktop's players are never asked.
        win::on_linux::media_load({{"sessions", json::array()}});
        // No Explorer desktop: the icon commands answer without reading a folder.
        win::on_linux::desktop_load({{"layout", "none"}});
    }
    void TearDown() override {
        // The shell is a member and is destroyed only after TearDown, so the pointer is cleared
        // while the object still exists.
        shell::set_app_shell(nullptr);
        LinuxLayerTest::TearDown();
    }

    std::string p(const char* rel) const { return (tmp.path / rel).string(); }

    // One call, pumped until answered; checks the one-answer guarantees.
    shell::FakeCallPtr call(const std::string& name, const json& args) {
        auto c = sh.call("main", name, args);
        // An unknown name has no kind and skips both branches. The counts below still require its
        // one answer, so it must come without pumping the loop.
        auto kind = command_kind(name);
        if (kind == CommandKind::Immediate) {
            EXPECT_TRUE(c->answered()) << name << ": an immediate command answers before dispatch returns";
        } else if (kind == CommandKind::Task) {
            // Even when a worker has already finished, the answer may be delivered only from the
            // loop, which has not run since the call. A task that answered inside dispatch would
            // fail here.
            EXPECT_FALSE(c->answered()) << name << ": a task answers from the loop";
            EXPECT_TRUE(sh.pump_until([&] { return c->answered(); })) << name;
        }
        // Responding and delivering are counted apart: the command must respond once, and the page
        // must receive that response once, on the main thread.
        EXPECT_EQ(c->respond_calls.load(), 1) << name;
        EXPECT_EQ(c->deliveries.load(), 1) << name;
        EXPECT_FALSE(c->delivered_off_main.load()) << name;
        return c;
    }
};

// Names the failing case by its command and compact arguments, since many cases share a command
// and differ only in the arguments.
std::string describe(const Case& c) { return c.name + " " + to_compact_json(c.args); }

}  // namespace

TEST(CommandTable, FortyEightNamesThirtyTwoImmediateSixteenTasks) {
    const auto& t = command_table();
    ASSERT_EQ(t.size(), 48u);
    std::set<std::string_view> tasks;
    // Sets drop duplicates, so a name entered twice would leave fewer than 48 here even though the
    // table's size is right.
    std::set<std::string_view> names;
    for (const auto& c : t) {
        names.insert(c.name);
        if (c.kind == CommandKind::Task) tasks.insert(c.name);
    }
    EXPECT_EQ(names.size(), 48u);
    // The 16 tasks are listed by name; with 48 names in all, the other 32 are immediate. Moving a
    // command from one kind to the other fails here, and it also changes when its answer may
    // arrive.
    EXPECT_EQ(tasks, (std::set<std::string_view>{"inspect", "sync_screens", "identify_screens", "desktop_icons",
                                                 "desktop_icons_place", "desktop_icons_selftest",
                                                 "desktop_wallpaper", "sync_zone_tints", "show_alert", "close_alert",
                                                 "media_info", "media_control", "sys_stats", "search_dir",
                                                 "fetch_text", "open_settings"}));
}

TEST_F(BridgeTest, EveryCommandDecodesItsArgumentsExactly) {
    // A negative x is valid because positions are signed, while w and h are unsigned; the cases
    // below change one field at a time from this valid base.
    const json good_geo = {{"x", -10}, {"y", 5}, {"w", 960}, {"h", 640}, {"max", false}};
    const json good_tint = {{"id", "z1"}, {"x", 0}, {"y", 0},         {"w", 300},
                            {"h", 200},   {"color", "#336699"}, {"alpha", 0.18}, {"radius", 12}};
    // Works on a copy, so the base stays valid for the next case. A key the structure does not
    // know is added instead of replaced, which is how the ignored "extra" field is made.
    auto geo_with = [&](const char* key, json v) {
        json g = good_geo;
        g[key] = std::move(v);
        return g;
    };
    // Removes one field to show that the rejection names exactly that field and that no default is
    // put in its place.
    auto geo_without = [&](const char* key) {
        json g = good_geo;
        g.erase(key);
        return g;
    };
    // Does the same for a tint; the case without "radius" must be refused for that field alone.
    auto tint_without = [&](const char* key) {
        json t = good_tint;
        t.erase(key);
        return t;
    };
    // Replaces or adds one field of a tint, again on a copy: a text for alpha, a negative height,
    // or an unknown key that must be ignored.
    auto tint_with = [&](const char* key, json v) {
        json t = good_tint;
        t[key] = std::move(v);
        return t;
    };

    // The cases run from top to bottom on one shell, and some lean on earlier ones: close_alert
    // answers true only because show_alert came before it. Arguments are decoded in a fixed order
    // and the first fault wins, so a bad "items" is reported before a missing "active". Limits are
    // tried just outside the range: 2147483648 is one more than a signed 32-bit integer holds, and
    // -1 is one less than an unsigned one allows. Structures are accepted as objects or as arrays
    // of the exact length; tuples only as arrays.
    const std::vector<Case> cases = {
        // ---- document store and file commands (their bodies run for real)
        {"load_data", json::object(), Reached{}},
        {"save_data", {{"json", "{\"a\":1}"}}, Value{nullptr}},
        {"save_data", json::object(), Error{missing("json", "save_data")}},
        {"save_data", {{"json", nullptr}}, Error{bad("json", "save_data", "invalid type: null, expected a string")}},
        {"save_data", {{"json", {{"a", 1}}}}, Error{bad("json", "save_data", "invalid type: map, expected a string")}},
        {"data_path", json::object(), Reached{}},
        {"backup_data", json::object(), Error{missing("json", "backup_data")}},
        {"backup_data", {{"json", "{}"}}, Reached{}},
        {"hold_data", {{"json", "{\"a\":2}"}}, Value{nullptr}},
        {"hold_data", json::object(), Error{missing("json", "hold_data")}},
        {"launch", {{"target", "notes.txt"}}, Reached{}},
        {"launch", {{"target", "notes.txt"}, {"args", nullptr}}, Reached{}},
        {"launch", json::object(), Error{missing("target", "launch")}},
        {"launch", {{"args", "x"}}, Error{missing("target", "launch")}},
        {"launch", {{"target", "x"}, {"args", 5}},
         Error{bad("args", "launch", "invalid type: integer `5`, expected a string")}},
        {"list_dir", {{"path", p("empty")}}, Value{{{"entries", json::array()}, {"folders", 0}, {"files", 0}, {"counted_all", true}}}},
        {"list_dir", json::object(), Error{missing("path", "list_dir")}},
        {"list_dir", {{"path", true}}, Error{bad("path", "list_dir", "invalid type: boolean `true`, expected a string")}},
        {"allow_dir", {{"path", p("empty")}}, Value{nullptr}},
        {"allow_dir", {{"path", nullptr}}, Error{bad("path", "allow_dir", "invalid type: null, expected a string")}},
        {"desktop_dir", json::object(), Reached{}},
        {"read_text_file", {{"path", p("hello.txt")}}, Value{"hello"}},
        {"read_text_file", {{"path", 1.5}},
         Error{bad("path", "read_text_file", "invalid type: floating point `1.5`, expected a string")}},
        {"write_text_file", {{"path", p("out.txt")}, {"content", "x"}}, Value{nullptr}},
        {"write_text_file", {{"path", p("out.txt")}}, Error{missing("content", "write_text_file")}},
        {"write_text_file", {{"content", 3}}, Error{missing("path", "write_text_file")}},
        {"read_image_b64", {{"path", p("ab.bin")}}, Value{"YWI="}},
        {"read_image_b64", {{"path", json::array()}},
         Error{bad("path", "read_image_b64", "invalid type: sequence, expected a string")}},
        {"windows_wallpaper", json::object(), Reached{}},
        {"windows_wallpaper", {{"screen", "pos:0,0"}}, Reached{}},
        {"windows_wallpaper", {{"screen", 2}},
         Error{bad("screen", "windows_wallpaper", "invalid type: integer `2`, expected a string")}},
        {"desktop_wallpaper_stamp", json::object(), Reached{}},

        // ---- inspection
        {"inspect", {{"target", "C:\\x.exe"}, {"unused", 1}}, Value{{{"kind", "missing"}, {"icon", nullptr}}}},
        {"inspect", {{"target", "https://example.invalid/"}}, Value{{{"kind", "url"}, {"icon", nullptr}}}},
        {"inspect", json::object(), Error{missing("target", "inspect")}},
        {"active_app", json::object(), Value{nullptr}},   // no foreground window in a fresh session

        // ---- hotkeys and tray
        {"set_hotkey", {{"combo", "Ctrl+Shift+"}}, Error{"Raccourci invalide : touche manquante dans « Ctrl+Shift+ »"}},
        {"set_hotkey", json::array(), Error{missing("combo", "set_hotkey")}},   // not an object: no keys
        {"set_hotkey", {{"combo", nullptr}}, Error{bad("combo", "set_hotkey", "invalid type: null, expected a string")}},
        {"set_desktop_hotkey", {{"combo", "Alt+Nulle"}}, Error{"Raccourci invalide : touche inconnue « Nulle »"}},
        {"set_desktop_hotkey", json::object(), Error{missing("combo", "set_desktop_hotkey")}},
        {"hotkeys_in_force", {{"unused", 1}}, Reached{}},   // what earlier tests left registered
        {"compositor_state", {{"transparent", false}}, Value{{{"composited", true}}}},
        {"board_dialog", {{"label", "settings"}, {"open", true}}, Value{nullptr}},   // not a board: nothing
        {"board_dialog", {{"label", "main"}}, Error{missing("open", "board_dialog")}},
        {"compositor_state", {{"transparent", "oui"}},
         Error{bad("transparent", "compositor_state", "invalid type: string \"oui\", expected a boolean")}},
        {"set_tray_layouts", {{"items", A(A("l1", "Travail"), A("l2", "Maison"))}, {"active", ""}},
         Error{"icône de notification absente"}},   // no setup hook ran: no icon
        {"set_tray_layouts", {{"items", json::array()}, {"active", "l1"}}, Error{"icône de notification absente"}},
        {"set_tray_layouts", {{"active", ""}}, Error{missing("items", "set_tray_layouts")}},
        {"set_tray_layouts", {{"items", json::array()}}, Error{missing("active", "set_tray_layouts")}},
        {"set_tray_layouts", {{"items", A(A("l1", "A", "x"))}},   // items is decoded before active is missed
         Error{bad("items", "set_tray_layouts", "invalid length 3, expected a tuple of size 2")}},
        {"set_tray_layouts", {{"items", A(A("l1"))}, {"active", ""}},
         Error{bad("items", "set_tray_layouts", "invalid length 1, expected a tuple of size 2")}},
        {"set_tray_layouts", {{"items", A(A("l1", 2))}, {"active", ""}},
         Error{bad("items", "set_tray_layouts", "invalid type: integer `2`, expected a string")}},
        {"set_tray_layouts", {{"items", A(json{{"id", "l1"}, {"name", "A"}})}, {"active", ""}},
         Error{bad("items", "set_tray_layouts", "invalid type: map, expected a tuple of size 2")}},
        {"set_tray_layouts", {{"items", "l1"}, {"active", ""}},
         Error{bad("items", "set_tray_layouts", "invalid type: string \"l1\", expected a sequence")}},
        {"set_tray_layouts", {{"items", json::array()}, {"active", nullptr}},
         Error{bad("active", "set_tray_layouts", "invalid type: null, expected a string")}},

        // ---- desktop mode, screens, input regions
        {"set_desktop_mode", {{"on", true}}, Error{"fenêtre absente"}},
        {"set_desktop_mode", {{"on", false}, {"screen", nullptr}, {"win", nullptr}, {"veil", nullptr}},
         Error{"fenêtre absente"}},
        {"set_desktop_mode", {{"on", true}, {"screen", "0:0:1920x1080"}, {"win", good_geo}, {"veil", true}},
         Error{"fenêtre absente"}},
        {"set_desktop_mode", {{"on", true}, {"win", A(1, 2, 3, 4, true)}}, Error{"fenêtre absente"}},
        {"set_desktop_mode", {{"on", true}, {"win", geo_with("extra", "ignored")}},
         Error{"fenêtre absente"}},
        {"set_desktop_mode", json::object(), Error{missing("on", "set_desktop_mode")}},
        {"set_desktop_mode", {{"on", "true"}},
         Error{bad("on", "set_desktop_mode", "invalid type: string \"true\", expected a boolean")}},
        {"set_desktop_mode", {{"on", true}, {"screen", 3}},
         Error{bad("screen", "set_desktop_mode", "invalid type: integer `3`, expected a string")}},
        {"set_desktop_mode", {{"on", true}, {"win", A(1, 2, 3, 4)}},
         Error{bad("win", "set_desktop_mode", "invalid length 4, expected struct WinGeo with 5 elements")}},
        {"set_desktop_mode", {{"on", true}, {"win", A(1, 2, 3, 4, true, 6)}},
         Error{bad("win", "set_desktop_mode", "invalid length 6, expected struct WinGeo with 5 elements")}},
        {"set_desktop_mode", {{"on", true}, {"win", geo_without("max")}},
         Error{bad("win", "set_desktop_mode", "missing field `max`")}},
        {"set_desktop_mode", {{"on", true}, {"win", geo_with("w", -1)}},
         Error{bad("win", "set_desktop_mode", "invalid value: integer `-1`, expected u32")}},
        {"set_desktop_mode", {{"on", true}, {"win", geo_with("x", 2147483648LL)}},
         Error{bad("win", "set_desktop_mode", "invalid value: integer `2147483648`, expected i32")}},
        {"set_desktop_mode", {{"on", true}, {"win", geo_with("max", 0)}},
         Error{bad("win", "set_desktop_mode", "invalid type: integer `0`, expected a boolean")}},
        {"set_desktop_mode", {{"on", true}, {"win", "0,0"}},
         Error{bad("win", "set_desktop_mode", "invalid type: string \"0,0\", expected struct WinGeo")}},
        {"set_desktop_mode", {{"on", true}, {"veil", 1}},
         Error{bad("veil", "set_desktop_mode", "invalid type: integer `1`, expected a boolean")}},
        {"desktop_front", {{"front", false}}, Value{nullptr}},
        {"desktop_front", json::object(), Error{missing("front", "desktop_front")}},
        {"hide_nusk", nullptr, Value{nullptr}},
        {"window_geometry", json::object(), Value{nullptr}},
        {"list_screens", json::object(), Reached{}},
        {"sync_screens", {{"screens", A("a")}, {"veilScreens", json::array()}}, Value{nullptr}},
        {"sync_screens", {{"screens", json::array()}}, Error{missing("veilScreens", "sync_screens")}},
        {"sync_screens", {{"screens", json::array()}, {"veil_screens", json::array()}},
         Error{missing("veilScreens", "sync_screens")}},
        {"sync_screens", {{"screens", A(1)}, {"veilScreens", json::array()}},
         Error{bad("screens", "sync_screens", "invalid type: integer `1`, expected a string")}},
        {"sync_screens", {{"screens", nullptr}, {"veilScreens", json::array()}},
         Error{bad("screens", "sync_screens", "invalid type: null, expected a sequence")}},
        {"identify_screens", json::object(), Value{nullptr}},
        {"set_input_region", {{"label", "nusk-0"}, {"rects", A(A(0, 0, 100, 40, 8), A(-5, 10, 20, 20, 0))}},
         Error{"fenêtre absente"}},
        {"set_input_region", {{"label", "main"}, {"rects", json::array()}}, Error{"fenêtre absente"}},
        {"set_input_region", {{"rects", json::array()}}, Error{missing("label", "set_input_region")}},
        {"set_input_region", {{"label", "main"}, {"rects", A(A(0, 0, 10, 10))}},
         Error{bad("rects", "set_input_region", "invalid length 4, expected a tuple of size 5")}},
        {"set_input_region", {{"label", "main"}, {"rects", A(A(0, 0, 10.5, 10, 0))}},
         Error{bad("rects", "set_input_region", "invalid type: floating point `10.5`, expected i32")}},
        {"set_input_region", {{"label", "main"}, {"rects", A(A(0, 0, 10, 10, 2.0))}},
         Error{bad("rects", "set_input_region", "invalid type: floating point `2.0`, expected i32")}},

        // ---- desktop icons, wallpaper, tints
        {"desktop_icons", json::object(), Error{NO_LISTVIEW}},
        {"desktop_icons_place", {{"moves", A(A("a.txt", 10, -20), A("b", 0, 0))}}, Error{NO_LISTVIEW}},
        {"desktop_icons_place", json::object(), Error{missing("moves", "desktop_icons_place")}},
        {"desktop_icons_place", {{"moves", A(A("a", 1))}},
         Error{bad("moves", "desktop_icons_place", "invalid length 2, expected a tuple of size 3")}},
        {"desktop_icons_place", {{"moves", A(A(1, 2, 3))}},
         Error{bad("moves", "desktop_icons_place", "invalid type: integer `1`, expected a string")}},
        {"desktop_icons_place", {{"moves", A(A("a", "1", 2))}},
         Error{bad("moves", "desktop_icons_place", "invalid type: string \"1\", expected i32")}},
        {"desktop_icons_selftest", json::object(), Error{NO_LISTVIEW}},
        {"desktop_wallpaper", {{"force", true}}, Error{NO_DESKTOP_ICONS}},
        {"desktop_wallpaper", json::object(), Error{missing("force", "desktop_wallpaper")}},
        {"desktop_wallpaper", {{"force", "yes"}},
         Error{bad("force", "desktop_wallpaper", "invalid type: string \"yes\", expected a boolean")}},
        {"sync_zone_tints", {{"specs", A(good_tint, tint_with("other", 1))}}, Value{nullptr}},
        {"sync_zone_tints", {{"specs", A(A("z1", 0, 0, 300, 200, "#336699", 1, 12))}}, Value{nullptr}},
        {"sync_zone_tints", {{"specs", json::array()}}, Value{nullptr}},
        {"sync_zone_tints", json::object(), Error{missing("specs", "sync_zone_tints")}},
        {"sync_zone_tints", {{"specs", A(A("z1", 0, 0, 300, 200, "#336699", 1))}},
         Error{bad("specs", "sync_zone_tints", "invalid length 7, expected struct TintSpec with 8 elements")}},
        {"sync_zone_tints", {{"specs", A(tint_without("radius"))}},
         Error{bad("specs", "sync_zone_tints", "missing field `radius`")}},
        {"sync_zone_tints", {{"specs", A(tint_with("alpha", "0.5"))}},
         Error{bad("specs", "sync_zone_tints", "invalid type: string \"0.5\", expected f32")}},
        {"sync_zone_tints", {{"specs", A(tint_with("h", -3))}},
         Error{bad("specs", "sync_zone_tints", "invalid value: integer `-3`, expected u32")}},

        // ---- widgets and services
        {"show_alert", {{"title", "Rappel"}, {"body", "Réunion"}}, Value{nullptr}},
        {"show_alert", {{"title", "Rappel"}}, Error{missing("body", "show_alert")}},
        {"close_alert", json::object(), Value{true}},  // the alert just shown
        {"clipboard_history", json::object(), Value{json::array()}},
        {"clipboard_set", {{"text", "copié"}}, Value{nullptr}},
        {"clipboard_set", json::object(), Error{missing("text", "clipboard_set")}},
        {"clipboard_clear", json::object(), Value{nullptr}},
        {"media_info", json::object(), Value{nullptr}},
        {"media_control", {{"action", "play_pause"}}, Value{nullptr}},
        {"media_control", json::object(), Error{missing("action", "media_control")}},
        {"sys_stats", json::object(), Reached{}},
        {"quick_action", {{"action", "lock"}}, Value{nullptr}},
        {"quick_action", {{"action", "LOCK"}}, Error{"action inconnue"}},
        {"quick_action", {{"action", 2}}, Error{bad("action", "quick_action", "invalid type: integer `2`, expected a string")}},
        {"search_dir", {{"path", p("empty")}, {"query", "rap"}, {"exts", A("pdf")}, {"dirsOnly", false}},
         Value{json::array()}},
        {"search_dir", {{"path", "/x"}, {"query", "rap"}, {"exts", json::array()}, {"dirs_only", false}},
         Error{missing("dirsOnly", "search_dir")}},
        {"search_dir", {{"path", "/x"}, {"query", "rap"}, {"exts", "pdf"}, {"dirsOnly", false}},
         Error{bad("exts", "search_dir", "invalid type: string \"pdf\", expected a sequence")}},
        {"search_dir", {{"query", "rap"}}, Error{missing("path", "search_dir")}},
        {"fetch_text", {{"url", "HTTPS://example.invalid/"}}, Error{"Adresse https:// attendue"}},
        {"fetch_text", json::object(), Error{missing("url", "fetch_text")}},

        // ---- settings window
        {"open_settings", json::object(), Value{nullptr}},
        {"open_settings", {{"tab", nullptr}}, Value{nullptr}},
        {"open_settings", {{"tab", "apparence"}}, Value{nullptr}},
        {"open_settings", {{"tab", 3}}, Error{bad("tab", "open_settings", "invalid type: integer `3`, expected a string")}},
        {"open_settings", {{"screen", "pos:1920,0"}}, Value{nullptr}},
        {"open_settings", {{"screen", 3}},
         Error{bad("screen", "open_settings", "invalid type: integer `3`, expected a string")}},
        {"set_titlebar", {{"caption", "#112233"}, {"text", "#fff"}, {"border", "pas une couleur"}, {"dark", true}},
         Value{nullptr}},
        {"set_titlebar", {{"caption", "#112233"}, {"text", "#fff"}, {"border", "#000"}, {"dark", "true"}},
         Error{bad("dark", "set_titlebar", "invalid type: string \"true\", expected a boolean")}},
        {"set_titlebar", json::object(), Error{missing("caption", "set_titlebar")}},
        {"set_titlebar", {{"caption", "#112233"}, {"text", "#fff"}, {"dark", false}},
         Error{missing("border", "set_titlebar")}},

        // ---- names are exact and case-sensitive
        {"Load_data", json::object(), Error{"Command Load_data not found"}},
        {"LOAD_DATA", json::object(), Error{"Command LOAD_DATA not found"}},
        {"load_data ", json::object(), Error{"Command load_data  not found"}},
        {"load", json::object(), Error{"Command load not found"}},
        {"set_titlebar_x", json::object(), Error{"Command set_titlebar_x not found"}},
        {"", json::object(), Error{"Command  not found"}},
    };

    // Collects the commands whose body was reached by at least one case; it is compared with the
    // whole table at the end.
    std::set<std::string> reached;
    for (const auto& c : cases) {
        auto r = call(c.name, c.args);
        // The checks below read the answer, so the test stops here if there is none.
        ASSERT_TRUE(r->result.has_value()) << describe(c);
        // Each name in the table must be reported as handled and each other name as not handled,
        // although both get an answer. This keeps the dispatcher and the table in step.
        EXPECT_EQ(r->handled, command_kind(c.name).has_value()) << describe(c);
        if (auto* e = std::get_if<Error>(&c.expect)) {
            // A call that was wrongly accepted prints the value it returned, which helps to see
            // what the decoder let through.
            EXPECT_FALSE(r->ok()) << describe(c) << " answered " << to_compact_json(r->value());
            EXPECT_EQ(r->error(), e->text) << describe(c);
        } else if (auto* v = std::get_if<Value>(&c.expect)) {
            EXPECT_TRUE(r->ok()) << describe(c) << " failed: " << r->error();
            // Compares the whole JSON value, so an extra or missing key in an object fails as
            // well.
            EXPECT_EQ(r->value(), v->value) << describe(c);
        } else {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // prefix test. A body's own error that merely mentions these words further on would
            // still be accepted.
            EXPECT_EQ(r->error().rfind("invalid args", 0), std::string::npos) << describe(c) << ": " << r->error();
        }
        // A body's own failure (a missing window, a combination it cannot read)
        // also shows the arguments went through.
        bool decoded = !std::holds_alternative<Error>(c.expect) ||
                       std::get<Error>(c.expect).text.rfind("Commande non disponible : ", 0) == 0 ||
                       std::get<Error>(c.expect).text.rfind("Raccourci invalide : ", 0) == 0 ||
                       std::get<Error>(c.expect).text == "fenêtre absente" ||
                       std::get<Error>(c.expect).text == "icône de notification absente" ||
                       std::get<Error>(c.expect).text == NO_LISTVIEW ||
                       std::get<Error>(c.expect).text == NO_DESKTOP_ICONS ||
                       std::get<Error>(c.expect).text == "Adresse https:// attendue";
        // A rejection such as a missing "target" does not count, whereas "fenêtre absente" does,
        // because only a body can say it. Unknown names are kept out by the handled flag. A new
        // body failure used as an expectation must join the list above if it is the command's only
        // well-formed case.
        if (decoded && r->handled) reached.insert(c.name);
    }
    // Every command has at least one well-formed call that reached its body.
    for (const auto& info : command_table()) EXPECT_TRUE(reached.count(std::string(info.name))) << info.name;
    // The identify card goes by itself, while the shell still runs its loop.
    EXPECT_TRUE(sh.pump_until([&] { return !sh.has_window("identify-0"); }));
}

TEST_F(BridgeTest, ARejectedLaunchStartsNothingAndNullArgsMeanNone) {
    // The target is missing, so decoding must stop the command before its body starts anything.
    call("launch", {{"args", "x"}});
    EXPECT_TRUE(win::on_linux::started_programs().empty());
    call("launch", {{"target", "notes.txt"}, {"args", nullptr}});
    call("launch", {{"target", "notes.txt"}});
    auto started = win::on_linux::started_programs();
    // Two launches for three calls: the rejected one has left no trace.
    ASSERT_EQ(started.size(), 2u);
    // Compares the two launches with each other and not with a fixed list, so it holds whatever
    // program is used to open the target.
    EXPECT_EQ(started[0].args, started[1].args);
}

TEST_F(BridgeTest, OverlappingTaskCallsAreEachAnsweredOnceOnTheMainThread) {
    // A mix of tasks that succeed, one rejected for a missing "veilScreens" and one that fails in
    // its body, so each kind of ending overlaps with the others.
    const std::vector<std::pair<std::string, json>> calls = {
        {"sys_stats", json::object()},
        {"inspect", {{"target", "x"}}},
        {"media_info", json::object()},
        {"sync_screens", {{"screens", json::array()}}},   // rejected inside its task
        {"desktop_icons_place", {{"moves", A(A("a", 1, 2))}}},
    };
    std::vector<shell::FakeCallPtr> pending;
    for (int i = 0; i < 50; ++i) {
        // The five entries are taken in turn, so 50 calls make ten of each.
        const auto& [name, args] = calls[i % calls.size()];
        pending.push_back(sh.call("main", name, args));
        // True for i = 0, 10, 20, 30 and 40. These five immediate calls must be answered on the
        // spot while tasks are still pending, without the loop being pumped.
        if (i % 10 == 0) {
            auto now = sh.call("main", "hide_nusk");   // immediate calls in between
            EXPECT_TRUE(now->answered());
        }
    }
    // Waits for all 50 together and not one by one, so the tasks are free to finish in any order.
    ASSERT_TRUE(sh.pump_until([&] {
        return std::all_of(pending.begin(), pending.end(), [](const auto& c) { return c->answered(); });
    }));
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto& c = pending[i];
        EXPECT_EQ(c->respond_calls.load(), 1) << i;
        EXPECT_EQ(c->deliveries.load(), 1) << i;
        EXPECT_FALSE(c->delivered_off_main.load()) << i;
        // The same modulo as when the calls were made, so each answer is checked against the
        // command that was really sent; an answer given to the wrong call would show.
        const std::string& name = calls[i % calls.size()].first;
        if (name == "inspect") {
            // "x" holds no "://" and is looked up as a path, which does not exist here. The
            // inspection therefore succeeds with the kind "missing" and no icon.
            EXPECT_EQ(c->value(), json({{"kind", "missing"}, {"icon", nullptr}})) << i;
            continue;
        }
        if (name == "media_info") {
            EXPECT_TRUE(c->ok()) << i;
            // The media model was loaded without sessions, so null is the correct successful
            // answer.
            EXPECT_EQ(c->value(), nullptr) << i;
            continue;
        }
        if (name == "sys_stats") {
            // The figures depend on the machine, so only the presence of "disks" is checked. The
            // value is looked into only when the call succeeded.
            EXPECT_TRUE(c->ok() && c->value().contains("disks")) << i << " " << c->error();
            continue;
        }
        // Only the failing commands get this far. Both sync_screens and desktop_icons_place have
        // their own text; the last branch is for a name added to the list without an expectation
        // here.
        std::string expected = name == "sync_screens"          ? missing("veilScreens", name)
                               : name == "desktop_icons_place" ? std::string(NO_LISTVIEW)
                                                               : unavailable(name);
        EXPECT_EQ(c->error(), expected) << i;
    }
    // Nothing further arrives later.
    sh.pump();
    for (const auto& c : pending) EXPECT_EQ(c->deliveries.load(), 1);
}

namespace {

// A flood of one task command: the calls beyond the bound are answered at once
// with the busy text, the waiting ones all get their own answer, and their
// places come back once answered.
TEST_F(BridgeTest, CallsBeyondTheWaitingBoundAreAnsweredBusyAtOnce) {
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m: the model reads it on its own thread while the test sets it from this one.
    bool release = false;
    // Holds each curl run until the flag is set, so no fetch can end and free a place while the
    // flood is being counted. The lambda refers to the test's local variables, which must outlive
    // its use.
    win::on_linux::set_program_model("curl", [&](const win::ProgramLaunch&) {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
        return win::on_linux::ProgramResult{0, "corps", ""};
    });
    std::vector<shell::FakeCallPtr> calls;
    // 300 calls more than may wait; with the 256 named in the busy text this makes 556. The
    // addresses are spread over three hosts, yet the bound is on the command as a whole.
    const std::size_t flood = CALLS_WAITING_LIMIT + 300;
    for (std::size_t i = 0; i < flood; ++i)
        calls.push_back(sh.call("main", "fetch_text", {{"url", "https://h" + std::to_string(i % 3) + ".test/"}}));
    // The surplus is answered before any fetch ends.
    ASSERT_TRUE(sh.pump_until([&] {
        // Exactly 300 must be answered while every fetch is held. Fewer would mean that surplus
        // calls are waiting, more that calls within the bound were turned away.
        return std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c->answered(); }) == 300;
    }));
    // Places go in order of arrival: the first calls up to the limit keep waiting and the later
    // ones are refused.
    for (std::size_t i = 0; i < CALLS_WAITING_LIMIT; ++i) EXPECT_FALSE(calls[i]->answered()) << i;
    for (std::size_t i = CALLS_WAITING_LIMIT; i < flood; ++i)
        EXPECT_EQ(calls[i]->error(), "Ombrelune est occupé : 256 appels « fetch_text » attendent déjà leur réponse.") << i;
    // Another command keeps its own places.
    EXPECT_TRUE(call("media_info", json::object())->ok());
    {
        // The flag changes under the mutex, so a model that has just tested it and is about to
        // sleep cannot miss the notification that follows.
        std::lock_guard lock(m);
        release = true;
    }
    // Wakes all the held runs at once; those that start later find the flag already set and do not
    // wait.
    cv.notify_all();
    ASSERT_TRUE(sh.pump_until([&] { return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->answered(); }); }));
    // Each call that was allowed to wait receives the real text, so none was dropped or answered
    // as busy later.
    for (std::size_t i = 0; i < CALLS_WAITING_LIMIT; ++i) EXPECT_EQ(calls[i]->value(), "corps") << i;
    // Every place is given back: a new call waits its turn again.
    EXPECT_EQ(call("fetch_text", {{"url", "https://h.test/"}})->value(), "corps");
    // Removes the model before the test returns, since it refers to the local mutex, condition and
    // flag; a later curl run would otherwise use variables that are gone.
    win::on_linux::set_program_model("curl", {});
}

}  // namespace
