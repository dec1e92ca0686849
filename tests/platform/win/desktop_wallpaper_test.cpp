// The desktop's own wallpaper setting as the registry's wallpaper values:
// each source from a small fixture file (GSettings through a keyfile), then
// the registry, the reg tool and SystemParametersInfoW answering it, a value
// of the fixture winning.
#include "platform/win/linux/desktop_wallpaper.h"
#include "platform/win/linux/model/registry.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"
#include "fixture_env.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using win::on_linux::DesktopWallpaper;

// The registry's strings as expected: style is WallpaperStyle, tile is TileWallpaper. An empty
// path means the desktop shows no picture, which still counts as a setting. A missing background
// means the source names no colour, which is not the same as black, "0 0 0".
struct Expect {
    std::string path, style, tile;
    std::optional<std::string> background;
};

// Virtual-1 stands before HDMI-1, so the first-monitor fallback and the lookup by primary output
// give different pictures. Only HDMI-1 has a colour: 0.501961 * 255 is 128, hence "255 128 0". Its
// workspace1 names /autre.jpg, which must not be picked, and the &amp; in its path has to come
// back as a plain &.
const char* const XFCONF = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-desktop" version="1.0">
  <property name="backdrop" type="empty">
    <property name="screen0" type="empty">
      <property name="monitorVirtual-1" type="empty">
        <property name="workspace0" type="empty">
          <property name="image-style" type="int" value="3"/>
          <property name="last-image" type="string" value="/usr/share/backgrounds/xfce/bleu.png"/>
        </property>
      </property>
      <property name="monitorHDMI-1" type="empty">
        <property name="workspace0" type="empty">
          <property name="color-style" type="int" value="0"/>
          <property name="image-style" type="int" value="2"/>
          <property name="last-image" type="string" value="/home/u/Images/Mer &amp; ciel.jpg"/>
          <property name="rgba1" type="array">
            <value type="double" value="1.000000"/>
            <value type="double" value="0.501961"/>
            <value type="double" value="0.000000"/>
            <value type="double" value="1.000000"/>
          </property>
        </property>
        <property name="workspace1" type="empty">
          <property name="last-image" type="string" value="/autre.jpg"/>
        </property>
      </property>
    </property>
  </property>
</channel>
)";

TEST(DesktopWallpaper, EachSourceAsTheRegistryWouldHoldIt) {
    struct Row {
        const char* what;
        const char* desktop;
        std::vector<std::pair<const char*, std::string>> files;   // relative to the test's HOME
        // The output's name as xfconf has it after the "monitor" prefix, "HDMI-1" for
        // monitorHDMI-1. Only the first XFCE row gives one.
        std::optional<std::string> primary;
        // None when the source yields no setting at all, unlike an Expect with an empty path,
        // where the picture is turned off but style and tile are still answered.
        std::optional<Expect> expect;
    };
    // Each source has its own words for the same few registry pairs: tiling is style "0" with tile
    // "1", filling is "10", fitting "6", spanning "22". Colours go from hexadecimal to decimal
    // triples, so #ff8000 is "255 128 0". In the nitrogen row with two sections, [xin_-1] has to
    // win although [xin_0] comes first.
    const Row rows[] = {
        {"GNOME: the address decoded, spanned, its colour",
         "ubuntu:GNOME",
         {{".config/glib-2.0/settings/keyfile",
           "[org/gnome/desktop/background]\npicture-uri='file:///home/u/Images/Lac%20d%27%C3%A9t%C3%A9.jpg'\n"
           "picture-options='spanned'\nprimary-color='#ff8000'\n"}},
         {},
         Expect{"/home/u/Images/Lac d'été.jpg", "22", "0", "255 128 0"}},
        {"GNOME in the dark colour scheme: the dark picture",
         "GNOME",
         {{".config/glib-2.0/settings/keyfile",
           "[org/gnome/desktop/background]\npicture-uri='file:///clair.png'\npicture-uri-dark='file:///sombre.png'\n"
           "picture-options='wallpaper'\nprimary-color='#000000'\n[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n"}},
         {},
         Expect{"/sombre.png", "0", "1", "0 0 0"}},
        {"GNOME without a picture",
         "GNOME",
         {{".config/glib-2.0/settings/keyfile", "[org/gnome/desktop/background]\npicture-options='none'\nprimary-color='#102030'\n"}},
         {},
         Expect{"", "10", "0", "16 32 48"}},
        {"XFCE: the primary monitor's workspace 0, tiled",
         "XFCE",
         {{".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml", XFCONF}},
         std::string("HDMI-1"),
         Expect{"/home/u/Images/Mer & ciel.jpg", "0", "1", "255 128 0"}},
        {"XFCE: no primary output known, the first monitor",
         "XFCE",
         {{".config/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml", XFCONF}},
         {},
         Expect{"/usr/share/backgrounds/xfce/bleu.png", "2", "0", std::nullopt}},
        {"XFCE without its file", "XFCE", {}, {}, std::nullopt},
        {"feh: a quoted path with a quote in it, fill",
         "",
         {{".fehbg", "#!/bin/sh\nfeh --no-fehbg --bg-fill '/home/u/l'\\''été.png' \n"}},
         {},
         Expect{"/home/u/l'été.png", "10", "0", std::nullopt}},
        {"feh: tiled, with its colour",
         "",
         {{".fehbg", "#!/bin/sh\nfeh --no-fehbg --image-bg '#000080' --bg-tile \"/a b/motif.png\" '/second.png'\n"}},
         {},
         Expect{"/a b/motif.png", "0", "1", "0 0 128"}},
        {"nitrogen: the whole screen's picture, zoom fill",
         "",
         {{".config/nitrogen/bg-saved.cfg", "[xin_0]\nfile=/ecran0.jpg\nmode=0\n\n[xin_-1]\nfile=/tout.jpg\nmode=5\nbgcolor=#000000\n"}},
         {},
         Expect{"/tout.jpg", "10", "0", "0 0 0"}},
        {"nitrogen: zoomed is fit",
         "",
         {{".config/nitrogen/bg-saved.cfg", "[:0.0]\nfile=/z.jpg\nmode=3\n"}},
         {},
         Expect{"/z.jpg", "6", "0", std::nullopt}},
        {"pcmanfm under LXDE: its profile",
         "LXDE",
         {{".config/pcmanfm/LXDE/desktop-items-0.conf", "[*]\nwallpaper_mode=fit\nwallpaper=/lx.png\ndesktop_bg=#204060\n"}},
         {},
         Expect{"/lx.png", "6", "0", "32 64 96"}},
        {"pcmanfm's colour mode: no picture",
         "",
         {{".config/pcmanfm/default/desktop-items-0.conf", "[*]\nwallpaper_mode=color\nwallpaper=/old.png\n"}},
         {},
         Expect{"", "10", "0", std::nullopt}},
        {"a plain window manager does not read GSettings",
         "",
         {{".config/glib-2.0/settings/keyfile", "[org/gnome/desktop/background]\npicture-uri='file:///gnome.png'\n"}},
         {},
         std::nullopt},
        {"a .fehbg that names no picture", "", {{".fehbg", "#!/bin/sh\nfeh --no-fehbg\n"}}, {}, std::nullopt},
        {"nothing set", "", {}, {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new folder for each row, removed at the end of the iteration, so that no source file
        // of an earlier row can answer for a later one.
        testenv::TempDir home;
        for (const auto& [rel, text] : row.files) testenv::write_file(home.path / rel, text);
        win::on_linux::WallpaperPlace place;
        place.desktop = row.desktop;
        place.home = home.str();
        place.config_home = home.str() + "/.config";
        // Set for all rows, even those without a keyfile. The plain window manager row therefore
        // gets its empty answer although a readable GSettings file lies at this very path: the
        // empty desktop name decides.
        place.gsettings_keyfile = home.str() + "/.config/glib-2.0/settings/keyfile";
        place.primary_output = row.primary;
        const auto got = win::on_linux::desktop_wallpaper(place);
        // An assertion, not an expectation, because the lines below dereference both optionals. A
        // mismatch ends the whole test, so the rows after it are not run.
        ASSERT_EQ(got.has_value(), row.expect.has_value());
        // Both sides are empty here, so the row has passed and there are no fields to compare.
        if (!got) continue;
        EXPECT_EQ(got->path, row.expect->path);
        EXPECT_EQ(got->style, row.expect->style);
        EXPECT_EQ(got->tile, row.expect->tile);
        EXPECT_EQ(got->background, row.expect->background);
        // Only xfconf keeps a picture per monitor: each one's workspace 0.
        const std::map<std::string, std::string> xfce{{"Virtual-1", "/usr/share/backgrounds/xfce/bleu.png"},
                                                      {"HDMI-1", "/home/u/Images/Mer & ciel.jpg"}};
        // Both XFCE rows want the same map, since the primary output chooses the main path but
        // does not filter the monitors. The XFCE row without a file never gets here, having no
        // result.
        const auto want = std::string(row.desktop) == "XFCE" ? xfce : std::map<std::string, std::string>{};
        EXPECT_EQ(got->monitors, want);
    }
}

// With no desktop named and both files present, the modification time decides between feh and
// nitrogen. The two rounds swap the ages and leave the contents alone, so a fixed preference for
// either program would fail one of them.
TEST(DesktopWallpaper, ThePlainWindowManagersNewestSettingCounts) {
    testenv::TempDir home;
    testenv::write_file(home.path / ".fehbg", "feh --bg-center '/feh.png'\n");
    testenv::write_file(home.path / ".config/nitrogen/bg-saved.cfg", "[xin_-1]\nfile=/nitrogen.png\nmode=2\n");
    win::on_linux::WallpaperPlace place;
    place.home = home.str();
    place.config_home = home.str() + "/.config";
    // Taken once, so that the ages set below differ by exactly one hour however long the rounds
    // take.
    const auto now = fs::file_time_type::clock::now();
    for (const auto& [newest, path] : {std::pair{".fehbg", "/feh.png"}, std::pair{".config/nitrogen/bg-saved.cfg", "/nitrogen.png"}}) {
        SCOPED_TRACE(newest);
        // Both files are made old again at the start of each round. Without this, .fehbg would
        // keep its age of one hour from the first round and tie with nitrogen's file in the
        // second.
        fs::last_write_time(home.path / ".fehbg", now - std::chrono::hours(2));
        fs::last_write_time(home.path / ".config/nitrogen/bg-saved.cfg", now - std::chrono::hours(2));
        fs::last_write_time(home.path / newest, now - std::chrono::hours(1));
        const auto got = win::on_linux::desktop_wallpaper(place);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->path, path);
        // Centred in both files, --bg-center for feh and mode=2 for nitrogen, so the style is the
        // same in both rounds and only the path tells which file was read.
        EXPECT_EQ(got->style, "0");
    }
}

// The member order matters: home comes first because the variables' initialisers use its path, and
// it is destroyed last, after the environment has been restored. The variables are set during
// construction, so they already point to the temporary folder when SetUp resets the session.
class DesktopWallpaperRegistry : public testenv::LinuxLayerTest {
protected:
    testenv::TempDir home;
    testenv::ScopedEnv h{"HOME", home.str()};
    testenv::ScopedEnv c{"XDG_CONFIG_HOME", home.str() + "/.config"};
    // Unset, so that the desktop of the machine running the tests cannot choose the source. The
    // .fehbg written below is then read as a plain window manager's setting.
    testenv::ScopedEnv d{"XDG_CURRENT_DESKTOP", std::nullopt};

    std::string spi_path() {
        // Filled with '#' so that the text read back can only end at a zero the call wrote itself,
        // also when the wallpaper is empty.
        std::vector<win::WCHAR> buf(520, u'#');
        EXPECT_TRUE(win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, 520, buf.data(), 0));
        return win::utf16_to_utf8(std::u16string(buf.data()));
    }
};

// Three states in one session: the desktop's setting alone, a fixture value laid over it, then
// neither. The order matters, as each step starts from what the one before left.
TEST_F(DesktopWallpaperRegistry, TheRegistryAnswersTheDesktopsSettingAndTheFixtureWins) {
    testenv::write_file(home.path / ".fehbg", "feh --no-fehbg --bg-max --image-bg '#ffffff' '/images/plage.jpg'\n");
    // Asked in lower case on purpose, while the fixture below writes WallPaper: value names match
    // whatever their case.
    EXPECT_EQ(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "wallpaper")->data, "/images/plage.jpg");
    EXPECT_EQ(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallpaperStyle")->data, "6");
    EXPECT_EQ(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "TileWallpaper")->data, "0");
    // The colour is held under another key than the three picture values, as on Windows.
    EXPECT_EQ(win::on_linux::registry_get("HKCU\\Control Panel\\Colors", "Background")->data, "255 255 255");
    EXPECT_EQ(spi_path(), "/images/plage.jpg");
    const auto q = win::on_linux::reg_tool({"query", "HKCU\\Control Panel\\Desktop", "/v", "WallPaper"});
    EXPECT_EQ(q.exit_code, 0);
    // The tool's exact output: the short HKCU is written out in full, lines end in CR LF, and four
    // spaces separate name, type and data.
    EXPECT_EQ(q.out, "\r\nHKEY_CURRENT_USER\\Control Panel\\Desktop\r\n    WallPaper    REG_SZ    /images/plage.jpg\r\n\r\n");

    // A value of the fixture wins; the others still come from the desktop.
    win::on_linux::load_fixture({{"registry", {{"HKCU\\Control Panel\\Desktop", {{"WallPaper", "/fixture.jpg"}}}}}});
    EXPECT_EQ(spi_path(), "/fixture.jpg");
    EXPECT_EQ(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallpaperStyle")->data, "6");
    // Without /v the whole key is listed, which shows the merge: WallPaper from the fixture next
    // to WallpaperStyle from the desktop.
    const auto all = win::on_linux::reg_tool({"query", "HKCU\\Control Panel\\Desktop"});
    EXPECT_NE(all.out.find("WallPaper    REG_SZ    /fixture.jpg"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("WallpaperStyle    REG_SZ    6"), std::string::npos) << all.out;
    // The desktop's path must be replaced, not listed as a second WallPaper value beside the
    // fixture's.
    EXPECT_EQ(all.out.find("plage"), std::string::npos) << all.out;

    // No setting at all: no value, as before.
    win::on_linux::reset();
    // Both sources have to go: reset() above drops the fixture's value, and removing the file
    // takes away the desktop's.
    fs::remove(home.path / ".fehbg");
    EXPECT_FALSE(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallPaper"));
    EXPECT_EQ(win::on_linux::reg_tool({"query", "HKCU\\Control Panel\\Desktop", "/v", "WallPaper"}).exit_code, 1);
    // Where the registry has no value and the reg tool exits with 1, SystemParametersInfoW still
    // succeeds, as spi_path expects, and gives an empty string.
    EXPECT_EQ(spi_path(), "");
}

}  // namespace
