// The registry model, the reg tool's answers in its own layout, and
// SystemParametersInfoW's wallpaper path fed by the same value.
#include "fixture_env.h"

#include "platform/win/programs.h"
#include "platform/win/linux/model/registry.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"

using testenv::LinuxLayerTest;

namespace {

// Approaches one registry model from several sides: the reg tool's queries, direct set, get and
// delete calls, and the wallpaper call that reads the same value. The helper takes the full way
// through program_launch and run_program, asking for a whole key when no name is given; reg_tool
// is called directly where the error text matters. The model is the backend's own state, so what
// one call sets the next one sees. Loading a fixture replaces that state, and a failed load from a
// file leaves it empty.
win::ProgramOutput reg_query(const std::string& key, const std::optional<std::string>& name) {
    std::vector<std::string> args{"query", key};
    if (name) {
        args.push_back("/v");
        args.push_back(*name);
    }
    return win::run_program(win::program_launch("reg", args), std::chrono::milliseconds(5000));
}

}  // namespace

class Registry : public LinuxLayerTest {};

// Keys and names are found whatever their case, and the answer repeats the spelling they were
// stored under, with the root in its long form.
TEST_F(Registry, RegQueryAnswersInTheToolsLayout) {
    // A bare string in a fixture is a REG_SZ; the other types are written with "type" and "data".
    // The keys use the short and the long name of the root in turn, and both lead to the same
    // place.
    win::on_linux::load_fixture(json::parse(R"({"registry": {
        "HKCU\\Control Panel\\Desktop": {"WallPaper": "/img/mon fond.jpg",
                                         "WallpaperStyle": {"type": "REG_SZ", "data": "10"}},
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers":
            {"BackgroundType": {"type": "REG_DWORD", "data": 26}},
        "HKCU\\Control Panel\\Colors": {"Background": "0 99 177"},
        "HKCU\\Test": {"Multi": {"type": "REG_MULTI_SZ", "data": ["a", "b c"]},
                       "Bin": {"type": "REG_BINARY", "data": "0aff"}}
    }})"));
    struct Case {
        std::string key, name, out;
    };
    // The second case asks in lower case with a trailing backslash and gets the first one's
    // answer. Each type has its own display: the DWORD 26 comes out as 0x1a, the list "a", "b c"
    // is joined by a backslash and a zero as two visible characters, and the bytes "0aff" come out
    // in capitals.
    const Case cases[] = {
        {"HKCU\\Control Panel\\Desktop", "WallPaper",
         "\r\nHKEY_CURRENT_USER\\Control Panel\\Desktop\r\n    WallPaper    REG_SZ    /img/mon fond.jpg\r\n\r\n"},
        {"hkey_current_user\\control panel\\desktop\\", "wallpaper",
         "\r\nHKEY_CURRENT_USER\\Control Panel\\Desktop\r\n    WallPaper    REG_SZ    /img/mon fond.jpg\r\n\r\n"},
        {"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers", "BackgroundType",
         "\r\nHKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers\r\n"
         "    BackgroundType    REG_DWORD    0x1a\r\n\r\n"},
        {"HKCU\\Control Panel\\Colors", "Background",
         "\r\nHKEY_CURRENT_USER\\Control Panel\\Colors\r\n    Background    REG_SZ    0 99 177\r\n\r\n"},
        {"HKCU\\Test", "Multi", "\r\nHKEY_CURRENT_USER\\Test\r\n    Multi    REG_MULTI_SZ    a\\0b c\r\n\r\n"},
        {"HKCU\\Test", "Bin", "\r\nHKEY_CURRENT_USER\\Test\r\n    Bin    REG_BINARY    0AFF\r\n\r\n"},
    };
    for (const auto& c : cases) {
        const auto r = reg_query(c.key, c.name);
        // A run that did not finish has no answer worth comparing, so the test stops there.
        ASSERT_EQ(r.status, win::ProgramOutput::Status::Finished) << c.key;
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, c.out) << c.key << " " << c.name;
    }
    // The whole key.
    const auto all = reg_query("HKCU\\Control Panel\\Desktop", std::nullopt);
    // Without "/v" the values share one key heading and one closing blank line, instead of
    // repeating both for each value.
    EXPECT_EQ(all.output,
              "\r\nHKEY_CURRENT_USER\\Control Panel\\Desktop\r\n"
              "    WallPaper    REG_SZ    /img/mon fond.jpg\r\n"
              "    WallpaperStyle    REG_SZ    10\r\n\r\n");
}

// Calls reg_tool without a launch around it, which gives the exit code and the two output streams
// apart from each other.
TEST_F(Registry, MissingValuesAndBadQueries) {
    win::on_linux::load_fixture(json::parse(R"({"registry": {"HKCU\\Control Panel\\Desktop": {"WallPaper": "x"}}})"));
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // A missing value and a missing key give the same text. An unknown root is a bad key name and
    // points to the usage of QUERY; the line that is no query is a syntax error and points to the
    // usage of REG as a whole.
    const Case cases[] = {
        {{"query", "HKCU\\Control Panel\\Desktop", "/v", "TileWallpaper"},
         "ERROR: The system was unable to find the specified registry key or value.\r\n"},
        {{"query", "HKCU\\Nowhere", "/v", "WallPaper"},
         "ERROR: The system was unable to find the specified registry key or value.\r\n"},
        {{"query", "HKXX\\Control Panel", "/v", "WallPaper"},
         "ERROR: Invalid key name.\r\nType \"REG QUERY /?\" for usage.\r\n"},
        {{"add", "HKCU\\Control Panel\\Desktop"}, "ERROR: Invalid syntax.\r\nType \"REG /?\" for usage.\r\n"},
    };
    for (const auto& c : cases) {
        const auto a = win::on_linux::reg_tool(c.args);
        EXPECT_EQ(a.exit_code, 1);
        // The message goes to the error stream alone, so a caller reading only the output sees
        // nothing.
        EXPECT_EQ(a.out, "");
        EXPECT_EQ(a.err, c.err);
    }
}

// registry_set gives an empty optional on success and an error otherwise, hence EXPECT_FALSE for
// the call that works and EXPECT_TRUE for the four refused ones.
TEST_F(Registry, SetGetDeleteAndMalformedFixtures) {
    EXPECT_FALSE(win::on_linux::registry_set("HKCU\\K", "V", "REG_DWORD", 7).has_value());
    // Set through HKCU\K and V, read through the long root name and lower case: one and the same
    // entry.
    auto v = win::on_linux::registry_get("HKEY_CURRENT_USER\\k", "v");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->type, "REG_DWORD");
    // Hexadecimal without leading zeros: 7 is "0x7", not "0x00000007".
    EXPECT_EQ(win::on_linux::reg_display(*v), "0x7");
    EXPECT_TRUE(win::on_linux::registry_set("HKCU\\K", "V", "REG_DWORD", "seven").has_value());
    // 0x100000000 is one more than 0xFFFFFFFF, the largest number 32 bits hold; it is refused, not
    // cut down to 0.
    EXPECT_TRUE(win::on_linux::registry_set("HKCU\\K", "V", "REG_DWORD", 0x100000000ull).has_value());
    EXPECT_TRUE(win::on_linux::registry_set("NOPE\\K", "V", "REG_SZ", "x").has_value());
    EXPECT_TRUE(win::on_linux::registry_set("HKCU\\K", "V", "REG_WHAT", "x").has_value());
    EXPECT_TRUE(win::on_linux::registry_delete("hkcu\\k", "V"));
    EXPECT_FALSE(win::on_linux::registry_get("HKCU\\K", "V").has_value());
    // The result tells whether there was something to delete, so a second call on the same value
    // gives false.
    EXPECT_FALSE(win::on_linux::registry_delete("HKCU\\K", "V"));

    // A bare number has no type to go by and is refused, unlike a bare string. load_fixture
    // reports by throwing, while load_fixture_file returns the error.
    EXPECT_THROW(win::on_linux::load_fixture(json::parse(R"({"registry": {"HKCU\\K": {"V": 3}}})")), std::runtime_error);
    EXPECT_THROW(win::on_linux::load_fixture(json::parse(R"({"registry": []})")), std::runtime_error);
}

TEST_F(Registry, SystemParametersReadTheSameWallpaperValue) {
    win::WCHAR buf[520];
    // Refills the whole buffer before each call, so that units the call left alone can be
    // recognised afterwards. The text ends at the first zero or, when there is none, at the size
    // given; the count never goes past that size.
    const auto query = [&](win::UINT units) {
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_NE(win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, units, buf, 0), 0);
        std::size_t n = 0;
        while (n < units && buf[n] != 0) ++n;
        return std::u16string(buf, n);
    };
    // An unset wallpaper is a successful call with an empty text, not a failure.
    EXPECT_EQ(query(520), u"") << "no wallpaper set";

    win::on_linux::load_fixture(json::parse(R"({"registry": {"HKCU\\Control Panel\\Desktop": {"WallPaper": "/f/é😀.png"}}})"));
    EXPECT_EQ(query(520), u"/f/é😀.png");
    // The path takes 10 units: four for "/f/é", two for the emoji's surrogate pair and four for
    // ".png". Index 10 is therefore the one right after it.
    EXPECT_EQ(buf[10], 0) << "a zero unit follows when it fits";
    EXPECT_EQ(win::utf16_to_utf8(query(520)), "/f/é😀.png");
    // A buffer too small holds the first units and no zero.
    EXPECT_EQ(query(4), u"/f/é");
    // With a size of 4 the indices 0 to 3 are written; the filler at index 4 shows that nothing
    // went past the end.
    EXPECT_EQ(buf[4], u'#');

    // The control of the registry and of the call is one value.
    ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", "/other.jpg"));
    // No fixture is loaded in between: the call reads the model at that moment and keeps no copy
    // of the earlier path.
    EXPECT_EQ(query(520), u"/other.jpg");
    // An action the layer does not know gives 0, the call's sign of failure.
    EXPECT_EQ(win::SystemParametersInfoW(0x1234, 520, buf, 0), 0);
}

// A fixture file is taken whole or not at all. The failing loads each start from a good state, so
// what they leave behind can be told apart from what was there.
TEST_F(Registry, FixtureFiles) {
    testenv::TempDir tmp;
    const std::string good = tmp.str() + "/good.json";
    testenv::write_file(good, R"({"registry": {"HKCU\\Control Panel\\Desktop": {"WallPaper": "/from/file.jpg"}},
                                  "known_folders": {"Desktop": "/fixture/desk"}, "programs": {"effects": "record"}})");
    EXPECT_EQ(win::on_linux::load_fixture_file(good), std::nullopt);
    ASSERT_TRUE(win::on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallPaper").has_value());

    struct Case {
        const char* name;
        std::optional<std::string> content;   // none: no file
    };
    // In the last case the registry section is valid by itself and the unknown folder name spoils
    // the file; the value HKCU\K must not outlive that failure.
    const Case cases[] = {
        {"missing file", std::nullopt},
        {"not JSON", "{registry"},
        {"not an object", "[]"},
        {"a bad section after a good one",
         R"({"registry": {"HKCU\\K": {"V": "x"}}, "known_folders": {"Nowhere": "/x"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again each time, since the failure before it emptied the registry and there would
        // be nothing left to lose.
        EXPECT_EQ(win::on_linux::load_fixture_file(good), std::nullopt);
        const std::string path = tmp.str() + "/bad.json";
        // Removes the file of the case before; a file that is not there is no error for this call.
        std::filesystem::remove(path);
        if (c.content) testenv::write_file(path, *c.content);
        EXPECT_TRUE(win::on_linux::load_fixture_file(path).has_value());
        // The plain start state, not a part of either fixture.
        EXPECT_EQ(win::on_linux::registry_dump(), json::object());
    }
}
