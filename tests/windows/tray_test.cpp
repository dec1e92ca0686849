// The tray icon on the fake shell: the menu built from the layouts, the
// icon's clicks, each item's action and the tooltip after set_hotkey.
#include "windows/tray.h"

#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "windows/desktop.h"
#include "windows/hotkeys.h"
#include "windows/setup.h"

#include <gtest/gtest.h>

namespace {

// One line per item: "id|text|kind", kind "check", "checked" or "" (plain),
// "-" for a separator.
std::vector<std::string> lines(const std::vector<shell::TrayItem>& menu) {
    // Turns a menu into text, so that a failed comparison prints the items and one vector
    // comparison covers order, ids, texts and ticks.
    std::vector<std::string> out;
    for (const auto& t : menu) {
        if (t.kind == shell::TrayItemKind::Separator) {
            out.push_back("-");
            continue;
        }
        // Checked here for each item that is not a separator, so any test that reads a menu
        // through this helper also requires its items to be enabled.
        EXPECT_TRUE(t.enabled) << t.id;
        const char* kind = t.kind == shell::TrayItemKind::Check ? (t.checked ? "checked" : "check") : "";
        out.push_back(t.id + "|" + t.text + "|" + kind);
    }
    return out;
}

// The end of the menu, in order. These are plain items, so the kind after the last bar is empty.
const std::vector<std::string> FIXED = {
    "desktop|Mode bureau : activer / quitter|",
    "newpanel|+  Nouveau compartiment ou zone…|",
    "togglebar|Bandeau du haut (afficher / masquer)|",
    "settings|Personnaliser…|",
    "show|Afficher Ombrelune|",
    "quit|Quitter|",
};

// Puts the given lines before the fixed ones. The caller writes the "-" itself, because the
// separator is there only when the menu has layouts.
std::vector<std::string> with_fixed(std::vector<std::string> head) {
    head.insert(head.end(), FIXED.begin(), FIXED.end());
    return head;
}

// Starts the app on a fake shell with a "main" window, so the tests use the tray that setup_app
// builds. The mode flags are process-wide and the shell is not, which is why SetUp resets them.
class Tray : public ::testing::Test {
protected:
    shell::FakeShell sh;

    void SetUp() override {
        windows::DESKTOP_MODE.store(false);
        windows::DESKTOP_FRONT.store(false);
        windows::HIDDEN_START.store(false);
        shell::set_app_shell(&sh);
        shell::WindowConfig w;
        w.label = "main";
        // Both calls return the failure text or nothing, so false here means success.
        ASSERT_FALSE(sh.create_window(w));
        ASSERT_FALSE(windows::setup_app(sh, "Control+Shift+Space", {}));
    }
    void TearDown() override {
        windows::DESKTOP_MODE.store(false);
        // The global pointer must not outlive sh, which is destroyed with the fixture.
        shell::set_app_shell(nullptr);
    }

    // Dereferences the tray without a check, relying on SetUp having created it.
    std::vector<std::string> menu() { return lines(sh.tray("main")->menu); }
};

TEST(TrayMenu, LayoutsThenASeparatorThenTheFixedItems) {
    using L = std::vector<records::TrayLayoutItem>;
    EXPECT_EQ(lines(windows::build_tray_menu({}, "")), FIXED);
    // An active id without any layouts adds neither an item nor a separator.
    EXPECT_EQ(lines(windows::build_tray_menu({}, "l1")), FIXED);
    // The second id holds a colon itself: the item's id is "layout:" followed by the id unchanged,
    // and the active one is matched against the whole id.
    EXPECT_EQ(lines(windows::build_tray_menu(L{{"l1", "Travail"}, {"a:b", "Maison"}}, "a:b")),
              with_fixed({"layout:l1|Travail|check", "layout:a:b|Maison|checked", "-"}));
    // An active id that names no layout checks none; names are kept as given.
    EXPECT_EQ(lines(windows::build_tray_menu(L{{"l1", "Jeux_vidéo & co"}}, "l2")),
              with_fixed({"layout:l1|Jeux_vidéo & co|check", "-"}));
}

TEST_F(Tray, StartsWithTheFixedItemsAndTheBuiltInTooltip) {
    auto tray = sh.tray("main");
    ASSERT_TRUE(tray);
    EXPECT_EQ(menu(), FIXED);
    // The built-in combination is shown with the French key names, unlike one received from the
    // page, which is shown as written.
    EXPECT_EQ(tray->tooltip, "Ombrelune (Ctrl+Maj+Espace)");
    EXPECT_FALSE(tray->config.menu_on_left_click);
}

TEST_F(Tray, SetTrayLayoutsReplacesTheMenuOrKeepsItOnFailure) {
    ASSERT_TRUE(commands::set_tray_layouts({{"l1", "Travail"}}, "l1").ok);
    EXPECT_EQ(menu(), with_fixed({"layout:l1|Travail|checked", "-"}));
    // The failure stays in force until it is cleared with nullopt below, so the command between
    // them has to report it.
    sh.fail_tray("menu refusé");
    EXPECT_EQ(commands::set_tray_layouts({}, "").error, "menu refusé");
    // A refused menu leaves the former one in place, with its tick.
    EXPECT_EQ(menu(), with_fixed({"layout:l1|Travail|checked", "-"}));
    sh.fail_tray(std::nullopt);
    ASSERT_TRUE(commands::set_tray_layouts({}, "").ok);
    EXPECT_EQ(menu(), FIXED);
}

TEST_F(Tray, OnlyTheReleaseOfALeftClickShowsMain) {
    using K = shell::TrayEventKind;
    using B = shell::TrayButton;
    // Each event is a kind, a button and whether the button was released. Every row but the last
    // differs from a left release in one of these, so each condition is tested by itself.
    const struct {
        const char* what;
        shell::TrayEvent ev;
        bool shows;
    } cases[] = {
        {"left press", {K::Click, B::Left, false}, false},
        {"right release", {K::Click, B::Right, true}, false},
        {"middle release", {K::Click, B::Middle, true}, false},
        {"double click", {K::DoubleClick, B::Left, true}, false},
        {"hover", {K::Enter, B::Left, true}, false},
        {"left release", {K::Click, B::Left, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hidden again for each row, so that what is visible afterwards comes from this event
        // alone.
        sh.hide_window("main");
        ASSERT_TRUE(sh.tray_event("main", c.ev));
        EXPECT_EQ(sh.is_visible("main"), c.shows);
        EXPECT_EQ(sh.is_focused("main"), c.shows);
    }
}

TEST_F(Tray, MenuItemsSendTheirEventsAndShowTheBoard) {
    ASSERT_TRUE(commands::set_tray_layouts({{"a:b", "Maison"}}, "").ok);
    sh.hide_window("main");
    ASSERT_TRUE(sh.choose_tray_item("main", "layout:a:b"));
    ASSERT_EQ(sh.emitted("layout-selected").size(), 1u);
    // Only the leading "layout:" is taken off, so "layout:a:b" sends "a:b" and the colon inside
    // the id survives.
    EXPECT_EQ(sh.emitted("layout-selected")[0].payload, json("a:b"));
    EXPECT_TRUE(sh.is_visible("main"));

    sh.hide_window("main");
    // These two only send their event to the page and leave a hidden board hidden; newpanel,
    // below, also shows it.
    ASSERT_TRUE(sh.choose_tray_item("main", "desktop"));
    ASSERT_TRUE(sh.choose_tray_item("main", "togglebar"));
    EXPECT_FALSE(sh.is_visible("main"));
    ASSERT_TRUE(sh.choose_tray_item("main", "newpanel"));
    EXPECT_TRUE(sh.is_visible("main"));
    EXPECT_EQ(sh.emitted("toggle-desktop").size(), 1u);
    EXPECT_EQ(sh.emitted("toggle-bar").size(), 1u);
    EXPECT_EQ(sh.emitted("new-panel").size(), 1u);

    sh.hide_window("main");
    ASSERT_TRUE(sh.choose_tray_item("main", "show"));
    EXPECT_TRUE(sh.is_visible("main"));
    // The fake refuses items the menu does not hold; the handler ignores
    // unknown ids and a bare "layout:".
    EXPECT_FALSE(sh.choose_tray_item("main", "layout:"));
    // The handler is called directly, past the fake's own check of the menu, to reach the ids it
    // has to ignore.
    windows::on_tray_menu(sh, "layout:");
    windows::on_tray_menu(sh, "inconnu");
    // Still the one event from "layout:a:b" above, so the bare prefix did not send an empty id.
    EXPECT_EQ(sh.emitted("layout-selected").size(), 1u);
    EXPECT_FALSE(sh.exit_code().has_value());
}

TEST_F(Tray, ALayoutChosenInDesktopModeRaisesTheBoard) {
    windows::DESKTOP_MODE.store(true);
    // Puts the board below other windows first, so the checks show that the handler really swaps
    // the two states.
    sh.set_always_on_bottom("main", true);
    // The menu holds no layouts here; the handler goes by the id's prefix and does not look the
    // layout up.
    windows::on_tray_menu(sh, "layout:l1");
    EXPECT_TRUE(windows::DESKTOP_FRONT.load());
    EXPECT_TRUE(sh.window("main")->always_on_top);
    EXPECT_FALSE(sh.window("main")->always_on_bottom);
}

TEST_F(Tray, QuitEndsWithZeroWhileMainIsHidden) {
    sh.user_close("main");   // closing only hides
    EXPECT_FALSE(sh.is_visible("main"));
    EXPECT_FALSE(sh.exit_code().has_value());
    // The menu still works with the board hidden, and quit ends the app with code 0, where the
    // exit code was empty before.
    ASSERT_TRUE(sh.choose_tray_item("main", "quit"));
    EXPECT_EQ(sh.exit_code(), 0);
}

TEST_F(Tray, TheTooltipNamesTheCombinationOfASuccessfulSetHotkey) {
    // The failure is registered under the long form while the command gets "Ctrl+Alt+J": the
    // combination is normalised before it reaches the shell.
    sh.fail_hotkey("Control+Alt+J", "pris");
    EXPECT_FALSE(commands::set_hotkey("Ctrl+Alt+J").ok);
    // The tooltip changes only after the hotkey has been accepted, so a refused one leaves the
    // former text.
    EXPECT_EQ(sh.tray("main")->tooltip, "Ombrelune (Ctrl+Maj+Espace)");
    ASSERT_TRUE(commands::set_hotkey("ctrl+alt+K").ok);
    EXPECT_EQ(sh.tray("main")->tooltip, "Ombrelune (ctrl+alt+K)");   // raw, as received
    // The desktop-mode hotkey leaves it alone.
    ASSERT_TRUE(commands::set_desktop_hotkey("Alt+F9").ok);
    EXPECT_EQ(sh.tray("main")->tooltip, "Ombrelune (ctrl+alt+K)");
}

}  // namespace

// A board hidden while no tray shows the icon would have no way back but the
// hotkey: the first such hide says which one, once per process.
TEST_F(Tray, TheFirstHideThatNoTrayShowsTellsTheWayBack) {
    // SetUp installs no handler of its own choosing for this, so the notice is wrapped around the
    // close handler here and sees the same window events.
    sh.set_window_event_handler(windows::with_way_back_notice(windows::on_window_close));
    // Hidden as Escape hides it (the close button's hiding goes the same way).
    auto hide_and_show = [&] {
        sh.hide_window("main");
        sh.pump();
        // Copied before the board is shown again. The list keeps all messages of this shell, so
        // the callers compare sizes instead of looking for an empty one.
        auto told = sh.messages();
        sh.show_window("main");
        sh.pump();
        return told;
    };
    struct Case {
        const char* what;
        bool tray_shown;
        // Run after the flags are reset and just before the hide, so that it can set desktop mode
        // or change the hotkey for its row.
        std::function<void()> before;
        std::optional<std::string> notice;
    };
    const std::string lost = "Ombrelune est masqué, et aucune zone de notification n'affiche son icône. ";
    const Case cases[] = {
        {"a tray shows the icon", true, [] {}, std::nullopt},
        {"in desktop mode the board stays", false, [] { windows::DESKTOP_MODE.store(true); }, std::nullopt},
        {"the built-in hotkey", false, [] {},
         lost + "Appuie sur Ctrl+Maj+Espace pour le faire revenir (ou relance Ombrelune)."},
        {"the page's hotkey, as it gave it", false, [] { ASSERT_TRUE(commands::set_hotkey("Ctrl+Alt+K").ok); },
         lost + "Appuie sur Ctrl+Alt+K pour le faire revenir (ou relance Ombrelune)."},
        {"no hotkey at all", false, [] { windows::MAIN_HOTKEY.set(std::nullopt); },
         lost + "Relance Ombrelune pour le faire revenir, puis choisis un raccourci dans Personnalisation, page « Clavier et fenêtre »."},
    };
    // The rows share one shell, and a hotkey changed by one lasts into the next. The built-in
    // hotkey must therefore come before the page's, and no hotkey at all comes last.
    for (const auto& c : cases) {
        // The flag is what limits the notice to one per process; cleared, it lets each row count
        // as the first hide.
        windows::WAY_BACK_TOLD.store(false);
        windows::DESKTOP_MODE.store(false);
        sh.set_tray_shown(c.tray_shown);
        const auto before = sh.messages().size();
        c.before();
        const auto told = hide_and_show();
        windows::DESKTOP_MODE.store(false);
        // The difference is the number of messages this hide added: one where a notice is
        // expected, otherwise none.
        ASSERT_EQ(told.size() - before, c.notice ? 1u : 0u) << c.what;
        if (c.notice) {
            EXPECT_EQ(told.back().title, windows::WAY_BACK_TITLE) << c.what;
            EXPECT_EQ(told.back().text, *c.notice) << c.what;
            // Once per process.
            EXPECT_EQ(hide_and_show().size(), told.size()) << c.what;
        }
    }
    // Hidden with the show/hide hotkey: its user knows the way back.
    windows::WAY_BACK_TOLD.store(false);
    sh.focus_window("main");
    sh.pump();
    const auto before_hotkey = sh.messages().size();
    windows::on_hotkey(sh, "Control+Shift+Space", true);
    sh.pump();
    // The board must really have been hidden, or the unchanged message count below would prove
    // nothing.
    EXPECT_FALSE(sh.is_visible("main"));
    EXPECT_EQ(sh.messages().size(), before_hotkey);
    // Shown again, so that the next hide is a real change from visible to hidden.
    sh.show_window("main");
    sh.pump();
    // The hidden start is no hide of the user's: nothing is said.
    windows::WAY_BACK_TOLD.store(false);
    windows::HIDDEN_START.store(true);
    sh.hide_window("main");
    sh.pump();
    windows::HIDDEN_START.store(false);
    // The silent hide must not use up the one notice either: the flag stays false, so a later hide
    // by the user can still tell the way back.
    EXPECT_FALSE(windows::WAY_BACK_TOLD.load());
    windows::WAY_BACK_TOLD.store(false);
    // The hotkey and the flag are process-wide, so they are put back to empty for the tests that
    // follow.
    windows::MAIN_HOTKEY.set(std::nullopt);
}
