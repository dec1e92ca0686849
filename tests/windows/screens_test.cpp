// Screens on the fake shell: the screen list and its keys, the query encoding,
// and the screen windows that sync_screens keeps, one per wanted screen.
#include "windows/screens.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "platform/shell/monitors_changed.h"
#include "windows/desktop.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>

using shell::Monitor;
using shell::Rect;

namespace {

TEST(UrlEncode, KeepsUnreservedBytesAndEncodesEveryOtherOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"pos:-1920,0", "pos%3A-1920%2C0"},
        {"é", "%C3%A9"},
        {"a b~c", "a%20b%7Ec"},
        {"AZaz09-._", "AZaz09-._"},
        {"", ""},
        {"?screen=&x", "%3Fscreen%3D%26x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(windows::url_encode(in), out) << in;
}

// The left monitor at negative x, listed after the primary one.
const Monitor PRIMARY{"DUMMY0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
const Monitor LEFT{"", {-1920, 0, 1920, 1200}, {-1920, 0, 1920, 1160}, 1.25, false};
const Monitor RIGHT{"DUMMY1", {1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, 1.0, false};

class Screens : public ::testing::Test {
protected:
    shell::FakeShell sh;

    // Numbers are never reused in a process: the windows of this test are
    // counted from the number the first one takes.
    std::uint32_t first = 0;
    std::string nusk(std::uint32_t n) const { return "nusk-" + std::to_string(first + n); }

    void SetUp() override {
        first = windows::next_screen_window_number();
        windows::DESKTOP_FRONT.store(false);
        sh.set_monitors({PRIMARY, LEFT, RIGHT});
        sh.set_command_handler(dispatch_command);
        shell::set_app_shell(&sh);
    }
    void TearDown() override { shell::set_app_shell(nullptr); }

    void sync(std::vector<std::string> screens, std::vector<std::string> veil = {}) {
        auto c = sh.call("main", "sync_screens", {{"screens", screens}, {"veilScreens", veil}});
        ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
        ASSERT_TRUE(c->ok()) << c->error();
        sh.pump();
    }
    std::vector<std::string> screen_windows() const {
        std::vector<std::string> out;
        for (const auto& l : sh.window_labels())
            if (l.rfind("nusk-", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Screens, ListedInEnumerationOrderWithPositionKeys) {
    auto c = sh.call("main", "list_screens");
    ASSERT_TRUE(c->ok());
    const json& list = c->value();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].dump(), R"({"key":"pos:0,0","device":"DUMMY0","name":"Écran 1","width":1920,"height":1080,"x":0,"y":0,"scale":1.0,"primary":true})");
    EXPECT_EQ(list[1]["key"], "pos:-1920,0");
    EXPECT_EQ(list[1]["name"], "Écran 2");
    EXPECT_EQ(list[1]["device"], "");
    EXPECT_EQ(list[1]["scale"], 1.25);
    EXPECT_EQ(list[1]["primary"], false);

    sh.set_monitors({});
    EXPECT_EQ(sh.call("main", "list_screens")->value(), json::array());
}

TEST_F(Screens, MonitorByKeyFallsBackToThePrimaryOne) {
    EXPECT_EQ(windows::monitor_by_key(sh, "pos:-1920,0")->rect.x, -1920);
    EXPECT_TRUE(windows::monitor_by_key(sh, "pos:5,5")->primary);
    EXPECT_TRUE(windows::monitor_by_key(sh, std::string())->primary);
    EXPECT_TRUE(windows::monitor_by_key(sh, std::nullopt)->primary);
    sh.set_monitors({LEFT});
    EXPECT_FALSE(windows::monitor_by_key(sh, "pos:0,0").has_value());
}

TEST_F(Screens, OneWindowPerWantedScreenNumbersNeverReused) {
    // A key given twice makes one window, framed to the work area, or to the
    // whole monitor when the screen is transparent.
    sync({"pos:1920,0", "pos:1920,0", "pos:-1920,0"}, {"pos:-1920,0"});
    ASSERT_EQ(screen_windows(), (std::vector<std::string>{nusk(0), nusk(1)}));
    auto right = *sh.window(nusk(0));
    EXPECT_EQ(right.config.url, "index.html?screen=pos%3A1920%2C0");
    EXPECT_EQ(right.config.title, "Ombrelune");
    EXPECT_FALSE(right.config.decorations);
    EXPECT_TRUE(right.config.transparent);
    EXPECT_TRUE(right.config.skip_taskbar);
    EXPECT_TRUE(right.always_on_bottom);
    EXPECT_FALSE(right.always_on_top);
    EXPECT_TRUE(right.visible);
    EXPECT_FALSE(right.focused);
    EXPECT_EQ(sh.outer_rect(nusk(0))->height, 984);
    EXPECT_EQ(sh.outer_rect(nusk(1))->height, 1200);
    EXPECT_FALSE(sh.window(nusk(1))->config.shadow);

    // Re-framing follows the transparent list.
    sync({"pos:1920,0", "pos:-1920,0"}, {"pos:1920,0"});
    EXPECT_EQ(sh.outer_rect(nusk(0))->height, 1024);
    EXPECT_EQ(sh.outer_rect(nusk(1))->height, 1160);

    // [] destroys every one; the next window takes the next number.
    sync({});
    EXPECT_TRUE(screen_windows().empty());
    sync({"pos:1920,0"});
    EXPECT_EQ(screen_windows(), (std::vector<std::string>{nusk(2)}));

    // A window the shell lost is made again under a new number.
    sh.destroy_window(nusk(2));
    sh.pump();
    sync({"pos:1920,0"});
    EXPECT_EQ(screen_windows(), (std::vector<std::string>{nusk(3)}));
}

TEST_F(Screens, AnUnpluggedScreenLosesItsWindowAndGetsANewOneWhenPluggedBack) {
    sync({"pos:1920,0"});
    ASSERT_EQ(screen_windows(), (std::vector<std::string>{nusk(0)}));
    sh.set_monitors({PRIMARY});
    sync({"pos:1920,0", "pos:-1920,0"});
    EXPECT_EQ(screen_windows(), std::vector<std::string>{});
    // Not even the primary monitor: nothing is made.
    sh.set_monitors({});
    sync({"pos:1920,0", "pos:0,0"});
    EXPECT_EQ(screen_windows(), std::vector<std::string>{});
    sh.set_monitors({PRIMARY, RIGHT});
    sync({"pos:1920,0"});
    EXPECT_EQ(screen_windows(), (std::vector<std::string>{nusk(1)}));
    EXPECT_EQ(sh.outer_rect(nusk(1))->x, 1920);
}

// What start-up installs: a change of the monitors applies the page's last
// request again at once, without waiting for the page.
TEST_F(Screens, AMonitorChangeRefitsOrRemovesTheScreenWindowsAtOnceInDesktopMode) {
    shell::set_monitors_handler(windows::on_monitors_changed);
    windows::DESKTOP_MODE.store(true);
    sync({"pos:1920,0", "pos:-1920,0"}, {"pos:1920,0"});
    ASSERT_EQ(screen_windows(), (std::vector<std::string>{nusk(0), nusk(1)}));
    const auto gone = [&](const std::string& label) { return [&sh = sh, label] { return !sh.has_window(label); }; };

    // The right monitor unplugged, the left one moved further left.
    const Monitor moved{"", {-2560, 0, 2560, 1440}, {-2560, 0, 2560, 1400}, 1.0, false};
    sh.set_monitors({PRIMARY, moved});
    ASSERT_TRUE(sh.pump_until(gone(nusk(0))));
    EXPECT_EQ(sh.emitted("screens-changed").size(), 1u);
    // The left screen's key named the old position: its window goes too.
    ASSERT_TRUE(sh.pump_until(gone(nusk(1))));

    // Plugged back: the right screen has a transparent window on its whole monitor again.
    sh.set_monitors({PRIMARY, LEFT, RIGHT});
    ASSERT_TRUE(sh.pump_until([&] { return screen_windows().size() == 2; }));
    for (const auto& label : screen_windows()) {
        const auto outer = sh.outer_rect(label);
        ASSERT_TRUE(outer);
        const Rect want = outer->x == 1920 ? RIGHT.rect : LEFT.work_area;
        EXPECT_EQ(std::tie(outer->x, outer->y, outer->width, outer->height), std::tie(want.x, want.y, want.width, want.height)) << label;
    }
    // Every run a change started ends before this shell goes away.
    ASSERT_TRUE(sh.pump_until([] { return windows::pending_screen_resyncs() == 0; }));
    windows::DESKTOP_MODE.store(false);
    shell::set_monitors_handler(nullptr);
}

TEST_F(Screens, ANewWindowJoinsARaisedBoard) {
    windows::DESKTOP_FRONT.store(true);
    sync({"pos:1920,0"});
    auto w = *sh.window(nusk(0));
    EXPECT_TRUE(w.always_on_top);
    EXPECT_FALSE(w.always_on_bottom);
    windows::DESKTOP_FRONT.store(false);
}

}  // namespace

namespace {

TEST_F(Screens, ALongListCostsATripToTheMainLoopPerNewWindowNotPerKey) {
    sync({});   // records left by another test name windows this shell never had
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) keys.push_back("pos:" + std::to_string(100000 + i) + ",0");
    keys.push_back(windows::screen_key(PRIMARY));
    keys.push_back(windows::screen_key(PRIMARY));
    auto c = sh.call("main", "sync_screens", {{"screens", keys}, {"veilScreens", keys}});
    std::size_t trips = 0;
    while (!c->answered()) {
        trips += sh.pump();
        std::this_thread::yield();
    }
    ASSERT_TRUE(c->ok()) << c->error();
    // Counted with the call's own answer and the new window's events; one
    // trip per key would be over two hundred.
    EXPECT_LT(trips, 20u);
    EXPECT_EQ(screen_windows(), std::vector<std::string>{nusk(0)});
}

TEST_F(Screens, AListOverTheBoundIsRefusedBeforeAnythingChanges) {
    sync({windows::screen_key(PRIMARY)});
    for (const bool veil : {false, true}) {
        std::vector<std::string> keys(windows::SCREEN_LIST_MAX + 1, "pos:1,1");
        json screens = veil ? json::array() : json(keys), veils = veil ? json(keys) : json::array();
        auto c = sh.call("main", "sync_screens", {{"screens", screens}, {"veilScreens", veils}});
        ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
        EXPECT_EQ(c->error(), "Trop d'écrans demandés : 257 reçus, au plus 256.");
    }
    sh.pump();
    EXPECT_EQ(screen_windows(), std::vector<std::string>{nusk(0)});
}

}  // namespace
