// The desktop-icon managers of a Linux desktop: which one the X server's
// windows name, and xfdesktop's store (its rc text, kept but for the places
// written) and its grid (cells to pixels and back, as xfdesktop itself counts
// them: measured at 1280 × 800, cell r6 c0 at (20, 678) and r3 c5 at (536, 347)).
#include "platform/win/linux/caja_icons.h"
#include "platform/win/linux/icon_managers.h"
#include "platform/win/linux/metadata_icons.h"
#include "platform/win/linux/nemo_icons.h"
#include "platform/win/linux/xfdesktop_icons.h"

#include <gtest/gtest.h>

namespace {

namespace im = win::on_linux::icon_managers;
namespace xfd = win::on_linux::xfdesktop;
namespace caja = win::on_linux::caja;
namespace mi = win::on_linux::metadata_icons;
namespace nemo = win::on_linux::nemo;

// Each row builds a probe by hand, so the choice of manager is tested without an X server. A root
// property is a flag on the probe; a desktop window is an entry in its list.
TEST(IconManagers, TheDesktopWindowNamesTheManager) {
    using K = im::Kind;
    struct Row {
        const char* label;
        im::Probe probe;
        K kind;
    };
    // The fixed 42 is the process number that the pid checks further down look for. Instance and
    // class are passed separately because caja's window has the general instance "desktop_window",
    // so there the class has to identify the program.
    const auto desk = [](const char* instance, const char* cls) {
        im::Probe p;
        p.desktops.push_back({instance, cls, 42});
        return p;
    };
    // No desktop window is added here: the flag alone has to be enough to name xfdesktop.
    im::Probe xfce_root;
    xfce_root.xfce_window = true;
    im::Probe caja_root = desk("nemo-desktop", "Nemo-desktop");
    caja_root.caja_window = true;   // the root property wins over another desktop window
    // The two pcmanfm rows keep a loose prefix match from passing: "pcmanfm-qt" starts with
    // "pcmanfm" but must give its own kind. The plasmashell row shows that a desktop window of an
    // unlisted program gives None, the same as an empty probe.
    const Row rows[] = {
        {"xfdesktop's root property", xfce_root, K::Xfdesktop},
        {"caja's root property", caja_root, K::Caja},
        {"xfdesktop's class", desk("xfdesktop", "Xfdesktop"), K::Xfdesktop},
        {"caja's desktop window", desk("desktop_window", "Caja"), K::Caja},
        {"nemo-desktop", desk("nemo-desktop", "Nemo-desktop"), K::Nemo},
        {"pcmanfm", desk("pcmanfm", "Pcmanfm"), K::Pcmanfm},
        {"pcmanfm-qt", desk("pcmanfm-qt", "pcmanfm-qt"), K::PcmanfmQt},
        {"a desktop window of another program", desk("plasmashell", "plasmashell"), K::None},
        {"no desktop window", im::Probe{}, K::None},
    };
    for (const auto& row : rows) EXPECT_EQ(im::identify(row.probe).kind, row.kind) << row.label;
    // The number comes from the window that identified the manager, so it must survive a match
    // made by class alone.
    EXPECT_EQ(im::identify(desk("pcmanfm", "Pcmanfm")).pid, 42u);
    // caja found by its root property still names the process of its desktop window.
    im::Probe caja_alone = desk("desktop_window", "Caja");
    caja_alone.caja_window = true;
    EXPECT_EQ(im::identify(caja_alone).pid, 42u);
}

TEST(Xfdesktop, GridCellsToPixelsAndBack) {
    // The second argument is the icon size. The file name carries the work area less 16 pixels
    // each way: 1280 × 800 gives 1264x784.
    const xfd::Grid g = xfd::grid_over(win::RECT{0, 0, 1280, 800}, 48);
    EXPECT_EQ(xfd::rc_name(g), "icons.screen0-1264x784.rc");
    EXPECT_EQ(g.ncols, 12);
    EXPECT_EQ(g.nrows, 7);
    // Width first, then height, both in whole pixels. Multiplying by them does not give the exact
    // corners: 20 + 5 × 103 is 535, yet column 5 starts at 536, and 20 + 11 × 103 is 1153, yet
    // column 11 starts at 1155. Code that needs a corner must go through cell_corner.
    EXPECT_EQ(xfd::pitch(g), std::make_pair(103, 110));
    struct Row {
        int row, col, x, y;
    };
    // Rows hold row and column first, then x and y, while a cell's column decides x and its row
    // decides y. Swapping the two would go unnoticed only on the diagonal, so no row but the first
    // has them equal.
    for (const Row& r : {Row{0, 0, 20, 17}, Row{6, 0, 20, 678}, Row{3, 5, 536, 347}, Row{2, 11, 1155, 237}}) {
        const win::POINT at = xfd::cell_corner(g, r.row, r.col);
        EXPECT_EQ(at.x, r.x) << r.row << "," << r.col;
        EXPECT_EQ(at.y, r.y) << r.row << "," << r.col;
        // A corner must lead back to its own cell, or an icon read and written again without being
        // moved would drift across the grid.
        EXPECT_EQ(xfd::nearest_cell(g, at.x, at.y), std::make_pair(r.row, r.col));
    }
    // A point between cells goes to the nearer one; one off the grid to its edge.
    EXPECT_EQ(xfd::nearest_cell(g, 536 + 60, 347 - 50), std::make_pair(3, 6));
    // Here the point is (576, 287): 40 from column 5 against about 63 from column 6, and 50 from
    // row 2 against 60 from row 3. Each axis is settled by itself.
    EXPECT_EQ(xfd::nearest_cell(g, 536 + 40, 347 - 60), std::make_pair(2, 5));
    // Both axes are clamped separately: far left and far below gives the last row, 6, and the
    // first column, 0. The next check takes the opposite corner.
    EXPECT_EQ(xfd::nearest_cell(g, -500, 5000), std::make_pair(6, 0));
    EXPECT_EQ(xfd::nearest_cell(g, 9000, -9), std::make_pair(0, 11));

    // A panel's strip taken off the work area moves the grid and renames the file.
    const xfd::Grid panel = xfd::grid_over(win::RECT{0, 0, 1280, 770}, 48);
    EXPECT_EQ(xfd::rc_name(panel), "icons.screen0-1264x754.rc");
    EXPECT_EQ(panel.nrows, 7);
    EXPECT_LT(xfd::cell_corner(panel, 6, 0).y, 678);
    // Larger icons, larger cells.
    EXPECT_EQ(xfd::pitch(xfd::grid_over(win::RECT{0, 0, 1280, 800}, 64)).first, 139);
}

TEST(Xfdesktop, StoreReadAndWrittenKeepingEverythingElse) {
    // The stamp is itself a group with a key, but with neither row nor col. It must therefore
    // never be listed as an icon's place.
    const std::string stamp = "[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n";
    // Four groups follow the stamp: two usable places, one with a negative row and one whose row
    // is not a number. The last also has its col before its row and a foreign key between them,
    // which the first rewrite below relies on.
    const std::string file = stamp +
                             "[/home/u/Desktop/alpha.txt]\nrow=6\ncol=0\n"
                             "[Trash]\nrow=0\ncol=0\n"
                             "[/home/u/Desktop/odd]\nrow=-1\ncol=3\n"
                             "[/home/u/Desktop/beta.txt]\ncol=2\nextra=kept\nrow=x\n";
    // Places come back in file order, and the group names are kept whole, path included.
    const auto places = xfd::rc_places(file);
    ASSERT_EQ(places.size(), 2u);   // a negative or unreadable row is no place
    EXPECT_EQ(places[0].group, "/home/u/Desktop/alpha.txt");
    EXPECT_EQ(std::make_pair(places[0].row, places[0].col), std::make_pair(6, 0));
    EXPECT_EQ(places[1].group, "Trash");

    struct Row {
        const char* label;
        std::string before;
        std::vector<xfd::Place> set;
        std::string after;
    };
    // In the first row the old "col=2" and "row=x" both go, the new pair stands at the head of the
    // group and "extra=kept" follows it. In the second the text lacks a final line break, so one
    // is supplied before the blank line and the new group; without it the header would be glued to
    // "col=0".
    const Row rows[] = {
        {"a group's place replaced, its other keys kept",
         file,
         {{"/home/u/Desktop/beta.txt", 3, 5}},
         stamp + "[/home/u/Desktop/alpha.txt]\nrow=6\ncol=0\n[Trash]\nrow=0\ncol=0\n[/home/u/Desktop/odd]\nrow=-1\ncol=3\n"
                 "[/home/u/Desktop/beta.txt]\nrow=3\ncol=5\nextra=kept\n"},
        {"a missing group added at the end",
         stamp + "[Trash]\nrow=0\ncol=0",
         {{"/home/u/Desktop/new file", 1, 2}},
         stamp + "[Trash]\nrow=0\ncol=0\n\n[/home/u/Desktop/new file]\nrow=1\ncol=2\n"},
        {"no file yet: the stamp first, so that xfdesktop reads groups by path",
         "",
         {{"/home/u/Desktop/alpha.txt", 0, 4}},
         stamp + "\n\n[/home/u/Desktop/alpha.txt]\nrow=0\ncol=4\n"},
    };
    // The exact text is compared first, then read back with rc_places, so the writer and the
    // reader cannot drift apart in format.
    for (const auto& row : rows) {
        const std::string out = xfd::rc_with_places(row.before, row.set);
        EXPECT_EQ(out, row.after) << row.label;
        for (const auto& p : row.set) {
            const auto back = xfd::rc_places(out);
            const auto it = std::find_if(back.begin(), back.end(), [&](const xfd::Place& b) { return b.group == p.group; });
            // A fatal check, since the next line reads through the iterator.
            ASSERT_NE(it, back.end()) << row.label;
            EXPECT_EQ(std::make_pair(it->row, it->col), std::make_pair(p.row, p.col)) << row.label;
        }
    }
}

// A path is shown by its last part, with a trailing slash dropped first so that a folder does not
// get an empty label. The root has no last part and stays "/", and a group that is no path, such
// as "Corbeille", is its own label.
TEST(Xfdesktop, LabelsOfGroups) {
    EXPECT_EQ(xfd::label_of_group("/home/u/Desktop/Rapport final.txt"), "Rapport final.txt");
    EXPECT_EQ(xfd::label_of_group("/home/u/Desktop/Projets/"), "Projets");
    EXPECT_EQ(xfd::label_of_group("/"), "/");
    EXPECT_EQ(xfd::label_of_group("Corbeille"), "Corbeille");
}

// caja keeps the picture's corner; its first icon, laid down at (64, 22) on a
// fresh desktop, is the box of the first cell at (10, 10).
TEST(Caja, PlacesToBoxesAndBack) {
    struct Row {
        const char* text;
        std::optional<win::POINT> picture;
    };
    // Spaces around either number are accepted and so are negative coordinates. Exactly two
    // numbers separated by a comma are required: a third one makes the whole text unreadable
    // instead of being ignored.
    const Row rows[] = {
        {"64,22", win::POINT{64, 22}},
        {" 900 , 500 ", win::POINT{900, 500}},
        {"-12,7", win::POINT{-12, 7}},
        {"64,22,3", std::nullopt},
        {"64;22", std::nullopt},
        {"64", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& r : rows) {
        const auto got = mi::parse_position(r.text);
        // Fatal, so that the comparison below only runs when both sides hold a point.
        ASSERT_EQ(got.has_value(), r.picture.has_value()) << r.text;
        if (got) {
            EXPECT_EQ(std::make_pair(got->x, got->y), std::make_pair(r.picture->x, r.picture->y)) << r.text;
        }
    }
    // The box's corner lies 54 pixels left of the picture's and 12 above it: 64 - 54 and 22 - 12
    // both give 10.
    const win::POINT box = caja::box_of(win::POINT{64, 22});
    EXPECT_EQ(std::make_pair(box.x, box.y), std::make_pair(10, 10));
    // The next row and the next column of caja's own layout are one cell further.
    const win::POINT below = caja::box_of(win::POINT{64, 102});
    // Moving the picture 80 pixels down, from 22 to 102, moves the box by one cell height; the 156
    // added to x below does the same for the width.
    EXPECT_EQ(below.y - box.y, caja::CELL_H);
    const win::POINT right = caja::box_of(win::POINT{64 + 156, 22});
    EXPECT_EQ(right.x - box.x, caja::CELL_W);
    // Neither point lies on caja's own layout, so a conversion that snapped to cells would fail
    // here. A freely placed icon has to keep its exact position.
    for (const win::POINT p : {win::POINT{0, 0}, win::POINT{533, 481}}) {
        const win::POINT back = caja::picture_of(caja::box_of(p));
        EXPECT_EQ(std::make_pair(back.x, back.y), std::make_pair(p.x, p.y));
        EXPECT_EQ(mi::parse_position(mi::position_text(p))->x, p.x);
    }
}

TEST(Caja, DesktopMetadataFlagsAndPlaces) {
    // The directory's own group holds settings, and "trash" has the position key with an
    // unreadable value. Both are there to be skipped as places yet kept when the text is
    // rewritten.
    const std::string file =
        "[directory]\ncaja-icon-view-keep-aligned=true\ncaja-icon-view-layout-timestamp=1797574480\n\n"
        "[home]\ncaja-icon-position=64,102\nicon-scale=1\n\n"
        "[trash]\ncaja-icon-position=bad\n\n"
        "[computer]\ncaja-icon-position=64,22\n";
    struct Row {
        const char* label;
        std::string text;
        bool auto_layout, keep_aligned;
    };
    // A flag that is absent counts as off, for both flags, so an empty text gives neither.
    const Row rows[] = {
        {"a fresh desktop", file, false, true},
        {"Organiser on", "[directory]\ncaja-icon-view-auto-layout=true\n", true, false},
        {"no file", "", false, false},
    };
    for (const auto& r : rows) {
        const auto f = caja::flags_of(r.text);
        EXPECT_EQ(f.auto_layout, r.auto_layout) << r.label;
        EXPECT_EQ(f.keep_aligned, r.keep_aligned) << r.label;
    }
    // Only groups with a readable position are returned, in file order.
    const auto places = caja::key_places(file);
    ASSERT_EQ(places.size(), 2u);   // the directory's group and an unreadable place are no icons
    EXPECT_EQ(places[0].group, "home");
    EXPECT_EQ(places[1].group, "computer");
    EXPECT_EQ(places[1].picture.y, 22);

    // One change hits an existing group and the other a new one. "home" gets its new place where
    // it stands, while "network" is added after the rest, which is why it is read back third,
    // behind "computer".
    const std::string out = mi::key_file_with(file, "caja-icon-position", {{"home", win::POINT{700, 300}}, {"network", win::POINT{5, 6}}});
    const auto back = caja::key_places(out);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(std::make_pair(back[0].picture.x, back[0].picture.y), std::make_pair(700, 300));
    EXPECT_EQ(back[2].group, "network");
    // The remaining checks cover what the rewrite was not asked to touch: another key in the very
    // group that changed, the directory's settings, and even the value that could not be read.
    EXPECT_NE(out.find("icon-scale=1"), std::string::npos) << out;
    EXPECT_NE(out.find("caja-icon-view-layout-timestamp=1797574480"), std::string::npos) << out;
    EXPECT_NE(out.find("caja-icon-position=bad"), std::string::npos) << out;
    EXPECT_TRUE(caja::flags_of(out).keep_aligned);
}

// nemo's first icon on a fresh desktop, measured: (96, 7) at 1280 × 800 and
// (61, 7) at 1600 × 1000; the cells are centred across the work area.
TEST(Nemo, GridCellsToPicturesAndBack) {
    struct Row {
        const char* label;
        win::RECT area;
        int h_adjust, v_adjust;
        int cols, rows, cell_w, cell_h;
        win::POINT first_picture;
    };
    // At 1280 wide, 9 cells of 130 take 1170 and leave 110, half of it on each side: 55, plus 41
    // into the cell, gives 96. At 1600, 12 cells leave 40, so 20 + 41 is 61. Below the panel, 770
    // holds 7 rows and leaves 70: 30 + 35 + 7 is 72. The adjustments are percentages of the cell:
    // 150 turns 130 into 195, and 50 turns 100 into 50.
    const Row rows[] = {
        {"1280 × 800", {0, 0, 1280, 800}, 100, 100, 9, 8, 130, 100, {96, 7}},
        {"1600 × 1000", {0, 0, 1600, 1000}, 100, 100, 12, 10, 130, 100, {61, 7}},
        {"a panel's strip on top", {0, 30, 1280, 800}, 100, 100, 9, 7, 130, 100, {96, 72}},
        {"the grid widened and shortened", {0, 0, 1280, 800}, 150, 50, 6, 16, 195, 50, {128, 7}},
    };
    for (const auto& r : rows) {
        const nemo::Grid g = nemo::grid_over(r.area, r.h_adjust, r.v_adjust);
        EXPECT_EQ(std::make_pair(g.cols, g.rows), std::make_pair(r.cols, r.rows)) << r.label;
        EXPECT_EQ(std::make_pair(g.snap_x, g.snap_y), std::make_pair(r.cell_w, r.cell_h)) << r.label;
        // The grid's left and top are the box corner of its first cell, so this gives the picture
        // of the first icon.
        const win::POINT first = nemo::picture_of(g, win::POINT{g.left, g.top});
        EXPECT_EQ(std::make_pair(first.x, first.y), std::make_pair(r.first_picture.x, r.first_picture.y)) << r.label;
        // The way back needs the same grid, because the picture's offset in the cell depends on
        // the cell's width.
        const win::POINT box = nemo::box_of(g, first);
        EXPECT_EQ(std::make_pair(box.x, box.y), std::make_pair(g.left, g.top)) << r.label;
    }
    // nemo keeps points of its canvas, which starts at the work area's corner.
    const nemo::Grid panel = nemo::grid_over(win::RECT{0, 30, 1280, 800});
    // Only the corner of the work area is taken off: 72 - 30 is 42, and x stays 96 since the area
    // starts at 0.
    const win::POINT canvas = nemo::canvas_of(panel, win::POINT{96, 72});
    EXPECT_EQ(std::make_pair(canvas.x, canvas.y), std::make_pair(96, 42));
    const win::POINT root = nemo::root_of(panel, canvas);
    EXPECT_EQ(std::make_pair(root.x, root.y), std::make_pair(96, 72));
}

TEST(Nemo, DesktopMetadataSettings) {
    struct Row {
        const char* label;
        const char* text;
        bool auto_layout;
        int h_adjust, v_adjust;
    };
    // Defaults here are automatic layout on and 100 % both ways, unlike caja's flags, which start
    // off. An unreadable adjustment falls back to 100 and 100 without losing the layout flag read
    // from the same group.
    const Row rows[] = {
        {"what nemo writes for a fresh desktop",
         "[desktop-monitor-0]\nnemo-icon-view-keep-aligned=true\nnemo-icon-view-auto-layout=true\n", true, 100, 100},
        {"automatic layout turned off, the grid adjusted",
         "[desktop-monitor-0]\nnemo-icon-view-auto-layout=false\ndesktop-grid-adjust=120;80;\n", false, 120, 80},
        {"another monitor's group is not the first one's",
         "[desktop-monitor-1]\nnemo-icon-view-auto-layout=false\ndesktop-grid-adjust=120;80;\n", true, 100, 100},
        {"no file: nemo lays a desktop out itself", "", true, 100, 100},
        {"an unreadable adjustment", "[desktop-monitor-0]\nnemo-icon-view-auto-layout=false\ndesktop-grid-adjust=wide;\n", false, 100, 100},
    };
    for (const auto& r : rows) {
        const auto s = nemo::settings_of(r.text);
        EXPECT_EQ(s.auto_layout, r.auto_layout) << r.label;
        EXPECT_EQ(std::make_pair(s.h_adjust, s.v_adjust), std::make_pair(r.h_adjust, r.v_adjust)) << r.label;
    }
}

}  // namespace
