// Desktop mode on the fake shell: where set_desktop_mode puts "main" for each
// kind of target, the fit against a window frame, the hidden start across the
// page's two pushes, the close handler, the board raised and lowered, and the
// geometry the page records.
#include "windows/desktop.h"
#include "windows/screens.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "platform/win/fixture_env.h"
#include "platform/shell/monitors_changed.h"
#include "windows/hotkeys.h"
#include "windows/setup.h"
#include "windows/tray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using shell::Monitor;
using shell::Rect;

namespace {

bool same(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
::testing::AssertionResult rect_is(const std::optional<Rect>& got, Rect want) {
    if (!got) return ::testing::AssertionFailure() << "no rectangle";
    if (same(*got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got->x << ", " << got->y << ") " << got->width << "x"
                                         << got->height << ", want (" << want.x << ", " << want.y << ") "
                                         << want.width << "x" << want.height;
}

// Two monitors: a primary one at scale 1.5 with a taskbar at its bottom, and
// one on its right.
const Monitor PRIMARY{"DUMMY0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.5, true};
const Monitor RIGHT{"DUMMY1", {1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, 1.0, false};
constexpr int FRAME_TOP = 30, FRAME_SIDE = 4;

class Desktop : public ::testing::Test {
protected:
    shell::FakeShell sh;

    void SetUp() override {
        windows::DESKTOP_MODE.store(false);
        windows::DESKTOP_FRONT.store(false);
        windows::HIDDEN_START.store(false);
        sh.set_monitors({PRIMARY, RIGHT});
        sh.set_frame(FRAME_TOP, FRAME_SIDE);
        sh.set_command_handler(dispatch_command);
        shell::set_app_shell(&sh);
        open("main");
    }
    void TearDown() override {
        // The delayed refits find desktop mode off and do nothing.
        windows::DESKTOP_MODE.store(false);
        shell::set_app_shell(nullptr);
    }

    void open(const std::string& label, bool decorated = true) {
        shell::WindowConfig w;
        w.label = label;
        w.decorations = decorated;
        ASSERT_FALSE(sh.create_window(w));
        sh.pump();
    }
    shell::FakeWindow win(const std::string& label) {
        auto w = sh.window(label);
        EXPECT_TRUE(w.has_value()) << label;
        return w.value_or(shell::FakeWindow{});
    }
    CommandResult mode(json args) {
        auto c = sh.call("main", "set_desktop_mode", std::move(args));
        sh.pump();
        EXPECT_TRUE(c->answered());
        return c->result.value_or(CommandResult::failure("no answer"));
    }
};

struct OnCase {
    const char* what;
    json args;
    Rect outer;
    bool resizable, shadow;
};

TEST_F(Desktop, SwitchedOnMainIsABorderlessBoardFramedToItsMonitor) {
    const OnCase cases[] = {
        {"a key no monitor has: the primary work area", {{"on", true}, {"screen", "pos:9,9"}}, PRIMARY.work_area, true, true},
        {"no key: the primary work area", {{"on", true}}, PRIMARY.work_area, true, true},
        {"its own screen", {{"on", true}, {"screen", "pos:1920,0"}}, RIGHT.work_area, true, true},
        {"a veiled screen: the whole monitor", {{"on", true}, {"screen", "pos:1920,0"}, {"veil", true}}, RIGHT.rect, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sh.maximize("main");
        sh.set_always_on_top("main", true);
        ASSERT_TRUE(mode(c.args).ok);
        const auto w = win("main");
        EXPECT_TRUE(rect_is(sh.outer_rect("main"), c.outer));
        EXPECT_FALSE(w.config.decorations);
        EXPECT_TRUE(w.config.skip_taskbar);
        EXPECT_EQ(w.config.resizable, c.resizable);
        EXPECT_EQ(w.config.shadow, c.shadow);
        EXPECT_FALSE(w.maximized);
        EXPECT_FALSE(w.always_on_top);
        EXPECT_TRUE(w.always_on_bottom);
        EXPECT_TRUE(w.visible);
        EXPECT_TRUE(windows::DESKTOP_MODE.load());
        EXPECT_FALSE(windows::DESKTOP_FRONT.load());
        // Back to an ordinary window for the next case.
        ASSERT_TRUE(mode({{"on", false}}).ok);
        sh.set_shadow("main", true);
    }
}

TEST_F(Desktop, AMonitorChangeFitsMainToItsMonitorAgain) {
    // No screen window asked for: the change concerns "main" alone.
    auto none = sh.call("main", "sync_screens", {{"screens", json::array()}, {"veilScreens", json::array()}});
    ASSERT_TRUE(sh.pump_until([&] { return none->answered(); }));
    shell::set_monitors_handler(windows::on_monitors_changed);
    ASSERT_TRUE(mode({{"on", true}, {"screen", "pos:1920,0"}, {"veil", true}}).ok);
    ASSERT_TRUE(rect_is(sh.outer_rect("main"), RIGHT.rect));
    // Its monitor unplugged: the primary one, whole; plugged back: its own again.
    sh.set_monitors({PRIMARY});
    sh.pump();
    EXPECT_TRUE(rect_is(sh.outer_rect("main"), PRIMARY.rect));
    sh.set_monitors({PRIMARY, RIGHT});
    sh.pump();
    EXPECT_TRUE(rect_is(sh.outer_rect("main"), RIGHT.rect));
    // Outside desktop mode the window manager keeps an ordinary window where it is.
    ASSERT_TRUE(mode({{"on", false}}).ok);
    const auto before = sh.outer_rect("main");
    sh.set_monitors({PRIMARY});
    sh.pump();
    EXPECT_TRUE(rect_is(sh.outer_rect("main"), *before));
    shell::set_monitors_handler(nullptr);
}

TEST_F(Desktop, SwitchedOffMainGoesBackToItsGeometryOrTheDefaultCentredSize) {
    ASSERT_TRUE(mode({{"on", true}}).ok);
    // The centre of `win` on a monitor: the minimum size in physical pixels at (x, y).
    ASSERT_TRUE(mode({{"on", false}, {"win", {{"x", 100}, {"y", 80}, {"w", 200}, {"h", 150}, {"max", false}}}}).ok);
    auto w = win("main");
    EXPECT_TRUE(rect_is(sh.inner_rect("main"), {100 + FRAME_SIDE, 80 + FRAME_TOP, 560, 400}));
    EXPECT_TRUE(w.config.decorations);
    EXPECT_FALSE(w.config.skip_taskbar);
    EXPECT_TRUE(w.config.resizable);
    EXPECT_FALSE(w.always_on_bottom);
    EXPECT_TRUE(w.visible);
    EXPECT_TRUE(w.focused);
    EXPECT_FALSE(windows::DESKTOP_MODE.load());

    // A maximized geometry is maximized again.
    ASSERT_TRUE(mode({{"on", false}, {"win", json::array({100, 80, 1200, 800, true})}}).ok);
    EXPECT_TRUE(win("main").maximized);
    sh.unmaximize("main");

    // The centre on no monitor (one unplugged since): 960 × 640 logical
    // (1440 × 960 at the primary monitor's scale 1.5, where the window is),
    // centred on the whole target monitor by its outer size, the halves
    // truncated toward zero.
    ASSERT_TRUE(mode({{"on", false}, {"screen", "pos:1920,0"}, {"win", {{"x", 5000}, {"y", 80}, {"w", 800}, {"h", 600}, {"max", false}}}}).ok);
    const int outer_w = 1440 + 2 * FRAME_SIDE, outer_h = 960 + FRAME_TOP + FRAME_SIDE;
    EXPECT_TRUE(rect_is(sh.outer_rect("main"), {1920 + (1280 - outer_w) / 2, (1024 - outer_h) / 2, outer_w, outer_h}));
    EXPECT_EQ(sh.outer_rect("main")->x, 1836);

    // No `win`, now on the right monitor at scale 1: 960 × 640 physical,
    // centred on the primary monitor, whole area.
    ASSERT_TRUE(mode({{"on", false}}).ok);
    const auto inner = sh.inner_rect("main");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->width, 960);
    EXPECT_EQ(inner->height, 640);
    const auto outer = sh.outer_rect("main");
    EXPECT_EQ(outer->x, (1920 - outer->width) / 2);
    EXPECT_EQ(outer->y, (1080 - outer->height) / 2);
}

// The desktop peek watcher sleeps in wait_for_desktop_mode while the mode is
// off: switching it on by the command wakes it (a missed wake-up hangs here),
// and while it is on the wait returns at once.
TEST_F(Desktop, TurningTheModeOnWakesWhoWaitsForIt) {
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        windows::wait_for_desktop_mode();
        woke.store(true);
    });
    EXPECT_FALSE(woke.load());
    ASSERT_TRUE(mode({{"on", true}}).ok);
    waiter.join();
    EXPECT_TRUE(woke.load());
    windows::wait_for_desktop_mode();
    ASSERT_TRUE(mode({{"on", false}}).ok);
    EXPECT_FALSE(windows::DESKTOP_MODE.load());
}

TEST_F(Desktop, FailuresLeaveNoHalfBoard) {
    // Without "main": the flags stay as they were.
    windows::DESKTOP_FRONT.store(true);
    sh.destroy_window("main");
    sh.pump();
    EXPECT_EQ(mode({{"on", true}}).error, "fenêtre absente");
    EXPECT_FALSE(windows::DESKTOP_MODE.load());
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());

    // Decorations that cannot be removed: the shell's text, the later steps
    // not run, and desktop mode put back so that "main" still hides on close.
    open("main");
    sh.fail_decorations("la fenêtre garde son cadre");
    EXPECT_EQ(mode({{"on", true}}).error, "la fenêtre garde son cadre");
    EXPECT_FALSE(windows::DESKTOP_MODE.load());
    EXPECT_FALSE(win("main").always_on_bottom);
    EXPECT_FALSE(win("main").config.skip_taskbar);
    // A decorated "main" is an ordinary window again: its close hides it.
    sh.set_window_event_handler(windows::on_window_close);
    sh.user_close("main");
    EXPECT_TRUE(sh.has_window("main"));
    EXPECT_FALSE(win("main").visible);
}

TEST_F(Desktop, FitWindowExactCorrectsForTheFrame) {
    windows::fit_window_exact(sh, "main", {10, 20, 800, 600});
    EXPECT_TRUE(rect_is(sh.outer_rect("main"), {10, 20, 800, 600}));
    EXPECT_TRUE(rect_is(sh.inner_rect("main"), {10 + FRAME_SIDE, 20 + FRAME_TOP, 800 - 2 * FRAME_SIDE, 600 - FRAME_TOP - FRAME_SIDE}));
    // The corrected inner size never goes below 100 pixels.
    windows::fit_window_exact(sh, "main", {0, 0, 20, 20});
    EXPECT_EQ(sh.inner_rect("main")->width, 100);
    EXPECT_EQ(sh.inner_rect("main")->height, 100);
    // A frameless window matches on the first placement.
    open("nusk-0", false);
    windows::fit_window_exact(sh, "nusk-0", {1920, 0, 1280, 984});
    EXPECT_TRUE(rect_is(sh.outer_rect("nusk-0"), {1920, 0, 1280, 984}));
}

TEST_F(Desktop, HiddenStartHoldsEveryBoardWindowUntilTheFirstShow) {
    ASSERT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {"--hidden"}));
    EXPECT_FALSE(win("main").visible);
    // The page pushes twice at start; neither shows "main", a maximized
    // geometry included.
    ASSERT_TRUE(mode({{"on", false}, {"win", json::array({100, 80, 1200, 800, true})}}).ok);
    EXPECT_FALSE(win("main").visible);
    ASSERT_TRUE(mode({{"on", true}}).ok);
    EXPECT_FALSE(win("main").visible);
    // A screen window made under the hold stays hidden too.
    auto sync = sh.call("main", "sync_screens", {{"screens", {"pos:1920,0"}}, {"veilScreens", json::array()}});
    ASSERT_TRUE(sh.pump_until([&] { return sync->answered(); }));
    ASSERT_TRUE(sh.has_window("nusk-0"));
    EXPECT_FALSE(win("nusk-0").visible);

    // The first show brings every board window forward and ends the hold.
    ASSERT_TRUE(sh.call("main", "desktop_front", {{"front", true}})->ok());
    sh.pump();
    EXPECT_TRUE(win("main").visible);
    EXPECT_TRUE(win("nusk-0").visible);
    EXPECT_TRUE(win("main").always_on_top);
    ASSERT_TRUE(mode({{"on", false}}).ok);
    EXPECT_TRUE(win("main").visible);
}

TEST_F(Desktop, OnlyTheExactHiddenArgumentHidesMain) {
    for (const char* arg : {"--Hidden", "--hidden=1", "hidden", "-hidden"}) {
        SCOPED_TRACE(arg);
        shell::FakeShell fresh;
        shell::WindowConfig w;
        w.label = "main";
        ASSERT_FALSE(fresh.create_window(w));
        ASSERT_FALSE(windows::setup_app(fresh, "Control+Shift+Space", {"--autre", arg}));
        EXPECT_TRUE(fresh.is_visible("main"));
        EXPECT_FALSE(windows::HIDDEN_START.load());
    }
}

TEST_F(Desktop, CloseRequestsOnBoardWindowsAreRefused) {
    sh.set_window_event_handler(windows::on_window_close);
    for (const char* label : {"nusk-0", "settings", "alert-1", "identify-0", "nusk"}) open(label);
    struct Case {
        const char* label;
        bool desktop;
        bool exists_after, visible_after;
    };
    const Case cases[] = {
        {"nusk-0", false, true, false}, {"main", true, true, true},           {"nusk-0", true, true, true},
        {"main", false, true, false},
        {"settings", true, false, false}, {"alert-1", false, false, false}, {"identify-0", false, false, false},
        {"nusk", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (c.desktop ? " in desktop mode" : ""));
        windows::DESKTOP_MODE.store(c.desktop);
        sh.show_window(c.label);
        sh.user_close(c.label);
        EXPECT_EQ(sh.has_window(c.label), c.exists_after);
        if (c.exists_after) {
            EXPECT_EQ(win(c.label).visible, c.visible_after);
        }
    }
    // Only the tray's "Quitter" ends the program.
    EXPECT_FALSE(sh.exit_code().has_value());
    windows::DESKTOP_MODE.store(false);
}

TEST_F(Desktop, TheBoardComesForwardAndGoesBackTogether) {
    open("nusk-0", false);
    open("settings");
    ASSERT_TRUE(mode({{"on", true}}).ok);

    // Outside desktop mode nothing changes, not even the flag.
    windows::DESKTOP_MODE.store(false);
    ASSERT_TRUE(sh.call("main", "desktop_front", {{"front", true}})->ok());
    EXPECT_FALSE(windows::DESKTOP_FRONT.load());
    EXPECT_FALSE(win("main").always_on_top);
    windows::DESKTOP_MODE.store(true);

    ASSERT_TRUE(sh.call("main", "desktop_front", {{"front", true}})->ok());
    sh.pump();
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());
    for (const char* label : {"main", "nusk-0"}) {
        SCOPED_TRACE(label);
        EXPECT_TRUE(win(label).always_on_top);
        EXPECT_FALSE(win(label).always_on_bottom);
    }
    // One board window at most takes the focus, and never a settings window;
    // the settings window shown stays above the raised boards, in reach.
    EXPECT_EQ(int(win("main").focused) + int(win("nusk-0").focused), 1);
    EXPECT_FALSE(win("settings").focused);
    EXPECT_TRUE(win("settings").always_on_top);

    // Focus loss lowers every board window, the one that kept it included.
    ASSERT_TRUE(sh.call("nusk-0", "desktop_front", {{"front", false}})->ok());
    EXPECT_FALSE(win("settings").always_on_top);
    for (const char* label : {"main", "nusk-0"}) {
        EXPECT_FALSE(win(label).always_on_top);
        EXPECT_TRUE(win(label).always_on_bottom);
    }

    // "Voir le vrai bureau": every board window hides, desktop mode stays on,
    // and the show/hide hotkey brings them back.
    ASSERT_TRUE(sh.call("main", "hide_nusk")->ok());
    EXPECT_FALSE(win("main").visible);
    EXPECT_FALSE(win("nusk-0").visible);
    EXPECT_TRUE(win("settings").visible);
    EXPECT_TRUE(windows::DESKTOP_MODE.load());
    windows::on_hotkey(sh, "Control+Shift+Space", true);
    sh.pump();
    EXPECT_TRUE(win("main").visible);
    EXPECT_TRUE(win("nusk-0").visible);
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());
}

TEST_F(Desktop, HotkeysShowHideAndToggle) {
    ASSERT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}));
    EXPECT_EQ(sh.registered_hotkeys(), (std::vector<std::string>{"Control+Shift+Space", "Control+Alt+D"}));
    // Releases do nothing; the desktop-mode hotkey asks the page.
    windows::on_hotkey(sh, "Control+Alt+D", false);
    EXPECT_TRUE(sh.emitted("toggle-desktop").empty());
    windows::on_hotkey(sh, "Control+Alt+D", true);
    EXPECT_EQ(sh.emitted("toggle-desktop").size(), 1u);

    sh.user_focus("main");
    sh.pump();
    windows::on_hotkey(sh, "Control+Shift+Space", true);
    sh.pump();
    EXPECT_FALSE(win("main").visible);
    windows::on_hotkey(sh, "Control+Shift+Space", true);
    sh.pump();
    EXPECT_TRUE(win("main").visible);
    EXPECT_TRUE(win("main").focused);
}

TEST_F(Desktop, ATakenHotkeyNoLongerEndsStartUp) {
    testenv::TempDir roaming;
    testenv::ScopedEnv appdata("APPDATA", roaming.str());
    sh.fail_hotkey("Control+Alt+D", "déjà pris");
    EXPECT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}));
    EXPECT_FALSE(windows::DESKTOP_HOTKEY.value.has_value());
    EXPECT_TRUE(sh.messages().empty());

    // The built-in show/hide combination held by another program: the start
    // goes on, with the tray icon, and a notice says where to choose another.
    struct Case {
        const char* what;
        std::optional<std::string> document;
        bool notice;
    };
    const Case cases[] = {
        {"no document", std::nullopt, true},
        {"a document without a hotkey", R"({"groups":[]})", true},
        {"the built-in one stored", R"({"hotkey":"Ctrl+Shift+Space"})", true},
        {"a document that does not parse", R"({"hotkey":"Ctrl+Alt+K")", true},
        {"another one stored, which the page registers", R"({"hotkey":"Ctrl+Alt+K"})", false},
    };
    for (const auto& c : cases) {
        const auto data = roaming.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json";
        std::filesystem::remove(data);
        if (c.document) testenv::write_file(data, *c.document);
        shell::FakeShell second;
        shell::WindowConfig w;
        w.label = "main";
        ASSERT_FALSE(second.create_window(w));
        second.fail_hotkey("Control+Shift+Space", "raccourci déjà utilisé");
        EXPECT_EQ(windows::setup_app(second, "Control+Shift+Space", {"--hidden"}), std::nullopt) << c.what;
        EXPECT_FALSE(windows::MAIN_HOTKEY.get().has_value()) << c.what;
        EXPECT_TRUE(second.tray(windows::TRAY_ID).has_value()) << c.what;
        EXPECT_FALSE(second.is_visible("main")) << c.what;
        const auto shown = second.messages();
        ASSERT_EQ(shown.size(), c.notice ? 1u : 0u) << c.what;
        if (c.notice) {
            EXPECT_EQ(shown[0].kind, "message");
            EXPECT_EQ(shown[0].title, windows::HOTKEY_TAKEN_TITLE);
            EXPECT_EQ(shown[0].text, windows::HOTKEY_TAKEN_NOTICE);
        }
        // The stored combination is registered as usual when the page asks.
        shell::set_app_shell(&second);
        EXPECT_TRUE(commands::set_hotkey("Ctrl+Alt+K").ok) << c.what;
        const auto keys = second.registered_hotkeys();
        EXPECT_NE(std::find(keys.begin(), keys.end(), "Control+Alt+K"), keys.end()) << c.what;
        EXPECT_EQ(std::find(keys.begin(), keys.end(), "Control+Shift+Space"), keys.end()) << c.what;
        shell::set_app_shell(&sh);
    }
}

// The session refuses the built-in desktop-mode hotkey (the window manager
// holds it): the settings read the refusal with its reason, desktop mode
// brings one notice, and a combination the session gives clears it.
TEST_F(Desktop, ARefusedDesktopHotkeyIsShownAndToldOnceInDesktopMode) {
    testenv::TempDir roaming;
    testenv::ScopedEnv appdata("APPDATA", roaming.str());
    const auto data = roaming.path / "fr.ostrel-qen.ombrelune" / "nusk-data.json";
    auto in_force = [&] { return sh.call("main", "hotkeys_in_force")->value(); };
    auto notices = [&] {
        std::vector<std::string> out;
        for (const auto& m : sh.messages())
            if (m.title == windows::DESK_HOTKEY_REFUSED_TITLE) out.push_back(m.text);
        return out;
    };
    sh.fail_hotkey("Control+Alt+D", "tenu par le gestionnaire de fenêtres");
    ASSERT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}));
    EXPECT_EQ(in_force(), json::parse(R"({"hotkey":{"combo":"Ctrl+Maj+Espace","refused":null},
        "deskHotkey":{"combo":null,"refused":{"combo":"Ctrl+Alt+D","reason":"tenu par le gestionnaire de fenêtres"}}})"));
    EXPECT_TRUE(notices().empty());

    // The document names its own: the page registers it, no notice for the built-in one.
    testenv::write_file(data, R"({"deskHotkey":"Ctrl+Alt+K"})");
    ASSERT_TRUE(mode({{"on", true}}).ok);
    EXPECT_TRUE(notices().empty());
    ASSERT_TRUE(mode({{"on", false}}).ok);

    std::filesystem::remove(data);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(mode({{"on", true}}).ok);
        ASSERT_TRUE(mode({{"on", false}}).ok);
    }
    EXPECT_EQ(notices(), std::vector<std::string>{windows::desk_hotkey_refused_notice(
                             {"Ctrl+Alt+D", "tenu par le gestionnaire de fenêtres"})});
    EXPECT_NE(notices()[0].find("Ctrl+Alt+D du mode bureau : tenu par le gestionnaire de fenêtres."), std::string::npos);

    // Refused again with nothing held: the new one is named; given: none is refused.
    sh.fail_hotkey("Control+Alt+J", "pris");
    EXPECT_FALSE(commands::set_desktop_hotkey("Ctrl+Alt+J").ok);
    EXPECT_EQ(in_force()["deskHotkey"]["refused"], json::parse(R"({"combo":"Ctrl+Alt+J","reason":"pris"})"));
    ASSERT_TRUE(commands::set_desktop_hotkey("Ctrl+Alt+K").ok);
    EXPECT_EQ(in_force()["deskHotkey"], json::parse(R"({"combo":"Ctrl+Alt+K","refused":null})"));
    // A refused change beside a held one leaves the held one in force, nothing refused.
    EXPECT_FALSE(commands::set_desktop_hotkey("Ctrl+Alt+J").ok);
    EXPECT_EQ(in_force()["deskHotkey"], json::parse(R"({"combo":"Ctrl+Alt+K","refused":null})"));
}

// Without a compositing manager a transparent page is drawn opaque: the page
// asks, the first transparent one while none runs brings the notice, and a
// compositor starting or ending is told to the pages.
TEST_F(Desktop, ATransparentPageWithoutACompositorIsToldOnceWhileNoneRuns) {
    auto ask = [&](bool transparent) { return sh.call("main", "compositor_state", {{"transparent", transparent}})->value(); };
    auto notices = [&] {
        const auto shown = sh.messages();
        return std::count_if(shown.begin(), shown.end(), [](const shell::FakeMessage& m) {
            return m.title == windows::NO_COMPOSITOR_TITLE && m.text == windows::NO_COMPOSITOR_NOTICE;
        });
    };
    EXPECT_EQ(ask(true), json({{"composited", true}}));
    sh.set_composited(false);
    ASSERT_EQ(sh.emitted("compositor-changed").size(), 1u);
    EXPECT_EQ(sh.emitted("compositor-changed")[0].payload, json({{"composited", false}}));
    EXPECT_EQ(ask(false), json({{"composited", false}}));
    EXPECT_EQ(notices(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ask(true), json({{"composited", false}}));
    EXPECT_EQ(notices(), 1);
    // One comes and goes: told again.
    sh.set_composited(true);
    EXPECT_EQ(ask(true), json({{"composited", true}}));
    sh.set_composited(false);
    ask(true);
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(sh.emitted("compositor-changed").size(), 3u);
}

// A board's dialog keeps its window above other programs' while open: the
// boards sent back meanwhile leave it there, and the last dialog closed puts
// it back with the others.
TEST_F(Desktop, ABoardWithADialogOpenStaysAboveUntilTheLastOneCloses) {
    auto dialog = [&](const char* label, bool open) {
        ASSERT_TRUE(sh.call("main", "board_dialog", {{"label", label}, {"open", open}})->result->ok);
        sh.pump();
    };
    // An ordinary window: above while the dialog is open.
    dialog("main", true);
    EXPECT_TRUE(win("main").always_on_top);
    EXPECT_TRUE(win("main").focused);
    dialog("main", false);
    EXPECT_FALSE(win("main").always_on_top);

    open("nusk-1", false);
    ASSERT_TRUE(mode({{"on", true}}).ok);
    windows::set_desk_front(sh, false, false);
    dialog("main", true);
    dialog("main", true);   // a second one inside the first
    EXPECT_TRUE(win("main").always_on_top && !win("main").always_on_bottom);
    // Another program comes forward: the other board goes back, this one stays.
    windows::set_desk_front(sh, true, false);
    windows::set_desk_front(sh, false, false);
    EXPECT_TRUE(win("main").always_on_top && !win("main").always_on_bottom);
    EXPECT_TRUE(win("nusk-1").always_on_bottom && !win("nusk-1").always_on_top);
    dialog("main", false);
    EXPECT_TRUE(win("main").always_on_top);
    dialog("main", false);
    EXPECT_TRUE(win("main").always_on_bottom && !win("main").always_on_top);
    // One more close than opens, or a window that is no board: nothing.
    dialog("main", false);
    dialog("settings", true);
    EXPECT_TRUE(win("main").always_on_bottom);
}

TEST_F(Desktop, WindowGeometryIsTheOrdinaryWindowsOnly) {
    sh.set_position("main", 100, 80);
    sh.set_size("main", 900, 700);
    auto geo = [&] { return sh.call("main", "window_geometry")->value(); };
    EXPECT_EQ(geo(), json({{"x", 100}, {"y", 80}, {"w", 900}, {"h", 700}, {"max", false}}));
    sh.user_minimize("main");
    EXPECT_TRUE(geo().is_null());
    sh.unminimize("main");
    sh.hide_window("main");
    EXPECT_TRUE(geo().is_null());
    sh.show_window("main");
    windows::DESKTOP_MODE.store(true);
    EXPECT_TRUE(geo().is_null());
}

}  // namespace
