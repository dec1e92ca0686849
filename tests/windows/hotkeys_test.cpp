// The hotkey setters on the fake shell: rollback to the old combination,
// the old one lost meanwhile, the show/hide combination refused for desktop
// mode in any spelling, removal by a blank text; and the press handler.
#include "windows/hotkeys.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "windows/desktop.h"
#include "windows/setup.h"

#include <gtest/gtest.h>

namespace {

using Keys = std::vector<std::string>;

// Both hotkeys are in place before each test: Control+Shift+Space shows or hides the board,
// Control+Alt+D belongs to desktop mode. Tests compare what the shell holds with what MAIN_HOTKEY
// and DESKTOP_HOTKEY remember, since the two must agree after a failure as well.
class Hotkeys : public ::testing::Test {
protected:
    shell::FakeShell sh;

    void SetUp() override {
        // These flags are globals that outlive a test, so a value left by an earlier one would
        // change what a press does here.
        windows::DESKTOP_MODE.store(false);
        windows::DESKTOP_FRONT.store(false);
        windows::HIDDEN_START.store(false);
        // The commands take only the text of a combination and no shell, so they depend on this
        // pointer being set.
        shell::set_app_shell(&sh);
        for (const char* label : {"main", "settings"}) {
            shell::WindowConfig w;
            w.label = label;
            ASSERT_FALSE(sh.create_window(w));
        }
        // Only the show/hide combination is passed; Control+Alt+D gets registered although nothing
        // here names it.
        ASSERT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}));
    }
    // The shell is a member of the fixture and dies with it, so the global pointer must not
    // outlast the test.
    void TearDown() override { shell::set_app_shell(nullptr); }

    CommandResult main_key(const std::string& combo) { return commands::set_hotkey(combo); }
    CommandResult desk_key(const std::string& combo) { return commands::set_desktop_hotkey(combo); }
};

// The shell's own reason follows this prefix, so the tests can tell which registration failed.
const std::string TAKEN = "Raccourci indisponible (déjà utilisé par un autre programme ?) : ";

TEST_F(Hotkeys, SetHotkeyReplacesOrRollsBack) {
    ASSERT_TRUE(main_key("Ctrl+Alt+K").ok);
    // The list is compared in order of registration: the new combination comes after the desktop
    // one, which was there since set-up.
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Alt+D", "Control+Alt+K"}));

    // Taken by another program: the old one is registered again.
    sh.fail_hotkey("Control+Alt+J", "pris");
    auto r = main_key("Ctrl+Alt+J");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, TAKEN + "pris");
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Alt+D", "Control+Alt+K"}));
    EXPECT_EQ(windows::MAIN_HOTKEY.get()->canonical(), "Control+Alt+K");

    // The old one taken meanwhile too: none is left.
    sh.fail_hotkey("Control+Alt+K", "pris aussi");
    r = main_key("Ctrl+Alt+J");
    // Both registrations fail in this call, yet the error carries the reason for the requested
    // combination, not "pris aussi" from the attempt to restore the old one.
    EXPECT_EQ(r.error, TAKEN + "pris");
    EXPECT_FALSE(windows::MAIN_HOTKEY.get().has_value());
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Alt+D"}));
    // Without an old one, a success simply registers the new one.
    ASSERT_TRUE(main_key("Alt+F5").ok);
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Alt+D", "Alt+F5"}));

    r = main_key("Ctrl+Truc");
    // The message quotes just the part that could not be read, and the combination in force stays.
    EXPECT_EQ(r.error, "Raccourci invalide : touche inconnue « Truc »");
    EXPECT_EQ(windows::MAIN_HOTKEY.get()->canonical(), "Alt+F5");
}

TEST_F(Hotkeys, SetHotkeyMakesNoComparisonWithTheDesktopOne) {
    // The desktop-mode registration holds it: the error names another program.
    sh.fail_hotkey("Control+Alt+D", "déjà enregistré");
    auto r = main_key("Ctrl+Alt+D");
    EXPECT_EQ(r.error, TAKEN + "déjà enregistré");
    EXPECT_EQ(windows::MAIN_HOTKEY.get()->canonical(), "Control+Shift+Space");
}

TEST_F(Hotkeys, SetDesktopHotkeyRefusesShowHideInAnySpellingAndRemovesOnBlank) {
    // The three texts differ in modifier order, case and alias but share one canonical form, so
    // comparing the raw text would let the last two through.
    for (const char* same : {"Ctrl+Shift+Space", "shift+control+space", "CmdOrCtrl+Shift+SPACE"}) {
        SCOPED_TRACE(same);
        auto r = desk_key(same);
        EXPECT_EQ(r.error, "Ce raccourci sert déjà à afficher / masquer Ombrelune.");
        EXPECT_EQ(windows::DESKTOP_HOTKEY.get()->canonical(), "Control+Alt+D");
    }
    ASSERT_TRUE(desk_key("Alt+Shift+ArrowUp").ok);
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Shift+Space", "Alt+Shift+ArrowUp"}));

    sh.fail_hotkey("Control+7", "pris");
    EXPECT_EQ(desk_key("Ctrl+7").error, TAKEN + "pris");
    EXPECT_EQ(windows::DESKTOP_HOTKEY.get()->canonical(), "Alt+Shift+ArrowUp");
    // A modifier without a key is an error, not a blank: it must not remove the hotkey.
    EXPECT_EQ(desk_key("Ctrl+").error, "Raccourci invalide : touche manquante dans « Ctrl+ »");

    // The first pass removes Alt+Shift+ArrowUp; the second finds no hotkey left and must still
    // succeed.
    for (const char* blank : {"", "  \t"}) {
        SCOPED_TRACE(std::string("blank '") + blank + "'");
        ASSERT_TRUE(desk_key(blank).ok);
        EXPECT_FALSE(windows::DESKTOP_HOTKEY.get().has_value());
        EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Shift+Space"}));
    }
    // The removed combination now acts as nothing of this program's.
    sh.press_hotkey("Control+Alt+D");
    EXPECT_TRUE(sh.emitted("toggle-desktop").empty());
}

TEST_F(Hotkeys, PressesActOnTheBoard) {
    sh.set_hotkey_handler(windows::on_hotkey);
    ASSERT_TRUE(main_key("Ctrl+Alt+K").ok);
    ASSERT_TRUE(desk_key("Alt+F9").ok);
    struct Case {
        const char* what;
        bool visible, focused, desktop, pressed;
        const char* key;
        bool visible_after;
    };
    // The release case starts visible and focused, where a press would hide the window, so staying
    // visible shows the release was ignored.
    const Case cases[] = {
        {"visible and focused: hidden", true, true, false, true, "Control+Alt+K", false},
        {"visible, not focused: brought forward", true, false, false, true, "Control+Alt+K", true},
        {"hidden: shown", false, false, false, true, "Control+Alt+K", true},
        {"a release does nothing", true, true, false, false, "Control+Alt+K", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.visible) sh.show_window("main");
        else sh.hide_window("main");
        // Focus goes to the other window so that "main" really lacks it when the key is pressed.
        if (c.focused) sh.user_focus("main");
        else sh.user_focus("settings");
        sh.pump();
        sh.press_hotkey(c.key, c.pressed);
        sh.pump();
        EXPECT_EQ(sh.is_visible("main"), c.visible_after);
        if (c.visible_after && c.pressed && !c.focused) {
            EXPECT_TRUE(sh.is_focused("main"));
        }
    }
    EXPECT_TRUE(sh.emitted("toggle-desktop").empty());
    // The desktop-mode hotkey as the shell spells it, and in another spelling.
    windows::on_hotkey(sh, "Alt+F9", true);
    windows::on_hotkey(sh, "alt+f9", true);
    windows::on_hotkey(sh, "Alt+F9", false);
    // Two presses count, whatever their spelling; the release adds nothing.
    EXPECT_EQ(sh.emitted("toggle-desktop").size(), 2u);

    // In desktop mode the show/hide hotkey raises the board, then lowers it.
    windows::DESKTOP_MODE.store(true);
    sh.press_hotkey("Control+Alt+K");
    sh.pump();
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());
    EXPECT_TRUE(sh.window("main")->always_on_top);
    sh.press_hotkey("Control+Alt+K");
    sh.pump();
    EXPECT_FALSE(windows::DESKTOP_FRONT.load());
    EXPECT_TRUE(sh.window("main")->always_on_bottom);
    windows::DESKTOP_MODE.store(false);
}

}  // namespace

TEST_F(Hotkeys, AGlobalHotkeyNeedsCtrlAltOrTheLogoKeyUnlessItIsAFunctionKey) {
    const std::string needs = "Raccourci invalide : un raccourci global demande Ctrl, Alt ou la touche Windows "
                              "(seules F1 à F24 vont sans) : « ";
    // Each of these would take a key from every program's typing.
    for (const char* bare : {"A", "Return", "Shift+A", "Space", "shift+ArrowUp", "7"}) {
        SCOPED_TRACE(bare);
        // The refusal quotes the text as it was typed, "shift+ArrowUp" included, not its canonical
        // form.
        EXPECT_EQ(main_key(bare).error, needs + bare + " »");
        EXPECT_EQ(desk_key(bare).error, needs + bare + " »");
    }
    EXPECT_EQ(sh.registered_hotkeys(), (Keys{"Control+Shift+Space", "Control+Alt+D"}));
    EXPECT_EQ(windows::MAIN_HOTKEY.get()->canonical(), "Control+Shift+Space");

    // Function keys pass alone or with Shift; any other key needs just one of Ctrl, Alt or Super.
    for (const char* fine : {"F5", "Shift+F12", "F24", "Alt+A", "Super+Return", "Ctrl+7"}) {
        SCOPED_TRACE(fine);
        EXPECT_TRUE(main_key(fine).ok);
    }
    EXPECT_TRUE(desk_key("F1").ok);
}
