// Known folders on Linux: the roaming application-data folder and the XDG
// desktop folder, and the fixture's overrides.
#include "fixture_env.h"

#include "platform/win/known_folders.h"

using testenv::ScopedEnv;
using testenv::LinuxLayerTest;
using testenv::TempDir;

// Adds nothing of its own; the name groups these tests, and the setup comes from the base fixture.
class KnownFolders : public LinuxLayerTest {};

TEST_F(KnownFolders, RoamingAppData) {
    struct Case {
        std::optional<std::string> appdata, xdg, home;
        std::optional<std::string> expected;
    };
    // APPDATA comes first, then XDG_CONFIG_HOME, then .config under HOME. An empty APPDATA counts
    // as unset, and a relative XDG_CONFIG_HOME is passed over instead of being resolved against
    // the current folder.
    const Case cases[] = {
        {"/r/appdata", "/r/xdg", "/r/home", "/r/appdata"},
        {std::nullopt, "/r/xdg", "/r/home", "/r/xdg"},
        {"", "/r/xdg", "/r/home", "/r/xdg"},
        {std::nullopt, "relative/xdg", "/r/home", "/r/home/.config"},
        {std::nullopt, std::nullopt, "/r/home", "/r/home/.config"},
    };
    for (const auto& c : cases) {
        // Named variables, so that all three settings last until the lookup below has run and end
        // with the iteration.
        ScopedEnv a("APPDATA", c.appdata), x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(win::known_folder_path(win::FOLDERID_RoamingAppData), c.expected);
    }
}

TEST_F(KnownFolders, DesktopFollowsUserDirs) {
    TempDir tmp;
    const std::string home = tmp.str();
    // With XDG_CONFIG_HOME unset, the settings file is looked for under the temporary home.
    // APPDATA points elsewhere to show that it has no say in where the desktop is.
    ScopedEnv h("HOME", home), x("XDG_CONFIG_HOME", std::nullopt), a("APPDATA", "/elsewhere");
    struct Case {
        std::optional<std::string> user_dirs;   // content of ~/.config/user-dirs.dirs
        std::string expected;
    };
    // $HOME is expanded, escaped quotes are unescaped and a trailing slash is dropped. A relative
    // path is refused in favour of ~/Desktop, and of two assignments the last one counts.
    const Case cases[] = {
        {std::nullopt, home + "/Desktop"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n",
         home + "/Bureau"},
        {"XDG_DESKTOP_DIR=\"/srv/desk top/\"\n", "/srv/desk top"},
        {"XDG_DESKTOP_DIR=\"$HOME/Mon \\\"Bureau\\\"\"\n", home + "/Mon \"Bureau\""},
        {"XDG_DESKTOP_DIR=\"relative/Desk\"\n", home + "/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n", home + "/B"},
    };
    for (const auto& c : cases) {
        // Removed on each turn so that no case reads the file of the one before. Removing a file
        // that does not exist is no error.
        std::filesystem::remove(home + "/.config/user-dirs.dirs");
        if (c.user_dirs) testenv::write_file(home + "/.config/user-dirs.dirs", *c.user_dirs);
        EXPECT_EQ(win::known_folder_path(win::FOLDERID_Desktop), c.expected) << c.user_dirs.value_or("(none)");
    }
}

TEST_F(KnownFolders, FixtureOverridesAndUnnamedFolders) {
    ScopedEnv a("APPDATA", "/from/env");
    // A null in the fixture means the folder is unknown, which differs from leaving it out: the
    // lookup must not fall back to APPDATA, although that is set.
    win::on_linux::load_fixture(json::parse(R"({"known_folders": {"RoamingAppData": null, "Desktop": "/fixture/desk"}})"));
    EXPECT_EQ(win::known_folder_path(win::FOLDERID_RoamingAppData), std::nullopt);
    EXPECT_EQ(win::known_folder_path(win::FOLDERID_Desktop), "/fixture/desk");
    win::on_linux::reset();
    EXPECT_EQ(win::known_folder_path(win::FOLDERID_RoamingAppData), "/from/env");
    // A folder name that the layer does not know is refused, so a misspelt fixture fails loudly.
    EXPECT_THROW(win::on_linux::load_fixture(json::parse(R"({"known_folders": {"Documents": "/x"}})")),
                 std::runtime_error);

    // These stack on the APPDATA set above. Locals are destroyed in reverse order, so each one
    // puts back what it found.
    ScopedEnv none_a("APPDATA", std::nullopt), none_x("XDG_CONFIG_HOME", std::nullopt), none_h("HOME", std::nullopt);
    // Without HOME the passwd entry names the home folder.
    const auto p = win::known_folder_path(win::FOLDERID_RoamingAppData);
    ASSERT_TRUE(p.has_value());
    // Only the ending is compared, since the home folder depends on the account that runs the
    // tests.
    EXPECT_TRUE(p->ends_with("/.config"));
}
