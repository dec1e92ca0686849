// The desktop peek watcher on the fake shell and the Linux backend: the
// desktop in front raises the board windows that fill their screen or that no
// other program's window covers, once; another program in front lowers them
// again; the program's own windows and desktop mode off change nothing.
#include "windows/peek.h"

#include "platform/fake/fake_shell.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/linux/fixture/session.h"
#include "platform/win/foreground.h"
#include "platform/win/window_tree.h"
#include "windows/desktop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

const shell::Monitor SCREEN{"DUMMY0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
const shell::Monitor SIDE{"DUMMY1", {1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, 1.0, false};

// A program's window, centred over the work area of the first screen unless moved.
json other_window(json extra = json::object()) {
    json w = {{"hwnd", 4096}, {"pid", 4242}, {"title", "Rapport.txt - Bloc-notes"}, {"class", "Notepad"},
              {"rect", {{"x", 600}, {"y", 300}, {"width", 800}, {"height", 500}}}};
    w.update(extra);
    return w;
}

class Peek : public ::testing::Test {
protected:
    shell::FakeShell sh;
    const windows::MainRunner direct = [](const std::function<void()>& fn) { fn(); };

    void SetUp() override {
        windows::DESKTOP_MODE.store(true);
        windows::DESKTOP_FRONT.store(false);
        windows::PEEK_RAISED.store(false);
        sh.set_monitors({SCREEN, SIDE});
        board("main", 0, 0, 1920, 1040);        // fitted to the work area
        board("nusk-1", 1920, 0, 1280, 1024);   // a transparent screen's whole monitor
    }
    void TearDown() override {
        win::watch_foreground(nullptr);
        windows::DESKTOP_MODE.store(false);
        win::on_linux::reset();
    }

    void board(const std::string& label, int x, int y, int w, int h) {
        shell::WindowConfig c;
        c.label = label;
        c.decorations = false;
        ASSERT_FALSE(sh.create_window(c));
        sh.set_position(label, x, y);
        sh.set_size(label, w, h);
        sh.set_always_on_bottom(label, true);
    }
    void session(const json& windows) {
        win::on_linux::load_fixture({{"desktop", {{"layout", "progman"}, {"items", json::array()}}},
                                {"processes", {{{"pid", 4242}, {"image", "C:\\Windows\\notepad.exe"}}}},
                                {"windows", windows}});
    }
    void desktop_in_front() { ASSERT_TRUE(win::on_linux::set_foreground_window(win::FindWindowW(u"Progman", nullptr))); }
    bool raised(const std::string& label) {
        auto w = sh.window(label);
        return w && w->always_on_top && !w->always_on_bottom && w->visible;
    }
    bool lowered(const std::string& label) {
        auto w = sh.window(label);
        return w && !w->always_on_top && w->always_on_bottom;
    }
};

TEST_F(Peek, TheDesktopInFrontRaisesWhatNoOtherProgramCovers) {
    struct Case {
        const char* what;
        json windows;
        bool main_raised;
    };
    const Case cases[] = {
        {"no other window", json::array(), true},
        {"a window with its centre over the board", json::array({other_window()}), false},
        {"its centre beside the board, on the other screen", json::array({other_window({{"rect", {{"x", 2200}, {"y", 100}, {"width", 400}, {"height", 300}}}})}), true},
        {"minimized", json::array({other_window({{"minimized", true}})}), true},
        {"hidden", json::array({other_window({{"visible", false}})}), true},
        {"without a title", json::array({other_window({{"title", ""}})}), true},
        {"a tool window", json::array({other_window({{"toolwindow", true}})}), true},
        {"cloaked", json::array({other_window({{"cloaked", 2}})}), true},
        {"the taskbar", json::array({other_window({{"class", "Shell_TrayWnd"}})}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        windows::PEEK_RAISED.store(false);
        for (const char* label : {"main", "nusk-1"}) {
            sh.set_always_on_top(label, false);
            sh.set_always_on_bottom(label, true);
        }
        session(c.windows);
        desktop_in_front();
        windows::peek_tick(sh, direct);
        EXPECT_EQ(raised("main"), c.main_raised);
        EXPECT_EQ(lowered("main"), !c.main_raised);
        // The whole-screen board always comes forward, covered or not.
        EXPECT_TRUE(raised("nusk-1"));
        EXPECT_TRUE(windows::PEEK_RAISED.load());
        EXPECT_TRUE(windows::DESKTOP_FRONT.load());
    }
}

TEST_F(Peek, RaisesOnceAndLowersWhenAnotherProgramComesToTheFront) {
    session(json::array({other_window({{"rect", {{"x", 2200}, {"y", 100}, {"width", 400}, {"height", 300}}}})}));
    desktop_in_front();
    windows::peek_tick(sh, direct);
    ASSERT_TRUE(raised("main"));

    // The user sends the board back by another way; the desktop is still in front: no second raise.
    windows::set_desk_front(sh, false, false);
    windows::peek_tick(sh, direct);
    EXPECT_TRUE(lowered("main"));

    // The program's own window (the settings) in front changes nothing.
    desktop_in_front();
    windows::PEEK_RAISED.store(false);
    windows::peek_tick(sh, direct);
    ASSERT_TRUE(raised("main"));
    ASSERT_TRUE(win::on_linux::set_foreground_window(win::register_own_window("settings")));
    windows::peek_tick(sh, direct);
    EXPECT_TRUE(raised("main"));
    EXPECT_TRUE(windows::PEEK_RAISED.load());

    // Another program in front: every board window back at the bottom.
    ASSERT_TRUE(win::on_linux::set_foreground_window(reinterpret_cast<win::HWND>(std::uintptr_t{4096})));
    windows::peek_tick(sh, direct);
    EXPECT_TRUE(lowered("main"));
    EXPECT_TRUE(lowered("nusk-1"));
    EXPECT_FALSE(windows::PEEK_RAISED.load());
    EXPECT_FALSE(windows::DESKTOP_FRONT.load());
    win::unregister_own_window("settings");
}

// A click on the desktop takes the focus from the board, whose page asks to
// send the boards back just as the watcher brings them forward: the desktop
// in front keeps them there, with the settings window above them.
TEST_F(Peek, TheBoardsFocusLostToTheDesktopKeepsThemInFront) {
    shell::set_app_shell(&sh);
    shell::WindowConfig c;
    c.label = "settings";
    c.always_on_top = true;
    ASSERT_FALSE(sh.create_window(c));
    sh.show_window("settings");
    session(json::array());
    desktop_in_front();
    windows::peek_tick(sh, direct);
    ASSERT_TRUE(raised("main"));

    ASSERT_TRUE(commands::desktop_front(false).ok);
    EXPECT_TRUE(raised("main"));
    EXPECT_TRUE(raised("nusk-1"));
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());
    EXPECT_TRUE(sh.window("settings")->always_on_top);

    // From the board itself in front (Escape on it), the same request sends them back.
    ASSERT_TRUE(win::on_linux::set_foreground_window(win::register_own_window("main")));
    ASSERT_TRUE(commands::desktop_front(false).ok);
    EXPECT_TRUE(lowered("main"));
    EXPECT_TRUE(lowered("nusk-1"));
    EXPECT_FALSE(windows::DESKTOP_FRONT.load());
    EXPECT_FALSE(sh.window("settings")->always_on_top);
    win::unregister_own_window("main");
    shell::set_app_shell(nullptr);
}

TEST_F(Peek, DesktopModeOffNeverRaises) {
    session(json::array());
    desktop_in_front();
    windows::PEEK_RAISED.store(true);
    windows::DESKTOP_MODE.store(false);
    windows::peek_tick(sh, direct);
    EXPECT_FALSE(windows::PEEK_RAISED.load());
    EXPECT_TRUE(lowered("main"));
    EXPECT_TRUE(lowered("nusk-1"));
}

// The watcher has no tick: it looks again only when told. The layer tells it
// of each change of GetForegroundWindow's answer, and of nothing else.
TEST_F(Peek, TheForegroundWatchIsToldOfEachChangeOnly) {
    int told = 0;
    win::watch_foreground([&] { ++told; });
    session(json::array({other_window()}));
    const auto other = reinterpret_cast<win::HWND>(std::uintptr_t{4096});
    const auto progman = win::FindWindowW(u"Progman", nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        int told;
    };
    const Step steps[] = {
        {"the desktop comes in front", [&] { ASSERT_TRUE(win::on_linux::set_foreground_window(progman)); }, 1},
        {"the desktop again", [&] { ASSERT_TRUE(win::on_linux::set_foreground_window(progman)); }, 0},
        {"another program", [&] { ASSERT_TRUE(win::on_linux::set_foreground_window(other)); }, 1},
        {"a board takes the focus", [&] { win::own_window_focus("main", true); }, 1},
        {"the board loses it: no window", [&] { win::own_window_focus("main", false); }, 1},
        {"it loses it again", [&] { win::own_window_focus("main", false); }, 0},
        {"a window that is not in front goes", [&] { win::unregister_own_window("main"); }, 0},
        {"the settings in front, then gone", [&] {
             win::own_window_focus("settings", true);
             win::unregister_own_window("settings");
         }, 2},
        {"a session whose foreground is the other program", [&] {
             win::on_linux::load_fixture({{"processes", {{{"pid", 4242}, {"image", "C:\\Windows\\notepad.exe"}}}},
                                          {"windows", json::array({other_window()})}, {"foreground", 4096}});
         }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        told = 0;
        step.act();
        EXPECT_EQ(told, step.told);
    }
}

TEST_F(Peek, TheWatcherWakesAtAForegroundChangeAndAtAChangeOfMode) {
    win::watch_foreground(windows::wake_peek_watcher);
    session(json::array({other_window()}));
    // A count no wake can reach answers the current one at once.
    std::uint64_t seen = windows::wait_for_peek_wake(UINT64_MAX);
    desktop_in_front();
    seen = windows::wait_for_peek_wake(seen);   // returns: a wake came
    windows::store_desktop_mode(false);
    seen = windows::wait_for_peek_wake(seen);
    windows::store_desktop_mode(false);         // no change of mode: no wake
    windows::wake_peek_watcher();
    EXPECT_EQ(windows::wait_for_peek_wake(seen), seen + 1);
}

}  // namespace
