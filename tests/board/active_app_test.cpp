// The foreground application: the lower-cased file name of the foreground
// process's image, null for every failure, "ombrelune.exe" for the program's
// own windows, and no process handle left open.
#include "board/active_app.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

namespace {

class ActiveApp : public testenv::LinuxLayerTest {
protected:
    // The own-window test ends with "main" still registered, so both names are withdrawn here
    // before the base teardown. Otherwise a later test could still find a window of the program's
    // own.
    void TearDown() override {
        win::unregister_own_window("main");
        win::unregister_own_window("settings");
        LinuxLayerTest::TearDown();
    }
};

// A path of exactly n UTF-16 units ending in "\\App.exe"; `unit` is one
// character repeated before it ("\xF0\x9F\x98\x80" counts two units).
std::string path_of_units(std::size_t n, const std::string& unit, std::size_t unit_width) {
    // The tail counts 8 units and "C:" counts 2, so the count starts at 10 and n must be at least
    // 10 for the length to come out exact.
    const std::string tail = "\\App.exe";
    std::string path = "C:";
    std::size_t units = 2 + tail.size();
    // Whole characters are added while they fit, then "a" fills the gap. With n = 519 and two-unit
    // characters, 254 of them bring 10 to 518, and one "a" makes 519.
    while (units + unit_width <= n) {
        path += unit;
        units += unit_width;
    }
    while (units < n) {
        path += "a";
        ++units;
    }
    return path + tail;
}

TEST_F(ActiveApp, NamesTheForegroundProgramOrNull) {
    struct Row {
        const char* label;
        json processes;   // the fixture's processes; one window (4096) of pid 100 is in the foreground
        json answer;
    };
    // Builds a process list holding only pid 100, the pid that owns window 4096. Access is "full"
    // unless a row asks for "limited" or "denied".
    auto one = [](const std::string& image, const char* access = "full") {
        return json::array({{{"pid", 100}, {"image", image}, {"access", access}}});
    };
    // The length rows sit on both sides of the limit: 519 units plus the terminating zero make 520
    // and fit, while 520 units would need 521. The dotted capital İ lower-cases to two code
    // points, i and U+0307, so a one-to-one mapping would fail its row.
    const Row rows[] = {
        {"a program's image path", one("C:\\Program Files\\App\\MonApp.EXE"), "monapp.exe"},
        {"forward slashes", one("D:/Jeux/Mon Jeu/JEU.exe"), "jeu.exe"},
        {"mixed, the last one counts", one("C:\\a/b\\C/Outil.Exe"), "outil.exe"},
        {"no separator: the whole text", one("PROGRAMME.EXE"), "programme.exe"},
        {"full Unicode lower-casing", one("C:\\Été\\ÉDITEUR İ.EXE"), "éditeur i\u0307.exe"},
        {"an elevated program still names itself", one("C:\\Windows\\System32\\Taskmgr.exe", "limited"), "taskmgr.exe"},
        {"the process cannot be opened", one("C:\\x\\Protege.exe", "denied"), nullptr},
        {"the window's process has ended", json::array(), nullptr},
        {"519 units fit with their terminating zero", one(path_of_units(519, "a", 1)), "app.exe"},
        {"519 units counted as UTF-16", one(path_of_units(519, "\xF0\x9F\x98\x80", 2)), "app.exe"},
        {"520 units do not fit", one(path_of_units(520, "a", 1)), nullptr},
        {"longer than 520 units", one(path_of_units(700, "\xC3\xA9", 1)), nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        win::on_linux::load_fixture(json{{"processes", row.processes},
                                    {"windows", json::array({{{"hwnd", 4096}, {"pid", 100}}})},
                                    {"foreground", 4096}});
        const auto r = commands::active_app();
        // The rows that end in null must still succeed: a program that cannot be named is a null
        // value, not an error.
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value, row.answer);
        // Checked after each row, so a handle kept on a failing path, such as a name that does not
        // fit, shows up under that row's label.
        EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
    }
}

TEST_F(ActiveApp, NoForegroundWindowIsNull) {
    // The fixture has a window and its process but no "foreground" entry, so the null comes from
    // the missing foreground alone. Setting window 4096 then gives a name from the same data.
    win::on_linux::load_fixture(json{{"processes", json::array({{{"pid", 100}, {"image", "C:\\A.exe"}}})},
                                {"windows", json::array({{{"hwnd", 4096}, {"pid", 100}}})}});
    EXPECT_EQ(commands::active_app().value, nullptr);
    ASSERT_TRUE(win::on_linux::set_foreground_window(reinterpret_cast<win::HWND>(4096)));
    EXPECT_EQ(commands::active_app().value, "a.exe");
    ASSERT_TRUE(win::on_linux::set_foreground_window(nullptr));
    EXPECT_EQ(commands::active_app().value, nullptr);
}

TEST_F(ActiveApp, TheProgramsOwnWindowsAreOmbrelune) {
    win::on_linux::load_fixture(json{{"processes", json::array({{{"pid", 100}, {"image", "C:\\Autre.exe"}}})},
                                {"windows", json::array({{{"hwnd", 4096}, {"pid", 100}}})},
                                {"foreground", 4096}});
    win::register_own_window("main");
    EXPECT_EQ(commands::active_app().value, "autre.exe");
    // Window 4096 of autre.exe is still the fixture's foreground; focus on an own window takes
    // precedence over it.
    win::own_window_focus("main", true);
    EXPECT_EQ(commands::active_app().value, "ombrelune.exe");
    // Focus moves straight to "settings" without "main" losing it first, and without "settings"
    // having been registered in this test.
    win::own_window_focus("settings", true);
    EXPECT_EQ(commands::active_app().value, "ombrelune.exe");
    // Focus leaving another window than the foreground one changes nothing.
    win::own_window_focus("main", false);
    EXPECT_EQ(commands::active_app().value, "ombrelune.exe");
    // The foreground window closes: none is left.
    win::unregister_own_window("settings");
    // Closing the focused own window leads neither back to "main", which is still registered, nor
    // to window 4096.
    EXPECT_EQ(commands::active_app().value, nullptr);
    EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
}

TEST(ImageFileName, TakesThePartAfterTheLastSeparatorLowerCased) {
    struct Row {
        std::string path, name;
    };
    // A path that ends in a separator has an empty name. The last row's literals are split after
    // \xBD because "A" and "a" are hexadecimal digits and would be read as part of the escape.
    const Row rows[] = {
        {"C:\\App\\MonApp.EXE", "monapp.exe"},
        {"C:\\App\\", ""},
        {"", ""},
        {"ΑΘΗΝΑ.EXE", "αθηνα.exe"},
        {"C:\\ＡＢＣ.EXE", "ａｂｃ.exe"},
        {"C:\\x\\\xEF\xBF\xBD" "A.EXE", "\xEF\xBF\xBD" "a.exe"},
    };
    for (const auto& row : rows) EXPECT_EQ(board::image_file_name(row.path), row.name) << row.path;
}

}  // namespace
