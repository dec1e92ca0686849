// The wallpaper mask on the modelled desktop: the key and its registry
// reader, the photograph with the icons hidden around it, the tiles cut per
// screen as JPEG files, the cache and the order in which it is replaced.
#include "wallpaper/wallpaper.h"

#include "base/base64.h"
#include "bridge.h"
#include "color_match.h"
#include "deskicons/desktop_icons.h"
#include "platform/fake/fake_shell.h"
#include "platform/win/display.h"
#include "platform/win/linux/desktop_sources.h"
#include "platform/win/linux/gdi.h"
#include "platform/win/linux/model/desktop.h"
#include "platform/win/linux/model/registry.h"
#include "platform/win/fixture_env.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using testenv::ScopedEnv;
using testenv::TempDir;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- the key and its readers

TEST(WallpaperKey, NineValuesInOrder) {
    struct Row {
        const char* label;
        wallpaper::KeyParts parts;
        const char* key;
    };
    // The key has nine fields joined by bars: seven plain values, the screens joined by
    // semicolons, then the colour match flag. Empty parts therefore give eight bars, and the flag
    // defaults to true. A screen reads x,y,WxH,profile; without a profile its last comma stays, so
    // the field count inside a screen is constant.
    const Row rows[] = {
        {"nothing set", {}, "||||||||cm=true"},
        {"every value, one screen with a profile and one without",
         {"0", "/img/a b.jpg", "12:34", "10", "0", "56:78", "0 0 0",
          {wallpaper::screen_key_part({0, 0, 1920, 1080}, "/p/d.icc@300:9"),
           wallpaper::screen_key_part({-1280, 40, 1280, 1024}, "")},
          false},
         "0|/img/a b.jpg|12:34|10|0|56:78|0 0 0|0,0,1920x1080,/p/d.icc@300:9;-1280,40,1280x1024,|cm=false"},
        {"a profile whose file cannot be read",
         {"", "", "", "", "", "", "", {wallpaper::screen_key_part({5, 6, 7, 8}, "/p/gone.icc@")}, true},
         "|||||||5,6,7x8,/p/gone.icc@|cm=true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(wallpaper::wallpaper_key(row.parts), row.key);
    }
}

TEST(WallpaperKey, RegistryToolLines) {
    // The header and the blank lines must not be taken for values. Short has a name and a type but
    // no data: the reader answers an empty string for it, and nullopt only for a name that is not
    // listed, so the two cases stay distinct.
    const std::string out =
        "\r\nHKEY_CURRENT_USER\\Control Panel\\Desktop\r\n"
        "    WallPaper    REG_SZ    C:\\Mes   images\\fond d'été.jpg\r\n"
        "    Short    REG_SZ\r\n"
        "    TileWallpaper    REG_SZ    0\r\n\r\n";
    struct Row {
        const char* name;
        std::optional<std::string> value;
    };
    const Row rows[] = {
        {"WallPaper", "C:\\Mes images\\fond d'été.jpg"},   // blanks kept, each run reduced to one
        {"wallpaper", "C:\\Mes images\\fond d'été.jpg"},   // the tool prints the stored spelling
        {"Short", ""},                                        // under three fields
        {"TileWallpaper", "0"},
        {"WallpaperStyle", std::nullopt},                     // no such value
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(wallpaper::reg_query_line(out, row.name), row.value);
    }
}

TEST(WallpaperKey, SlideshowIsTwoAfterTheHexPrefixes) {
    // Prefixes are stripped repeatedly and the rest is compared as a whole: 0x0x2 becomes 0x2,
    // then 2. 0x20 leaves 20 and 02 keeps its zero, so neither counts as a slideshow.
    for (const char* v : {"2", "0x2", "0x0x2"}) EXPECT_TRUE(wallpaper::is_slideshow(v)) << v;
    for (const char* v : {"", "0x0", "0x1", "0x20", "02", "x2"}) EXPECT_FALSE(wallpaper::is_slideshow(v)) << v;
}

TEST(WallpaperKey, MaskMetaRecordsAsObjectsOrArrays) {
    const wallpaper::MaskMeta meta{"k|1", {{0, 0, 1920, 1080}, {-1280, 40, 1280, 1024}}};
    const std::string text = wallpaper::write_mask_meta(meta);
    // The text is compared exactly, so the order of the members, key before tiles and x, y, w, h
    // inside a tile, is part of the format.
    EXPECT_EQ(text, R"({"key":"k|1","tiles":[{"x":0,"y":0,"w":1920,"h":1080},{"x":-1280,"y":40,"w":1280,"h":1024}]})");
    const auto back = wallpaper::read_mask_meta(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, meta.key);
    EXPECT_EQ(back->tiles, meta.tiles);
    // The reader also takes the record, and each tile, as a positional array. Both forms may be
    // mixed in one list, and an unknown member such as b is ignored.
    const auto arrays = wallpaper::read_mask_meta(R"(["k",[[1,2,3,4],{"x":5,"y":6,"w":7,"h":8,"b":0}]])");
    ASSERT_TRUE(arrays);
    EXPECT_EQ(arrays->tiles, (std::vector<wallpaper::MaskTile>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
    // One bad part rejects the whole record: a missing key, a tile of three numbers or a key that
    // is not a string gives no value instead of a partial one.
    for (const char* bad : {"", "{", R"({"tiles":[]})", R"({"key":"k","tiles":[[1,2,3]]})", R"({"key":1,"tiles":[]})"})
        EXPECT_FALSE(wallpaper::read_mask_meta(bad)) << bad;
}

// ---------------------------------------------------------------- the photograph

const shell::Monitor LEFT{"DISPLAY2", {-80, 10, 80, 40}, {-80, 10, 80, 40}, 1.0, false};
// Together the two screens span x from -80 to 120 and y from 0 to 60, a desktop of 200 by 60. The
// left screen starts at a negative x and 10 pixels lower, so a tile cut without subtracting the
// desktop's origin would show up in the tests.
const shell::Monitor MAIN{"DISPLAY1", {0, 0, 120, 60}, {0, 0, 120, 60}, 1.0, true};

struct Pixel {
    int r, g, b;
};

// The decoded JPEG's pixel.
Pixel pixel_at(const std::string& jpeg, int x, int y) {
    // Write errors are not collected here; data that cannot be decoded shows up as a null pixbuf
    // below. The loader must be closed before the pixbuf is read, so that the end of the image has
    // been processed.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pix = gdk_pixbuf_loader_get_pixbuf(loader);
    // These values stay when nothing was decoded or the point lies past the right or bottom edge.
    // near then answers false for any expected colour with a channel above 3.
    Pixel p{-1, -1, -1};
    if (pix && x < gdk_pixbuf_get_width(pix) && y < gdk_pixbuf_get_height(pix)) {
        // Rows may be padded, so the row offset uses the stride and not width times channels.
        const guchar* px = gdk_pixbuf_get_pixels(pix) + y * gdk_pixbuf_get_rowstride(pix) +
                           x * gdk_pixbuf_get_n_channels(pix);
        p = {px[0], px[1], px[2]};
    }
    // The pixbuf is borrowed from the loader and must not be released separately. The loader goes
    // only after the pixel has been copied out.
    g_object_unref(loader);
    return p;
}

bool near(Pixel p, int r, int g, int b) {
    // The margin of 4 per channel absorbs the rounding of JPEG's colour conversion and transform,
    // which remains even at full quality.
    return std::abs(p.r - r) <= 4 && std::abs(p.g - g) <= 4 && std::abs(p.b - b) <= 4;
}

// A 40 × 20 picture: red on the left half, blue on the right.
void write_two_colour_png(const fs::path& path) {
    GdkPixbuf* pix = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 20);
    guchar* px = gdk_pixbuf_get_pixels(pix);
    const int stride = gdk_pixbuf_get_rowstride(pix);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // Three bytes per pixel, because the pixbuf was created without alpha; the stride may
            // exceed the 120 bytes that 40 pixels need.
            guchar* p = px + y * stride + x * 3;
            p[0] = x < 20 ? 255 : 0;
            p[1] = 0;
            p[2] = x < 20 ? 0 : 255;
        }
    gdk_pixbuf_save(pix, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pix);
}

// The JPEG's segments by marker, up to the scan.
struct Segment {
    int marker;
    std::string body;
};
// Walks the header by segment lengths and keeps each body without its marker and length bytes. It
// ends at the scan, at a byte that is not 0xFF, or when fewer than four bytes are left.
std::vector<Segment> segments(const std::string& jpeg) {
    std::vector<Segment> out;
    std::size_t at = 2;   // after SOI
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes. For FF E0 00 10 it is 16: the
        // body has 14 bytes and the next marker starts 18 bytes further on.
        const std::size_t len = (static_cast<unsigned char>(jpeg[at + 2]) << 8) | static_cast<unsigned char>(jpeg[at + 3]);
        out.push_back({marker, jpeg.substr(at + 4, len - 2)});
        // Entropy-coded data follows the scan header with no length of its own, so the walk cannot
        // go on past it.
        if (marker == 0xDA) break;
        at += 2 + len;
    }
    return out;
}

// Joins a fake shell, a private APPDATA folder and the modelled desktop. A test calls seed to
// describe the registry, the icons and the capture's behaviour, then photograph or the blocking
// call; TearDown checks what must hold after each of them.
class Capture : public testenv::LinuxLayerTest {
protected:
    // Must stay the first member: the environment variable and the paths below are initialised
    // from it, and it has to outlive them.
    TempDir tmp;
    ScopedEnv appdata{"APPDATA", (tmp.path / "roaming").string()};
    fs::path data = tmp.path / "roaming" / "fr.ostrel-qen.ombrelune";
    // Present on disk only while a photograph keeps the icons hidden; TearDown expects it gone,
    // also after a failed capture.
    fs::path flag = data / deskicons::ICONS_TOGGLE_FLAG;
    shell::FakeShell sh;

    void SetUp() override {
        LinuxLayerTest::SetUp();
        shell::set_app_shell(&sh);
        sh.set_command_handler(dispatch_command);
        use_monitors({MAIN, LEFT});
        // A process-wide switch that is part of the cache key, so each test starts from a known
        // value.
        COLOR_MATCH = true;
    }
    void TearDown() override {
        // These three checks run after every test of the fixture: no GDI object still alive, the
        // thread's DPI context back at its starting value, and no flag file left behind.
        EXPECT_EQ(win::on_linux::live_gdi_objects(), 0u);
        EXPECT_EQ(win::on_linux::thread_dpi_context(), win::DPI_AWARENESS_CONTEXT_UNAWARE());
        EXPECT_FALSE(fs::exists(flag));
        COLOR_MATCH = true;
        // The shell is a member of the fixture, so the global pointer to it is cleared before the
        // object dies.
        shell::set_app_shell(nullptr);
        win::report_display({});
        LinuxLayerTest::TearDown();
    }
    // The shell's list, and the same screens as the desktop sees them.
    void use_monitors(const std::vector<shell::Monitor>& ms, const std::vector<shell::Monitor>& desktop = {}) {
        sh.set_monitors(ms);
        // The desktop takes edges where the shell takes sizes: the left screen's {-80, 10, 80, 40}
        // becomes the rectangle -80, 10, 0, 50.
        std::vector<win::DisplayMonitor> d;
        for (const auto& m : desktop.empty() ? ms : desktop)
            d.push_back({win::RECT{m.rect.x, m.rect.y, m.rect.x + m.rect.width, m.rect.y + m.rect.height}, m.primary, m.name});
        win::report_display(d);
    }
    void seed(json registry, json desktop = json::object(), json capture = json::object()) {
        // Unless a test names its own items, one icon stands at 21, 2 counted from the desktop's
        // left edge, which puts it on the left screen.
        if (!desktop.contains("items")) desktop["items"] = json::array({{{"label", "Rapport"}, {"x", 21}, {"y", 2}}});
        win::on_linux::load_fixture({{"registry", std::move(registry)}, {"desktop", desktop}, {"capture", capture}});
    }
    static json background(const char* rgb) { return {{"HKCU\\Control Panel\\Colors", {{"Background", rgb}}}}; }
    json photograph(bool force = false) {
        // Without force a cached answer is allowed. A failure is recorded with its message and
        // gives a null json, so the calling test goes on.
        const CommandResult r = wallpaper::desktop_wallpaper_blocking(force);
        EXPECT_TRUE(r.ok) << r.error;
        return r.ok ? r.value : json();
    }
    static std::string jpeg_of(const json& tile) { return base64::decode(tile["b64"].get<std::string>()).value_or(""); }
};

TEST_F(Capture, TilesShowTheWallpaperWithoutIconsAndTheIconsComeBack) {
    write_two_colour_png(tmp.path / "fond.png");
    json reg = background("10 20 30");
    reg["HKCU\\Control Panel\\Desktop"] = {{"WallPaper", (tmp.path / "fond.png").string()}, {"WallpaperStyle", "2"}};
    seed(reg);
    // With the icons shown, the desktop's own picture holds the icon's tile.
    const auto shown = wallpaper::capture_progman();
    ASSERT_TRUE(shown.ok) << shown.error;
    EXPECT_EQ(shown.capture.x, -80);
    EXPECT_EQ(shown.capture.w, 200);
    // The buffer is 200 pixels wide with three bytes each, and its column 0 is desktop x -80. Row
    // 20, column 51 (the icon's left 21 plus 30) starts at byte 12153; the byte after it is green,
    // which neither half of the picture contains.
    const std::size_t icon_at = (static_cast<std::size_t>(20) * 200 + 21 + 30) * 3;
    EXPECT_GT(shown.capture.rgb[icon_at + 1], 150);   // the icon's yellow, not red or blue

    const json r = photograph();
    ASSERT_EQ(r["tiles"].size(), 2u);
    EXPECT_TRUE(r["fresh"].get<bool>());
    const json& main = r["tiles"][0];   // monitor-list order, whatever the positions
    EXPECT_EQ(std::vector<int>({main["x"], main["y"], main["w"], main["h"]}), std::vector<int>({0, 0, 120, 60}));
    EXPECT_EQ(r["tiles"][1]["x"], -80);
    const std::string jpeg = jpeg_of(main);
    // Stretched over each screen: red on the left, blue on the right, no icon.
    EXPECT_TRUE(near(pixel_at(jpeg, 10, 10), 255, 0, 0));
    EXPECT_TRUE(near(pixel_at(jpeg, 110, 50), 0, 0, 255));
    // On this 80 pixel wide tile the stretched picture changes colour at x 40, so column 36 is
    // still in the red half.
    const std::string left = jpeg_of(r["tiles"][1]);
    // Where the icon stood on the left screen: the wallpaper's red.
    EXPECT_TRUE(near(pixel_at(left, 36, 20), 255, 0, 0));
    const json st = win::on_linux::desktop_state();
    EXPECT_TRUE(st["visible"].get<bool>());
    // One toggle hides the icons and one brings them back, both from the photograph; the direct
    // capture above adds none.
    EXPECT_EQ(st["toggles"], 2);
}

// A desktop that keeps one picture per monitor (xfdesktop): each screen's
// tile is cut from its own picture, not from the primary one stretched again.
TEST_F(Capture, EachMonitorShowsItsOwnPictureWhereTheDesktopKeepsOnePerMonitor) {
    write_two_colour_png(tmp.path / "fond.png");
    GdkPixbuf* green = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
    // The fill colour is packed as RGBA, so the last ff is the alpha.
    gdk_pixbuf_fill(green, 0x00ff00ff);
    gdk_pixbuf_save(green, (tmp.path / "vert.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(green);
    seed(background("0 0 0"));
    // Replaces the desktop's wallpaper source for the whole process. The monitor names must match
    // those of MAIN and LEFT for each screen to find its picture.
    win::on_linux::attach_desktop_wallpaper([&] {
        win::on_linux::DesktopWallpaperValues w;
        w.path = (tmp.path / "fond.png").string();
        w.style = "2";
        w.monitors = {{"DISPLAY1", w.path}, {"DISPLAY2", (tmp.path / "vert.png").string()}};
        return std::optional(w);
    });
    // Puts the usual sources back on every way out, including an ASSERT that returns early, so
    // that later tests do not call a lambda whose fixture is gone.
    struct Restore {
        ~Restore() { win::on_linux::attach_desktop_sources(); }
    } restore;
    const json r = photograph(true);
    ASSERT_EQ(r["tiles"].size(), 2u);
    const std::string main = jpeg_of(r["tiles"][0]), left = jpeg_of(r["tiles"][1]);
    EXPECT_TRUE(near(pixel_at(main, 10, 10), 255, 0, 0));
    EXPECT_TRUE(near(pixel_at(main, 110, 50), 0, 0, 255));
    EXPECT_TRUE(near(pixel_at(left, 10, 10), 0, 255, 0));
    // Two distant points are needed: the primary picture stretched here would give red at x 10 and
    // blue at x 70.
    EXPECT_TRUE(near(pixel_at(left, 70, 30), 0, 255, 0));

    // Only the second monitor's picture changes: the cache does not answer the old tiles.
    GdkPixbuf* grey = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
    gdk_pixbuf_fill(grey, 0x808080ff);
    gdk_pixbuf_save(grey, (tmp.path / "vert.png").c_str(), "png", nullptr, nullptr);
    g_object_unref(grey);
    // The file is rewritten under the same path. Moving its time ten seconds on makes the change
    // visible whatever the resolution of the file system's clock.
    const auto later = fs::last_write_time(tmp.path / "fond.png") + std::chrono::seconds(10);
    fs::last_write_time(tmp.path / "vert.png", later);
    // Not forced, so a fresh answer can only come from the cache noticing the change.
    const json again = photograph();
    EXPECT_TRUE(again["fresh"].get<bool>());
    ASSERT_EQ(again["tiles"].size(), 2u);
    EXPECT_TRUE(near(pixel_at(jpeg_of(again["tiles"][1]), 10, 10), 128, 128, 128));
}

TEST_F(Capture, TheFlagAndTheHiddenIconsLastOnlyAsLongAsThePhotograph) {
    // Holding the capture for 600 ms gives the polling below, 100 steps of at least 10 ms, time to
    // catch the hidden state.
    seed(background("0 0 0"), json::object(), {{"hold_ms", 600}});
    // The call blocks until the photograph is done, so it runs on its own thread while this one
    // watches.
    auto body = std::async(std::launch::async, [] { return wallpaper::desktop_wallpaper_blocking(false); });
    bool seen_hidden_with_flag = false;
    for (int i = 0; i < 100 && !seen_hidden_with_flag; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen_hidden_with_flag = fs::exists(flag) && !win::on_linux::desktop_state()["visible"].get<bool>();
    }
    EXPECT_TRUE(seen_hidden_with_flag);
    // Waiting for the result comes first: the flag and the icons are only settled once the call
    // has returned.
    EXPECT_TRUE(body.get().ok);
    EXPECT_FALSE(fs::exists(flag));
    EXPECT_TRUE(win::on_linux::desktop_state()["visible"].get<bool>());
}

TEST_F(Capture, TheMaskFilesAreTheUsersAlone) {
    // With this mask a plainly created file would be readable by others (0644), so 0600 shows that
    // the mode is set explicitly. The mask belongs to the process and is restored before the first
    // ASSERT can leave the test.
    const mode_t old_mask = ::umask(022);
    seed(background("0 0 0"));
    const json r = photograph();
    ::umask(old_mask);
    ASSERT_EQ(r["tiles"].size(), 2u);
    for (const char* name : {"wallpaper-mask.json", "wallpaper-mask-0.jpg", "wallpaper-mask-1.jpg"}) {
        struct stat st {};
        ASSERT_EQ(::stat((data / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    EXPECT_FALSE(fs::exists(data / "wallpaper-mask.json.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Capture, IconsHiddenByTheUserStayHiddenAndUntoggled) {
    // The user has already hidden the icons. A blind toggle would show them, so the count must
    // stay at zero.
    seed(background("0 0 0"), {{"visible", false}});
    photograph();
    const json st = win::on_linux::desktop_state();
    EXPECT_FALSE(st["visible"].get<bool>());
    EXPECT_EQ(st["toggles"], 0);
}

TEST_F(Capture, ScreensOutsideTheDesktopGetNoTile) {
    // Spans x 100 to 140 and y 50 to 90, while the desktop ends at 120 and 60. A corner of 20 by
    // 10 does overlap, yet a screen that is only partly covered gets no tile.
    const shell::Monitor OUT{"DISPLAY3", {100, 50, 40, 40}, {100, 50, 40, 40}, 1.0, false};
    use_monitors({OUT, LEFT}, {MAIN, LEFT});
    seed(background("0 0 0"));
    const json r = photograph();
    // The left screen is second in the list but its tile is first: files are numbered by the tiles
    // kept, not by monitor position.
    ASSERT_EQ(r["tiles"].size(), 1u);
    EXPECT_EQ(r["tiles"][0]["x"], -80);
    EXPECT_TRUE(fs::exists(data / "wallpaper-mask-0.jpg"));

    use_monitors({OUT}, {MAIN});
    // A photograph without a single tile is an error, not an empty success. Force keeps the tiles
    // cached above from answering.
    const CommandResult none = wallpaper::desktop_wallpaper_blocking(true);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "Aucun écran n'a pu être photographié.");
}

TEST_F(Capture, FailuresLeaveTheIconsShownAndNothingOpen) {
    struct Row {
        const char* label;
        json desktop;
        json capture;
        std::vector<shell::Monitor> desk_monitors;
        const char* error;
    };
    // One pixel over the accepted width of 20000.
    const shell::Monitor HUGE_SCREEN{"DISPLAY1", {0, 0, 20001, 100}, {0, 0, 20001, 100}, 1.0, true};
    const Row rows[] = {
        {"no list view", {{"layout", "no-listview"}}, json::object(), {}, "Icônes du bureau introuvables"},
        {"rectangle unreadable", json::object(), {{"fail", {"rect"}}}, {}, "Taille du bureau illisible"},
        {"wider than 20000", json::object(), json::object(), {HUGE_SCREEN}, "Taille du bureau illisible"},
        {"print refused", json::object(), {{"fail", {"print"}}}, {}, "La capture du bureau a échoué"},
        {"bits unreadable", json::object(), {{"fail", {"dibits"}}}, {}, "La capture du bureau a échoué"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Only the desktop's view changes from row to row; the shell keeps its two normal screens.
        // An empty list means that both agree.
        use_monitors({MAIN, LEFT}, row.desk_monitors);
        seed(background("0 0 0"), row.desktop, row.capture);
        const CommandResult r = wallpaper::desktop_wallpaper_blocking(true);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, row.error);
        EXPECT_FALSE(fs::exists(flag));
        EXPECT_FALSE(fs::exists(data / wallpaper::MASK_META_FILE));
        // Only rows with the usual layout have icons whose state can be checked. seed takes its
        // arguments by value, so the default icon it adds does not make row.desktop non-empty.
        if (row.desktop.empty()) {
            EXPECT_TRUE(win::on_linux::desktop_state()["visible"].get<bool>());
        }
        EXPECT_EQ(win::on_linux::live_gdi_objects(), 0u);
    }
    // No Progman at all.
    seed(background("0 0 0"), {{"layout", "none"}});
    const auto none = wallpaper::capture_progman();
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "Fenêtre du bureau introuvable");
}

TEST_F(Capture, SlideshowFailsBeforeAnyPhotograph) {
    const char* const key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers";
    // The registry value may arrive as a number or as text, and each form must be recognised.
    const json slideshows[] = {json{{"type", "REG_DWORD"}, {"data", 2}}, json("2"), json("0x0x2")};
    for (const json& v : slideshows) {
        SCOPED_TRACE(v.dump());
        seed({{key, {{"BackgroundType", v}}}});
        const CommandResult r = wallpaper::desktop_wallpaper_blocking(true);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error,
                  "Ton fond d'écran est un diaporama : le masquage n'est pas disponible (il faudrait un fond d'écran "
                  "fixe).");
        // Zero toggles shows that the refusal comes before the icons are touched.
        EXPECT_EQ(win::on_linux::desktop_state()["toggles"], 0);
    }
    // Decimal 32 reads as 0x20, which contains a 2 but is not 2, so the photograph has to succeed;
    // the helper itself checks that.
    seed({{key, {{"BackgroundType", json{{"type", "REG_DWORD"}, {"data", 32}}}}}});   // 0x20
    photograph();
}

TEST_F(Capture, RefusedDpiSwitchIsNotUndone) {
    seed(background("0 0 0"), json::object(), {{"dpi_switch", false}});
    // Read beforehand because only a change matters. A refused switch returns null as the previous
    // context, and passing that null back would count as one more refusal.
    const unsigned refused = win::on_linux::refused_dpi_switches();
    EXPECT_TRUE(wallpaper::capture_progman().ok);
    EXPECT_EQ(win::on_linux::refused_dpi_switches(), refused);   // no "previous" null handed back
}

TEST_F(Capture, JpegIsBaselineFullQualityWithTheProfileOnlyWithoutColourMatch) {
    // A segment holds at most 65533 bytes after its length, and the ICC header takes 14 of them,
    // leaving 65519. 70000 bytes therefore need two segments.
    const std::string profile(70000, 'p');   // over one segment's room: two chunks
    testenv::write_file(tmp.path / "d1.icc", profile);
    struct Row {
        const char* label;
        bool color_match;
        json profiles;
        bool embedded;
    };
    // The profile is embedded only when colour match is off and the file can be read. A missing
    // file is no error: the JPEG is made without it.
    const Row rows[] = {
        {"colour match on", true, {{"DISPLAY1", (tmp.path / "d1.icc").string()}}, false},
        {"colour match off", false, {{"DISPLAY1", (tmp.path / "d1.icc").string()}}, true},
        {"profile file missing", false, {{"DISPLAY1", (tmp.path / "gone.icc").string()}}, false},
        {"no profile", false, json::object(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        COLOR_MATCH = row.color_match;
        seed(background("200 100 50"), json::object(), {{"profiles", row.profiles}});
        const json r = photograph(true);
        const std::string jpeg = jpeg_of(r["tiles"][0]);
        std::string icc;
        int chunks = 0;
        bool sof0 = false, dri = false, app0 = false;
        for (const auto& s : segments(jpeg)) {
            // The explicit length keeps the trailing zero byte, at which a plain string literal
            // would end.
            if (s.marker == 0xE0) app0 = s.body.rfind(std::string("JFIF\0", 5), 0) == 0;
            if (s.marker == 0xC0) {
                sof0 = true;
                // Byte 5 of the frame header is the component count, after one byte of precision
                // and two each for height and width. Three bytes per component follow, the second
                // being the sampling factors; 0x11 means that no channel is subsampled. For c = 1
                // that is byte 10.
                ASSERT_EQ(static_cast<unsigned char>(s.body[5]), 3u);
                for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<unsigned char>(s.body[6 + 3 * c + 1]), 0x11u);
            }
            EXPECT_NE(s.marker, 0xC2);   // never progressive
            if (s.marker == 0xDD) dri = true;
            // A segment may hold several tables, each one byte of precision and number followed by
            // 64 divisors, hence the step of 65. Divisors of 1 are the finest quantisation.
            if (s.marker == 0xDB)
                for (std::size_t i = 0; i < s.body.size(); i += 65) {
                    ASSERT_EQ(static_cast<unsigned char>(s.body[i]) >> 4, 0u);   // 8-bit tables
                    for (std::size_t k = 1; k <= 64; ++k) EXPECT_EQ(static_cast<unsigned char>(s.body[i + k]), 1u);
                }
            if (s.marker == 0xE2 && s.body.rfind(std::string("ICC_PROFILE\0", 12), 0) == 0) {
                ++chunks;
                // Skips the 12-byte signature, the chunk's number and the chunk count; the pieces
                // are joined in file order.
                icc += s.body.substr(14);
            }
        }
        EXPECT_TRUE(app0);
        EXPECT_TRUE(sof0);
        EXPECT_FALSE(dri);
        EXPECT_EQ(icc == profile, row.embedded);
        EXPECT_EQ(chunks, row.embedded ? 2 : 0);
        EXPECT_TRUE(near(pixel_at(jpeg, 60, 30), 200, 100, 50));
    }
}

TEST_F(Capture, CacheAnswersWhileTheKeyHoldsAndEveryImageReads) {
    seed(background("1 2 3"), json::object(), {{"profiles", json::object()}});
    const json first = photograph();
    const json meta = json::parse(testenv::read_file(data / wallpaper::MASK_META_FILE));
    // The first six fields are empty, the seventh is the background colour, and the screens follow
    // in monitor-list order, each with its empty profile after the comma.
    EXPECT_EQ(meta["key"], "||||||1 2 3|0,0,120x60,;-80,10,80x40,|cm=true");

    const json again = photograph();
    EXPECT_FALSE(again["fresh"].get<bool>());
    EXPECT_EQ(again["tiles"], first["tiles"]);
    EXPECT_EQ(win::on_linux::desktop_state()["toggles"], 2);   // no second photograph

    EXPECT_TRUE(photograph(true)["fresh"].get<bool>());   // forced

    // A matching key is not enough: every image that the description lists must still be there, or
    // the photograph is taken again.
    fs::remove(data / "wallpaper-mask-1.jpg");
    EXPECT_TRUE(photograph()["fresh"].get<bool>());       // an image missing

    // The flag at the end of the key becomes cm=false. The first call replaces the cache under the
    // new key, so the second is answered from it.
    COLOR_MATCH = false;                                   // the key changes
    EXPECT_TRUE(photograph()["fresh"].get<bool>());
    EXPECT_FALSE(photograph()["fresh"].get<bool>());
}

TEST_F(Capture, AFailedTileWriteLeavesNoDescription) {
    seed(background("1 2 3"));
    photograph();
    ASSERT_TRUE(fs::exists(data / wallpaper::MASK_META_FILE));
    // The second tile's name is taken by a folder: its rename fails.
    fs::remove(data / "wallpaper-mask-1.jpg");
    // A file cannot be renamed onto a folder, and the inner folder keeps a plain remove from
    // clearing the way.
    fs::create_directories(data / "wallpaper-mask-1.jpg" / "x");
    // A new background changes the key, so the next call has to photograph and write again.
    seed(background("9 9 9"));
    const json r = photograph();
    // A failed write costs only the cache: the caller still gets both tiles.
    EXPECT_TRUE(r["fresh"].get<bool>());
    EXPECT_EQ(r["tiles"].size(), 2u);
    // The old description is gone, so the new tile 0 is never served under the old key.
    EXPECT_FALSE(fs::exists(data / wallpaper::MASK_META_FILE));
    // Same key as the call before, yet fresh: without a description there is nothing to answer
    // from. The loop then checks that failed renames leave no temporary file.
    EXPECT_TRUE(photograph()["fresh"].get<bool>());
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Capture, TheCommandAnswersThroughTheBridge) {
    seed(background("1 2 3"));
    auto c = sh.call("main", "desktop_wallpaper", {{"force", false}});
    // The answer arrives asynchronously, so the shell's queue is pumped until the call is settled;
    // its value must not be read earlier.
    ASSERT_TRUE(sh.pump_until([&] { return c->answered(); }));
    ASSERT_TRUE(c->ok()) << c->error();
    EXPECT_EQ(c->value()["tiles"].size(), 2u);
    // The members keep the order in which they were written. Sorted by name, b64 would come first.
    EXPECT_EQ(c->value()["tiles"][0].begin().key(), "x");
    EXPECT_TRUE(c->value()["fresh"].get<bool>());
}

}  // namespace
