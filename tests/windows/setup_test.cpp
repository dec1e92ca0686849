// The interim window handling: closes go through, and closing "main" ends the
// loop with code 0 (there is no tray yet to quit from).
#include "windows/setup.h"

#include "platform/fake/fake_shell.h"

#include <gtest/gtest.h>

TEST(WindowClose, ClosingMainExitsWithZeroAndOtherWindowsJustClose) {
    shell::FakeShell sh;
    sh.set_window_event_handler(windows::on_window_close);
    for (const char* label : {"main", "settings", "nusk-0"}) {
        shell::WindowConfig w;
        w.label = label;
        ASSERT_FALSE(sh.create_window(w));
    }
    EXPECT_FALSE(windows::setup_app(sh, "Control+Shift+Space").has_value());

    sh.user_close("settings");
    sh.user_close("nusk-0");
    EXPECT_FALSE(sh.has_window("settings"));
    EXPECT_FALSE(sh.has_window("nusk-0"));
    EXPECT_FALSE(sh.exit_code().has_value());

    sh.user_close("main");
    EXPECT_FALSE(sh.has_window("main"));
    EXPECT_EQ(sh.exit_code(), 0);

    // Other window events are left alone.
    bool prevent = true;
    windows::on_window_close(sh, "main", shell::WindowEvent::Focused, prevent);
    EXPECT_TRUE(prevent);
}
