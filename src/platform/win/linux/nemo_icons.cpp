/*
 * Lists, places, shows and hides the icons of nemo-desktop. read and place both begin with
 * store_for, which combines the key file's settings with a grid over the work area, and with
 * listing, which turns stored canvas positions into root pixels. read then converts picture
 * corners into cell corners; place goes the opposite way, writes the files' metadata, restarts the
 * desktop process and lists again to count the icons that stayed. show and shown use a separate
 * GSettings key, and the layout that show replaced is the only state kept between calls.
 */
#include "nemo_icons.h"

#include "../../../base/xdg.h"
#include "icon_managers.h"
#include "metadata_icons.h"

#include <gio/gio.h>

#include <mutex>

namespace win::on_linux::nemo {

namespace mi = metadata_icons;

namespace {

constexpr double BASE_SNAP_X = 130.0;
constexpr double BASE_SNAP_Y = 100.0;
constexpr int PICTURE = 48;
constexpr int PICTURE_DY = 7;
constexpr const char* POSITION_KEY = "nemo-icon-position";
constexpr const char* POSITION_ATTRIBUTE = "metadata::nemo-icon-position";
constexpr const char* TIMESTAMP_ATTRIBUTE = "metadata::nemo-icon-position-timestamp";
constexpr const char* MONITOR_ATTRIBUTE = "metadata::monitor";
constexpr const char* MONITOR_GROUP = "desktop-monitor-0";
constexpr const char* DESKTOP_SCHEMA = "org.nemo.desktop";
constexpr const char* LAYOUT_KEY = "desktop-layout";
constexpr const char* GRID_KEY = "use-desktop-grid";
constexpr const char* LAYOUT_HIDDEN = "false::false";
constexpr const char* LAYOUT_DEFAULT = "true::false";

}  // namespace

Grid grid_over(const RECT& area, int h_adjust, int v_adjust) {
    Grid g;
    // The cast drops the fraction: an adjustment of 115 gives 130 × 115 / 100 = 149.5, so 149
    // pixels.
    g.snap_x = static_cast<int>(BASE_SNAP_X * h_adjust / 100.0);
    g.snap_y = static_cast<int>(BASE_SNAP_Y * v_adjust / 100.0);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The test avoids a division by zero when a small adjustment truncates the cell size to 0.
    g.cols = g.snap_x > 0 ? width / g.snap_x : 0;
    g.rows = g.snap_y > 0 ? height / g.snap_y : 0;
    // The canvas begins at the area's own corner, while left and top below begin at the centred
    // cells. Stored positions are relative to the former.
    g.origin_x = area.left;
    g.origin_y = area.top;
    // Half of the unused width goes on each side: 1920 pixels hold 14 cells of 130, which leaves
    // 100, so the first cell starts 50 pixels in.
    g.left = area.left + (width - g.cols * g.snap_x) / 2;
    g.top = area.top + (height - g.rows * g.snap_y) / 2;
    return g;
}

POINT box_of(const Grid& g, POINT picture) {
    // At the standard size the side margin is (130 - 48) / 2 = 41, so a picture at (91, 27) has
    // its box at (50, 20). picture_of adds the same two amounts, so a round trip is exact.
    return POINT{picture.x - (g.snap_x - PICTURE) / 2, picture.y - PICTURE_DY};
}

POINT picture_of(const Grid& g, POINT box) { return POINT{box.x + (g.snap_x - PICTURE) / 2, box.y + PICTURE_DY}; }

POINT canvas_of(const Grid& g, POINT root) { return POINT{root.x - g.origin_x, root.y - g.origin_y}; }
POINT root_of(const Grid& g, POINT canvas) { return POINT{canvas.x + g.origin_x, canvas.y + g.origin_y}; }

Settings settings_of(std::string_view key_file) {
    Settings s;
    s.auto_layout = mi::key_flag(key_file, MONITOR_GROUP, "nemo-icon-view-auto-layout").value_or(true);
    const auto adjust = mi::key_integers(key_file, MONITOR_GROUP, "desktop-grid-adjust");
    // The adjustments are taken as a pair: unless there are exactly two positive numbers, both
    // stay at 100.
    if (adjust.size() == 2 && adjust[0] > 0 && adjust[1] > 0) {
        s.h_adjust = adjust[0];
        s.v_adjust = adjust[1];
    }
    return s;
}

// ---------------------------------------------------------------- the running nemo-desktop

namespace {

std::optional<std::string> key_file_path() {
    const auto config = xdg::config_home();
    if (!config) return std::nullopt;
    return *config + "/nemo/desktop-metadata";
}

// GLib ends the process when g_settings_new is given a schema that is not installed, or when a
// missing key is read. Both are looked up first, and null tells the caller to do without. The
// caller must unref a non-null result.
GSettings* desktop_settings(const char* key) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, DESKTOP_SCHEMA, TRUE) : nullptr;
    if (!schema) return nullptr;
    const bool has_key = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return has_key ? g_settings_new(DESKTOP_SCHEMA) : nullptr;
}

bool snaps() {
    GSettings* s = desktop_settings(GRID_KEY);
    // Without the schema or key, snapping is assumed to be on.
    if (!s) return true;
    const bool on = g_settings_get_boolean(s, GRID_KEY) != FALSE;
    g_object_unref(s);
    return on;
}

struct Store {
    std::string key_path;
    std::string key_text;
    Settings settings;
    Grid grid;
};

std::optional<Store> store_for(const std::optional<RECT>& workarea, const RECT& screen) {
    const auto path = key_file_path();
    if (!path) return std::nullopt;
    Store s{*path, mi::read_text(*path), {}, {}};
    s.settings = settings_of(s.key_text);
    // With no known work area the grid covers the whole screen.
    s.grid = grid_over(workarea.value_or(screen), s.settings.h_adjust, s.settings.v_adjust);
    return s;
}

// The first monitor's files with a place, in root pixels of the picture.
std::optional<std::vector<mi::FilePlace>> listing(const Store& s) {
    auto files = mi::desktop_files(POSITION_ATTRIBUTE, MONITOR_ATTRIBUTE);
    if (!files) return std::nullopt;
    std::vector<mi::FilePlace> out;
    for (auto& f : *files) {
        // A file with no monitor recorded counts as being on the first one.
        if (f.monitor.value_or(0) != 0) continue;
        f.picture = root_of(s.grid, f.picture);
        out.push_back(std::move(f));
    }
    return out;
}

bool desktop_window_lives() {
    // A display that cannot be probed counts as having no Nemo desktop.
    const auto p = icon_managers::probe_display();
    return p && icon_managers::identify(*p).kind == icon_managers::Kind::Nemo;
}

// Guards hidden_layout, which lives only as long as this program.
std::mutex hidden_mutex;
std::optional<std::string> hidden_layout;   // the layout this program replaced to hide the icons

}  // namespace

std::variant<desktop_manager::Icons, std::string> read(const std::optional<RECT>& workarea, const RECT& screen) {
    const auto s = store_for(workarea, screen);
    if (!s) return std::string(icon_managers::STORE_UNREADABLE);
    const auto list = listing(*s);
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);
    desktop_manager::Icons out;
    for (const auto& f : *list) {
        const POINT box = box_of(s->grid, f.picture);
        out.icons.push_back(desktop_manager::Icon{f.name, box.x, box.y});
    }
    out.cell_w = s->grid.snap_x;
    out.cell_h = s->grid.snap_y;
    out.auto_arrange = s->settings.auto_layout;
    out.snap_grid = snaps();
    return out;
}

std::variant<std::int64_t, std::string> place(const std::optional<RECT>& workarea, const RECT& screen, std::uint32_t pid,
                                              const std::vector<desktop_manager::Move>& moves) {
    const auto s = store_for(workarea, screen);
    if (!s) return std::string(icon_managers::STORE_UNREADABLE);
    const auto list = listing(*s);
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);

    bool changes = false;
    const auto wanted = mi::sent_icons(*list, moves, [&](POINT box) { return picture_of(s->grid, box); }, changes);
    // When nothing would move, the icons are reported as placed without writing or restarting
    // anything.
    if (!changes) return static_cast<std::int64_t>(wanted.size());

    // Read before quitting, since the command line is gone once the process has ended.
    std::vector<std::string> argv = mi::command_line_of(pid);
    if (argv.empty()) argv = {"nemo-desktop"};
    // With its automatic layout off nemo writes only the icon a hand drag
    // moved: the places can be written while it runs, and must be, since a
    // Cinnamon session starts nemo-desktop again by itself as soon as it quits.
    bool written = true;
    // The write stands on the left of &&, so it runs for each icon even after one has failed, and
    // a single failure keeps written false.
    for (const auto& w : wanted)
        written = mi::set_file_place(w.icon->path, POSITION_ATTRIBUTE, TIMESTAMP_ATTRIBUTE, canvas_of(s->grid, w.picture),
                                     MONITOR_ATTRIBUTE, 0) &&
                  written;
    if (!mi::quit_manager(pid, {argv.front(), "--quit"}, desktop_window_lives))
        return std::string("nemo-desktop ne s'est pas arrêté pour relire les places des icônes");
    const bool back = mi::start_manager(argv, desktop_window_lives);
    // Checked only after the restart, so that a failed write does not leave the user without a
    // desktop.
    if (!written) return std::string(icon_managers::STORE_UNWRITABLE);
    if (!back) return std::string("nemo-desktop n'a pas redessiné le bureau après avoir relu les places des icônes");

    // What nemo read back: with its automatic layout on it has laid the icons
    // out again by now, and they are not where they were sent.
    return mi::icons_there(wanted, listing(*s).value_or(std::vector<mi::FilePlace>{}));
}

std::optional<bool> shown() {
    GSettings* s = desktop_settings(LAYOUT_KEY);
    if (!s) return std::nullopt;
    gchar* layout = g_settings_get_string(s, LAYOUT_KEY);
    // One "true" on either side is enough: "false::true" counts as shown, "false::false" does not.
    const bool on = std::string_view(layout).find("true") != std::string_view::npos;
    g_free(layout);
    g_object_unref(s);
    return on;
}

std::optional<std::string> show(bool on) {
    GSettings* s = desktop_settings(LAYOUT_KEY);
    if (!s) return std::string(icon_managers::STORE_UNWRITABLE);
    // Held over both the read and the write of the key, so two calls cannot mix up the remembered
    // layout.
    std::lock_guard<std::mutex> lock(hidden_mutex);
    gchar* now = g_settings_get_string(s, LAYOUT_KEY);
    std::string target;
    if (on) {
        target = hidden_layout.value_or(LAYOUT_DEFAULT);
        // A remembered layout without "true" would leave the icons hidden, so the default replaces
        // it.
        if (target.find("true") == std::string::npos) target = LAYOUT_DEFAULT;
        hidden_layout.reset();
    } else {
        // Hiding twice must not lose the original: after "false::true" is remembered, the second
        // call finds LAYOUT_HIDDEN and leaves the memory alone.
        if (std::string_view(now) != LAYOUT_HIDDEN) hidden_layout = std::string(now);
        target = LAYOUT_HIDDEN;
    }
    g_free(now);
    const bool set = g_settings_set_string(s, LAYOUT_KEY, target.c_str()) != FALSE;
    // GSettings writes are queued; this waits until they have been handed over, so the change is
    // not lost if the program ends soon afterwards.
    g_settings_sync();
    g_object_unref(s);
    if (!set) return std::string(icon_managers::STORE_UNWRITABLE);
    return std::nullopt;
}

}  // namespace win::on_linux::nemo
