// The desktop icon bodies on the Explorer model: reading, moves by label,
// the self-test's free cell and the start-up repair of hidden icons, with no
// remote block and no process handle left after any of them.
#include "deskicons/desktop_icons.h"
#include "deskicons/listview.h"
#include "platform/win/display.h"
#include "platform/win/linux/model/desktop.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/linux/fixture/session.h"
#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

namespace {

// Runs the icon calls against a modelled desktop seeded from JSON. The leak checks in TearDown
// come before the base class's own teardown, so they see the counts as the test left them.
class DeskIcons : public testenv::LinuxLayerTest {
protected:
    // Keys left out of the seed take the model's defaults, which is why most tests give only the
    // few they depend on.
    void seed(json desktop) { win::on_linux::load_fixture({{"desktop", std::move(desktop)}}); }
    // Reads positions from the model itself, not through the code under test, so a move is
    // confirmed independently.
    json items() { return win::on_linux::desktop_state()["items"]; }
    void TearDown() override {
        EXPECT_EQ(win::on_linux::live_remote_blocks(), 0u);
        EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
        LinuxLayerTest::TearDown();
    }
};

json item(const char* label, int x, int y) { return {{"label", label}, {"x", x}, {"y", y}}; }

TEST_F(DeskIcons, ReadsLabelsPlacesGridAndFlags) {
    // A null label stands for one that cannot be read, and a false position for a place that
    // cannot be read. Both icons are left out of the result, whereas an icon whose label is merely
    // empty is kept: four seeded, two returned.
    json unreadable_label = item("x", 5, 5);
    unreadable_label["label"] = nullptr;
    json unreadable_place = item("Caché", 6, 6);
    unreadable_place["position"] = false;
    seed({{"cell_w", 76},
          {"cell_h", 104},
          {"auto_arrange", true},
          {"snap_grid", true},
          {"items", {item("Corbeille", 21, 2), unreadable_label, unreadable_place, item("", 96, -8)}}});
    const CommandResult r = deskicons::desktop_icons_blocking();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value.dump(),
              R"({"icons":[{"name":"Corbeille","x":21,"y":2},{"name":"","x":96,"y":-8}],)"
              R"("cell_w":76,"cell_h":104,"auto_arrange":true,"snap_grid":true})");
}

TEST_F(DeskIcons, FailuresOfTheDesktopAndOfExplorer) {
    struct Row {
        const char* label;
        json desktop;
        const char* error;
    };
    // Two messages cover four causes: the first two rows fail while finding the list view, the
    // last two while working with the Explorer process.
    const Row rows[] = {
        {"no desktop", {{"layout", "none"}}, "Liste d'icônes du bureau introuvable"},
        {"a view without a list view", {{"layout", "no-listview"}}, "Liste d'icônes du bureau introuvable"},
        {"no memory rights", {{"access", 0x0400}}, "Accès à l'Explorateur refusé"},
        {"no room in Explorer", {{"fail_alloc", true}}, "Accès à l'Explorateur refusé"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        seed(row.desktop);
        // The move gets an empty list and must still report the error, so the desktop is looked up
        // before the list is considered.
        for (const CommandResult& r : {deskicons::desktop_icons_blocking(), deskicons::desktop_icons_place_blocking({}),
                                       deskicons::desktop_icons_selftest_blocking()}) {
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(r.error, row.error);
        }
        // Checked after each row as well as in TearDown, so a leak is reported against the row
        // that caused it.
        EXPECT_EQ(win::on_linux::live_remote_blocks(), 0u);
        EXPECT_EQ(win::on_linux::open_process_handles(), 0u);
    }
}

TEST_F(DeskIcons, WorkerWWithTheViewIsFound) {
    // The explicit json::array keeps a single item a list, since a brace list around one JSON
    // value may be taken as that value itself.
    seed({{"layout", "workerw"}, {"items", json::array({item("Seule", 21, 2)})}});
    const CommandResult r = deskicons::desktop_icons_blocking();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["icons"][0]["name"], "Seule");
}

TEST_F(DeskIcons, MovesByLabelLowestIndexFirst) {
    seed({{"items", {item("Rapport", 21, 2), item("Rapport", 21, 102), item("Autre", 96, 2)}}});
    // Both "Rapport" requests go to index 0, the second overriding the first, so it ends at x 400
    // while index 1 stays at (21, 102). "Absent" matches nothing and is not counted, hence 2.
    const CommandResult r = deskicons::desktop_icons_place_blocking(
        {{"Rapport", 10, 10}, {"Rapport", 400, 10}, {"Absent", 0, 0}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, 2);
    const json now = items();
    EXPECT_EQ(now[0]["x"], 400);
    EXPECT_EQ(now[0]["y"], 10);
    EXPECT_EQ(now[1]["x"], 21);
    EXPECT_EQ(now[1]["y"], 102);

    // An empty list is a success with a count of 0 once the list view has been found.
    const CommandResult none = deskicons::desktop_icons_place_blocking({});
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.value, 0);

    // A negative x travels as its low 16 bits and comes back signed.
    ASSERT_TRUE(deskicons::desktop_icons_place_blocking({{"Autre", -10, 40}}).ok);
    // In 16 bits -10 is 0xFFF6, which would read back as 65526 if the sign were lost.
    EXPECT_EQ(items()[2]["x"], -10);
}

TEST_F(DeskIcons, RefusedMovesStillCount) {
    // Auto-arrange puts every icon back on the grid: the move is refused but counted.
    seed({{"auto_arrange", true}, {"items", {item("A", 21, 2), item("B", 21, 102)}}});
    const CommandResult r = deskicons::desktop_icons_place_blocking({{"B", 500, 500}});
    ASSERT_TRUE(r.ok);
    // The count is of requests whose label was found, not of icons that ended up where they were
    // sent.
    EXPECT_EQ(r.value, 1);
    EXPECT_NE(items()[1]["x"], 500);
}

TEST_F(DeskIcons, SelfTestFindsAFreeCellOrSaysWhy) {
    json crowded = json::array();
    // Fills 24 columns by 14 rows, 336 icons, from (21, 2) to (1746, 1302) in steps of 75 and 100,
    // so that no cell is left free. Only the first icon is called "Premier".
    for (int j = 0; j < 14; ++j)
        for (int k = 0; k < 24; ++k) crowded.push_back(item(k + j == 0 ? "Premier" : "x", 21 + k * 75, 2 + j * 100));
    json lost = item("Perdu", 21, 2);
    lost["position"] = false;
    struct Row {
        const char* label;
        json items;
        bool ok;
        const char* text;
    };
    // In the first row the target is one default cell width to the right: 21 + 75 = 96, with y
    // unchanged. The message reports the start, the target, the place reached and the place after
    // the return.
    const Row rows[] = {
        {"a lone icon goes one cell to the right and back",
         json::array({item("Seul", 21, 2)}),
         true,
         "« Seul » : départ (21, 2), case libre visée (96, 2), obtenu Some((96, 2)), après retour Some((21, 2)) "
         "(réorganisation auto : false)"},
        {"every cell taken", crowded, false, "Pas de case libre"},
        {"first position unreadable", json::array({lost}), false, "Position illisible"},
        {"no icon", json::array(), false, "Aucune icône sur le bureau"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        seed({{"items", row.items}});
        // Compared again after the call: a successful self-test must put its icon back, and a
        // failed one must not have moved anything.
        const json before = items();
        const CommandResult r = deskicons::desktop_icons_selftest_blocking();
        ASSERT_EQ(r.ok, row.ok);
        EXPECT_EQ(r.ok ? r.value.get<std::string>() : r.error, row.text);
        EXPECT_EQ(items(), before);
    }
}

TEST_F(DeskIcons, RestoreShowsHiddenIconsOnceAndDropsTheFlag) {
    struct Row {
        const char* label;
        bool flag, visible;
        unsigned toggles;
    };
    // A toggle flips the current state, so it is right only when the flag exists and the icons are
    // hidden; in the second row it would hide visible icons. Without the flag, hidden icons stay
    // hidden.
    const Row rows[] = {
        {"flag and hidden icons: one toggle", true, false, 1},
        {"flag and visible icons: none", true, true, 0},
        {"no flag: nothing", false, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // A new folder for each row, so a flag file cannot carry over into the next one.
        testenv::TempDir data;
        const auto flag = data.path / deskicons::ICONS_TOGGLE_FLAG;
        if (row.flag) testenv::write_file(flag, "1");
        seed({{"visible", row.visible}, {"items", json::array({item("A", 21, 2)})}});
        deskicons::restore_icons_in(data.str());
        const json st = win::on_linux::desktop_state();
        EXPECT_EQ(st["toggles"], row.toggles);
        // Icons end up visible if they already were or if the single toggle ran: true for the
        // first two rows, false for the third.
        EXPECT_EQ(st["visible"], row.visible || row.toggles == 1);
        EXPECT_FALSE(std::filesystem::exists(flag));
    }
}

}  // namespace

namespace {

// The plain run: the icons are the desktop-icon manager's. With none (here no
// display at all) every body answers the one sentence that names what was
// looked for, and nothing is written anywhere.
class PlainDesktop : public testenv::LinuxLayerTest {
protected:
    // Must stay the first member: the variables below build their values from its path, and
    // members are initialised in the order they are declared. Destruction runs in reverse, so the
    // environment is restored before the folder goes.
    testenv::TempDir tmp;
    testenv::ScopedEnv display{"DISPLAY", std::nullopt};
    testenv::ScopedEnv home{"HOME", (tmp.path / "home").string()};
    testenv::ScopedEnv config{"XDG_CONFIG_HOME", (tmp.path / "config").string()};
    testenv::ScopedEnv state{"XDG_STATE_HOME", (tmp.path / "state").string()};
};

TEST_F(PlainDesktop, NoManagerIsNamedAndNothingIsWritten) {
    const std::string none =
        "Aucun gestionnaire d'icônes du bureau n'est lancé (xfdesktop, caja, nemo-desktop, pcmanfm, pcmanfm-qt) : les "
        "zones n'ont rien à ranger.";
    // Puts a real file on the desktop, and the move below names it, so the error can come only
    // from the missing manager and not from an empty folder.
    std::filesystem::create_directories(tmp.path / "home" / "Desktop");
    testenv::write_file(tmp.path / "home" / "Desktop" / "Rapport.txt", "x");
    for (const CommandResult& r : {deskicons::desktop_icons_blocking(),
                                   deskicons::desktop_icons_place_blocking({{"Rapport.txt", 300, 300}}),
                                   deskicons::desktop_icons_selftest_blocking()}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, none);
    }
    // Returns the message itself rather than a CommandResult.
    EXPECT_EQ(deskicons::toggle_icons(), none);
    // The search finds no list view here, and its result must be accepted and answered with false.
    EXPECT_FALSE(deskicons::icons_shown(deskicons::find_desktop_listview()));
    // The test never creates these two folders, so their presence would show that one of the calls
    // wrote something.
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "config"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "state"));
}

}  // namespace
