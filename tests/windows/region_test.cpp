// The click-through region: the rectangles a window is given, kept inside its
// client area without any overflow, and the command's answers.
#include "windows/region.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "base/control_registry.h"
#include "platform/win/own_windows.h"
#include "platform/win/linux/fixture/handlers.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/linux/model/regions.h"
#include "startup.h"

#include <gtest/gtest.h>

#include <climits>

namespace shell {
// Found by the comparisons of vectors of rectangles below.
static bool operator==(const RegionRect& a, const RegionRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.r == b.r;
}
}  // namespace shell

using shell::RegionRect;

namespace {

TEST(ClampRegion, KeepsRectanglesInsideTheClientArea) {
    struct Case {
        const char* what;
        RegionRect in;
        std::vector<RegionRect> out;
    };
    const Case cases[] = {
        {"inside: unchanged", {15, 30, 150, 75, 18}, {{15, 30, 150, 75, 18}}},
        {"across the right and bottom edges: cut", {700, 500, 300, 300, 0}, {{700, 500, 100, 100, 0}}},
        {"left of the window: cut at 0", {-50, 10, 100, 20, 4}, {{0, 10, 50, 20, 4}}},
        {"radius beyond half the smaller side", {0, 0, 100, 20, 50}, {{0, 0, 100, 20, 10}}},
        {"negative radius: square", {0, 0, 10, 10, -3}, {{0, 0, 10, 10, 0}}},
        {"zero width", {10, 10, 0, 10, 0}, {}},
        {"negative height", {10, 10, 10, -5, 0}, {}},
        {"x + w past INT32_MAX", {INT_MAX - 5, 0, INT_MAX, 10, 0}, {}},
        {"wholly outside", {900, 0, 10, 10, 0}, {}},
        {"the extreme corner", {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windows::clamp_region({c.in}, 800, 600), c.out);
    }
}

// The shell's window reports reach the Linux backend and its regions
// come back as the shell's input shapes, as start-up wires them.
class Region : public ::testing::Test {
protected:
    shell::FakeShell sh;
    void SetUp() override {
        sh.set_command_handler(dispatch_command);
        sh.set_window_event_handler(with_own_windows([](shell::Shell&, const std::string&, shell::WindowEvent, bool&) {}));
        hand_regions_to(sh);
        shell::set_app_shell(&sh);
        sh.set_frame(30, 4);
        open("nusk-0", false);
    }
    void TearDown() override {
        win::set_own_region_sink({});
        for (const auto& label : sh.window_labels()) win::unregister_own_window(label);
        shell::set_app_shell(nullptr);
    }
    void open(const std::string& label, bool decorated) {
        shell::WindowConfig w;
        w.label = label;
        w.decorations = decorated;
        w.width = 800;
        w.height = 600;
        ASSERT_FALSE(sh.create_window(w));
        sh.pump();
    }
    CommandResult set(const std::string& label, json rects) {
        auto c = sh.call("main", "set_input_region", {{"label", label}, {"rects", std::move(rects)}});
        return c->result.value_or(CommandResult::failure("no answer"));
    }
};

TEST_F(Region, TheWindowTakesInputWhereTheListSays) {
    EXPECT_EQ(set("nusk-9", json::array()).error, "fenêtre absente");
    ASSERT_TRUE(set("nusk-0", json::array({json::array({10, 20, 100, 50, 12}), json::array({0, 0, 0, 0, 0})})).ok);
    EXPECT_EQ(sh.window("nusk-0")->input_region, (std::vector<RegionRect>{{10, 20, 100, 50, 12}}));
    // A list with nothing left takes no input at all, unlike [].
    ASSERT_TRUE(set("nusk-0", json::array({json::array({10, 20, 0, 50, 0})})).ok);
    EXPECT_EQ(sh.window("nusk-0")->input_region, (std::vector<RegionRect>{{0, 0, 0, 0, 0}}));
    ASSERT_TRUE(set("nusk-0", json::array()).ok);
    EXPECT_TRUE(sh.window("nusk-0")->input_region.empty());
    // The same [] again changes nothing.
    ASSERT_TRUE(set("nusk-0", json::array()).ok);
    EXPECT_TRUE(sh.window("nusk-0")->input_region.empty());
}

// A page sends one rectangle per compartment or zone: ten thousand are all
// taken, one more refuses the whole list and leaves the region as it was.
TEST_F(Region, TheLongestListIsTakenWholeAndALongerOneRefused) {
    const auto grid = [](int n) {
        json list = json::array();
        for (int i = 0; i < n; ++i) list.push_back(json::array({(i % 100) * 8, (i / 100) * 6, 3, 3, 0}));
        return list;
    };
    ASSERT_TRUE(set("nusk-0", grid(10'000)).ok);
    ASSERT_EQ(sh.window("nusk-0")->input_region.size(), 10'000u);
    EXPECT_EQ(sh.window("nusk-0")->input_region.back(), (RegionRect{792, 594, 3, 3, 0}));
    EXPECT_EQ(set("nusk-0", grid(10'001)).error, "Trop de rectangles pour la zone cliquable : 10001 reçus, au plus 10000.");
    EXPECT_EQ(sh.window("nusk-0")->input_region.size(), 10'000u);
}

// The region lives in the session in window coordinates, past the frame of
// a decorated window, and no region object of the command is left behind.
TEST_F(Region, TheSessionHitTestsTheRegionPastTheFrame) {
    open("main", true);
    const unsigned held = win::on_linux::live_regions();
    ASSERT_TRUE(set("main", json::array({json::array({10, 20, 100, 50, 0}), json::array({300, 0, 20, 20, 5})})).ok);
    EXPECT_EQ(win::on_linux::live_regions(), held);
    EXPECT_EQ(sh.window("main")->input_region, (std::vector<RegionRect>{{10, 20, 100, 50, 0}, {300, 0, 20, 20, 5}}));
    const win::HRGN copy = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(win::GetWindowRgn(win::own_window("main"), copy), win::COMPLEXREGION);
    // Client (10, 20) is (14, 50) of the window with its 4-pixel side and 30-pixel title bar.
    EXPECT_TRUE(win::PtInRegion(copy, 14, 50));
    EXPECT_FALSE(win::PtInRegion(copy, 13, 50));
    EXPECT_TRUE(win::PtInRegion(copy, 113, 99));
    EXPECT_FALSE(win::PtInRegion(copy, 114, 99));
    win::DeleteObject(copy);
}

// The control channel sees each window as the shell last reported it, its
// region in client coordinates, and asks for closes as the user would.
TEST_F(Region, TheControlChannelListsHitTestsAndClosesTheWindows) {
    win::on_linux::register_window_handlers();
    register_close_request(sh);
    auto ask = [](const std::string& cmd, const json& args) {
        const json a = json::parse(control::handle_line(json{{"id", 1}, {"cmd", cmd}, {"args", args}}.dump()));
        EXPECT_TRUE(a["ok"]) << cmd << ": " << a.dump();
        return a["result"];
    };
    auto record = [&](const std::string& label) {
        for (const auto& w : ask("windows.list", json::object()))
            if (w["label"] == label) return w;
        return json();
    };
    open("main", true);
    const json main = record("main");
    EXPECT_EQ(main["decorated"], true);
    EXPECT_EQ(main["band"], "normal");
    EXPECT_EQ(main["taskbar"], true);
    EXPECT_EQ(main["region"], nullptr);
    EXPECT_EQ(main["client"]["x"].get<int>() - main["outer"]["x"].get<int>(), 4);
    EXPECT_EQ(main["client"]["y"].get<int>() - main["outer"]["y"].get<int>(), 30);

    // Flags changed by the commands reach the record through the shell's reports.
    sh.set_always_on_bottom("main", true);
    sh.set_skip_taskbar("main", true);
    ASSERT_FALSE(sh.set_decorations("main", false));
    sh.hide_window("main");
    sh.pump();
    const json changed = record("main");
    EXPECT_EQ(changed["band"], "below");
    EXPECT_EQ(changed["taskbar"], false);
    EXPECT_EQ(changed["decorated"], false);
    EXPECT_EQ(changed["visible"], false);

    ASSERT_TRUE(set("nusk-0", json::array({json::array({10, 20, 100, 50, 12})})).ok);
    EXPECT_EQ(record("nusk-0")["region"], json::parse("[[10, 20, 100, 50, 12]]"));
    EXPECT_EQ(ask("windows.hit", {{"label", "nusk-0"}, {"x", 60}, {"y", 45}}), true);
    EXPECT_EQ(ask("windows.hit", {{"label", "nusk-0"}, {"x", 10}, {"y", 20}}), false);   // the rounded corner
    EXPECT_EQ(ask("windows.hit", {{"label", "nusk-0"}, {"x", 300}, {"y", 300}}), false);
    EXPECT_EQ(ask("windows.hit", {{"label", "main"}, {"x", 300}, {"y", 300}}), true);   // no region: all of it

    // Nothing prevents this close: the window goes, and its record with it.
    ask("windows.close", {{"label", "nusk-0"}});
    sh.pump();
    EXPECT_FALSE(sh.has_window("nusk-0"));
    EXPECT_TRUE(record("nusk-0").is_null());
    const json a = json::parse(control::handle_line(R"({"id": 2, "cmd": "windows.close", "args": {"label": "nusk-0"}})"));
    EXPECT_FALSE(a["ok"]);
    // The handler holds this test's shell: it goes with it.
    control::register_handler("windows.close", [](const json&) -> json { throw control::Error("no shell"); });
}

}  // namespace
