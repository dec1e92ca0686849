// Title-bar colours: the colour texts as Windows colour values, and the four
// attributes on every own window of the Linux backend, where a refused
// attribute or a colour that does not parse leaves only that one unset.
#include "settings/titlebar.h"

#include "platform/fake/fake_shell.h"
#include "platform/win/dwm.h"
#include "platform/win/own_windows.h"
#include "platform/win/linux/model/dwm.h"

#include <gtest/gtest.h>

namespace {

// Windows colour values hold blue in the high byte and red in the low one, so "#14161c" becomes
// 0x1C1614. Leading # signs and surrounding white space are skipped, after which exactly six
// hexadecimal digits must remain. "#+14161" has six characters after the #, but a sign is not a
// digit, though a lenient number parser would take it.
TEST(ParseHexColor, TextsAndTheirValues) {
    const struct {
        const char* text;
        std::optional<win::DWORD> value;
    } cases[] = {
        {"#14161c", 0x1C1614},
        {"##14161c", 0x1C1614},
        {"14161C", 0x1C1614},
        {" \t#14161c\u00A0 ", 0x1C1614},   // Unicode white space around
        {"\u3000#ff0000", 0x0000FF},
        {"#00ff00", 0x00FF00},
        {"#0000ff", 0xFF0000},
        {"#1416c", std::nullopt},          // five digits
        {"#14161cg", std::nullopt},        // six digits and a letter
        {"#14161g", std::nullopt},
        {"#14 161c", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"0x14161c", std::nullopt},
        {"#+14161", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(settings::parse_hex_color(c.text), c.value);
    }
}

// Gives the fake shell two windows that the Windows layer knows by handle and a third that it does
// not, so that applying colours must reach the first two and pass over the last.
class Titlebar : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* label : {"main", "settings"}) {
            shell::WindowConfig cfg;
            cfg.label = label;
            ASSERT_FALSE(sh.create_window(cfg));
            win::register_own_window(label);
        }
        // A window of the shell the layer has no handle for: skipped.
        shell::WindowConfig cfg;
        cfg.label = "alert-0";
        ASSERT_FALSE(sh.create_window(cfg));
        win::unregister_own_window("alert-0");
        // Passes the dark flag on to the shell's theme variant, where the tests read it back. The
        // function captures this fixture, so TearDown has to remove it.
        win::set_dark_title_sink([this](const std::string& label, bool dark) { sh.set_theme_variant(label, dark); });
    }
    void TearDown() override {
        win::set_dark_title_sink(nullptr);
        // The list of refused attributes lives outside the fixture and would carry over into the
        // next test.
        win::on_linux::dwm_refuse({});
        for (const char* label : {"main", "settings"}) win::unregister_own_window(label);
    }
    // The attributes are recorded under the handle's numeric value, so the label is first turned
    // into its handle.
    json attributes(const char* label) {
        return win::on_linux::dwm_attributes(reinterpret_cast<std::uintptr_t>(win::own_window(label)));
    }
    shell::FakeShell sh;
};

TEST_F(Titlebar, EveryWindowGetsTheFourAttributes) {
    settings::apply_titlebar(sh, "#000000", "#f2f2f5", "#1c1c26", true);
    // The keys are the DWM attribute numbers: 20 for dark mode, 34 for the border, 35 for the
    // caption and 36 for its text. The arguments come as caption, text, border, so "#1c1c26" ends
    // up under 34 as 0x261C1C.
    const json expected = {{"20", 1}, {"34", 0x261C1C}, {"35", 0x000000}, {"36", 0xF5F2F2}};
    EXPECT_EQ(attributes("main"), expected);
    EXPECT_EQ(attributes("settings"), expected);
    EXPECT_EQ(sh.window("main")->theme_variant, "dark");
    EXPECT_EQ(sh.window("alert-0")->theme_variant, "");

    settings::apply_titlebar(sh, "#ffffff", "#111111", "#dddddd", false);
    EXPECT_EQ(attributes("main")["20"], 0);
    EXPECT_EQ(sh.window("settings")->theme_variant, "light");
}

// The first call sets all four. In the second, the caption's five digits do not parse and the text
// colour is refused, so 35 and 36 keep 0x030201 and 0x060504, while the border and the dark flag
// still take their new values.
TEST_F(Titlebar, ARefusedAttributeOrABadColourLeavesTheOthersSet) {
    settings::apply_titlebar(sh, "#010203", "#040506", "#070809", false);
    win::on_linux::dwm_refuse({win::DWMWA_TEXT_COLOR});
    settings::apply_titlebar(sh, "#1416c", "#aaaaaa", "##ffffff", true);
    const json expected = {{"20", 1}, {"34", 0xFFFFFF}, {"35", 0x030201}, {"36", 0x060504}};
    EXPECT_EQ(attributes("main"), expected);
    EXPECT_EQ(sh.window("main")->theme_variant, "dark");
}

// The fake must turn down a null handle, a size of 2 where the value takes 4 bytes, and a handle
// whose window has been unregistered, so that callers meet the same failures as on the real
// system.
TEST(DwmSetWindowAttribute, RefusesWhatTheSystemWould) {
    const win::DWORD one = 1;
    EXPECT_EQ(win::DwmSetWindowAttribute(nullptr, win::DWMWA_USE_IMMERSIVE_DARK_MODE, &one, 4), win::E_HANDLE);
    const win::HWND w = win::register_own_window("dwm-probe");
    EXPECT_EQ(win::DwmSetWindowAttribute(w, win::DWMWA_USE_IMMERSIVE_DARK_MODE, &one, 2), win::E_INVALIDARG);
    EXPECT_EQ(win::DwmSetWindowAttribute(w, win::DWMWA_USE_IMMERSIVE_DARK_MODE, &one, 4), win::S_OK);
    win::unregister_own_window("dwm-probe");
    EXPECT_EQ(win::DwmSetWindowAttribute(w, win::DWMWA_USE_IMMERSIVE_DARK_MODE, &one, 4), win::E_HANDLE);
}

}  // namespace
