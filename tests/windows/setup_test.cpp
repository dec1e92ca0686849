// The close handler: a board window is never closed (outside desktop mode it
// hides, in desktop mode it stays); other windows close.
#include "windows/setup.h"

#include "platform/fake/fake_shell.h"
#include "windows/desktop.h"

#include <gtest/gtest.h>

TEST(WindowClose, BoardWindowsHideOrStayOtherWindowsClose) {
    windows::DESKTOP_MODE.store(false);
    shell::FakeShell sh;
    sh.set_window_event_handler(windows::on_window_close);
    for (const char* label : {"main", "settings", "nusk-0", "identify-0"}) {
        shell::WindowConfig w;
        w.label = label;
        ASSERT_FALSE(sh.create_window(w));
    }
    EXPECT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}).has_value());

    sh.user_close("settings");
    sh.user_close("identify-0");
    sh.user_close("nusk-0");
    sh.user_close("main");
    EXPECT_FALSE(sh.has_window("settings"));
    EXPECT_FALSE(sh.has_window("identify-0"));
    for (const char* board : {"main", "nusk-0"}) {
        EXPECT_TRUE(sh.has_window(board)) << board;
        EXPECT_FALSE(sh.is_visible(board)) << board;
    }
    EXPECT_FALSE(sh.exit_code().has_value());

    // In desktop mode the board stays where it is.
    sh.show_window("main");
    windows::DESKTOP_MODE.store(true);
    sh.user_close("main");
    EXPECT_TRUE(sh.is_visible("main"));
    windows::DESKTOP_MODE.store(false);
    EXPECT_FALSE(sh.exit_code().has_value());

    // Other window events are left alone.
    bool prevent = true;
    windows::on_window_close(sh, "main", shell::WindowEvent::Focused, prevent);
    EXPECT_TRUE(prevent);
    prevent = false;
    windows::on_window_close(sh, "main", shell::WindowEvent::Resized, prevent);
    EXPECT_FALSE(prevent);
}

TEST(SetupApp, ATrayThatCannotBeCreatedEndsStartUp) {
    shell::FakeShell sh;
    sh.fail_tray("pas de bus de session");
    EXPECT_EQ(windows::setup_app(sh, "Control+Shift+Space", {}), std::optional<std::string>("pas de bus de session"));
}
