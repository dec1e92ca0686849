/*
 * Reads, moves, hides and shows the desktop icons of xfdesktop through its saved layout file and
 * its xfconf properties. The first half is pure arithmetic and text work: a work area and an icon
 * size give a grid, and the grid turns cells into pixels and names the layout file. The second
 * half finds that file over the session bus and the configuration folder, then lists its icons or
 * rewrites their cells. A move follows a strict order: hide the view, wait, read the file again,
 * write it, restore the view, then count the icons that got their cell.
 */
#include "xfdesktop_icons.h"

#include "../../../base/atomic_file.h"
#include "../../../base/xdg.h"
#include "../known_folders.h"
#include "icon_managers.h"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace win::on_linux::xfdesktop {

namespace {

// Taken off twice: from each side of the work area to get the grid's area, and from each side of
// that again when rows and columns are counted.
constexpr int MIN_MARGIN = 8;
constexpr double TEXT_WIDTH_PROPORTION = 1.9;
constexpr int CELL_PADDING = 6;
constexpr int DEFAULT_ICON_SIZE = 48;
constexpr const char* STAMP_GROUP = "xfdesktop-version-4.10.3+-rcfile_format";
constexpr const char* CHANNEL = "xfce4-desktop";
constexpr const char* STYLE = "/desktop-icons/style";
constexpr int STYLE_NONE = 0;
constexpr int STYLE_FILES = 2;
// The time xfdesktop takes to drop its icon view once the style reads 0.
constexpr auto VIEW_GONE_WAIT = std::chrono::milliseconds(400);

// A carriage return is dropped only at the end, so a file with CRLF line ends parses the same. The
// result points into the caller's text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The views point into the text and live no longer than it does. Empty lines are kept, a last line
// without a newline counts, and a final newline adds no empty line: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::optional<std::string> group_of(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return std::nullopt;
    // Only the outer brackets go, so a file name with brackets of its own survives:
    // "[/d/a[1].txt]" gives "/d/a[1].txt".
    return std::string(t.substr(1, t.size() - 2));
}

// The key of a "key=value" line and its value.
std::optional<std::pair<std::string, std::string>> entry_of(std::string_view line) {
    const std::string_view t = trimmed(line);
    // The first '=' splits the line; later ones belong to the value.
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos || t.empty() || t.front() == '#') return std::nullopt;
    return std::pair{std::string(trimmed(t.substr(0, eq))), std::string(trimmed(t.substr(eq + 1)))};
}

// None for an empty string, for trailing text such as "3px", and for numbers out of range, where
// stoi throws. A negative number passes, so the caller has to check the sign.
std::optional<int> int_of(const std::string& s) {
    if (s.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const int v = std::stoi(s, &used);
        return used == s.size() ? std::optional<int>(v) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

// Example: a 1920 × 1080 work area at (0, 0) with 48 px icons gives a cell of 103.2 px, an area of
// 1904 × 1064, 18 columns and 10 rows. Across, 46 px are left, so the spacing is (46 − 16) / 17 =
// 1 and the margin (46 − 17) / 2 = 14.
Grid grid_over(const RECT& workarea, int icon_size) {
    Grid g;
    g.cell = TEXT_WIDTH_PROPORTION * icon_size + CELL_PADDING * 2;
    g.xorigin = workarea.left + MIN_MARGIN;
    g.yorigin = workarea.top + MIN_MARGIN;
    g.width = workarea.right - workarea.left - 2 * MIN_MARGIN;
    g.height = workarea.bottom - workarea.top - 2 * MIN_MARGIN;
    // An area too small for one cell gives 0 rows or columns, never a negative count.
    g.nrows = std::max(static_cast<int>((g.height - MIN_MARGIN * 2) / g.cell), 0);
    g.ncols = std::max(static_cast<int>((g.width - MIN_MARGIN * 2) / g.cell), 0);
    // xfdesktop keeps the rest, the spacing and the margin in whole pixels.
    const int xrest = static_cast<int>(g.width - g.ncols * g.cell);
    const int yrest = static_cast<int>(g.height - g.nrows * g.cell);
    // A single column has no gap to share the rest, and the test also keeps the divisor above
    // zero. What the whole-number division leaves over goes into the margins below.
    g.xspacing = g.ncols > 1 ? (xrest - MIN_MARGIN * 2) / (g.ncols - 1) : 1;
    g.yspacing = g.nrows > 1 ? (yrest - MIN_MARGIN * 2) / (g.nrows - 1) : 1;
    g.xmargin = (xrest - (g.ncols - 1) * g.xspacing) / 2;
    g.ymargin = (yrest - (g.nrows - 1) * g.yspacing) / 2;
    return g;
}

// In the example grid of grid_over, row 1, column 2 starts at x = 8 + 14 + 206.4 + 2 = 230.4, cut
// to 230, and y = 8 + 11 + 103.2 + 1 = 123.2, cut to 123.
POINT cell_corner(const Grid& g, int row, int col) {
    return POINT{static_cast<LONG>(g.xorigin + g.xmargin + col * g.cell + col * g.xspacing),
                 static_cast<LONG>(g.yorigin + g.ymargin + row * g.cell + row * g.yspacing)};
}

// Undoes cell_corner. Rounding absorbs the pixels cut there: x = 230 gives 208 / 104.2 = 1.996, so
// column 2. The pair is (row, column), the reverse of the x, y order of the arguments.
std::pair<int, int> nearest_cell(const Grid& g, int x, int y) {
    const auto one = [](double v, double step, int count) {
        const int n = static_cast<int>(std::lround(v / step));
        // The inner max keeps the upper bound at 0 for a grid without cells, since std::clamp
        // needs bounds in order.
        return std::clamp(n, 0, std::max(count - 1, 0));
    };
    return {one(y - g.yorigin - g.ymargin, g.cell + g.yspacing, g.nrows),
            one(x - g.xorigin - g.xmargin, g.cell + g.xspacing, g.ncols)};
}

std::pair<int, int> pitch(const Grid& g) {
    return {static_cast<int>(std::lround(g.cell + g.xspacing)), static_cast<int>(std::lround(g.cell + g.yspacing))};
}

std::string rc_name(const Grid& g) {
    return "icons.screen0-" + std::to_string(g.width) + "x" + std::to_string(g.height) + ".rc";
}

// Collects row and col until the next header closes the group. Lines before the first header are
// ignored, a repeated key takes its last value, and a group with a missing or unreadable number is
// left out, as the stamp group is.
std::vector<Place> rc_places(std::string_view text) {
    std::vector<Place> out;
    std::optional<std::string> group;
    int row = -1, col = -1;   // -1: none read
    const auto flush = [&] {
        if (group && row >= 0 && col >= 0) out.push_back(Place{*group, row, col});
    };
    for (std::string_view line : lines_of(text)) {
        if (auto g = group_of(line)) {
            // The finished group has to be stored before its name and numbers are overwritten.
            flush();
            group = std::move(g);
            row = col = -1;
            continue;
        }
        if (!group) continue;
        if (auto e = entry_of(line)) {
            if (e->first == "row") row = int_of(e->second).value_or(-1);
            if (e->first == "col") col = int_of(e->second).value_or(-1);
        }
    }
    // No header follows the last group, so it is stored here.
    flush();
    return out;
}

std::string rc_with_places(std::string_view text, const std::vector<Place>& places) {
    std::map<std::string, const Place*> wanted;
    // The map points into `places`, which must stay unchanged while it is in use.
    for (const auto& p : places) wanted[p.group] = &p;
    std::string out;
    bool stamped = false;
    const Place* current = nullptr;
    for (std::string_view line : lines_of(text)) {
        if (auto g = group_of(line)) {
            stamped = stamped || *g == STAMP_GROUP;
            out.append(line).push_back('\n');
            auto it = wanted.find(*g);
            current = it == wanted.end() ? nullptr : it->second;
            if (current) {
                out += "row=" + std::to_string(current->row) + "\ncol=" + std::to_string(current->col) + "\n";
                // What remains in the map after the loop has no group in the file yet. A second
                // group of the same name is copied as it is.
                wanted.erase(it);
            }
            continue;
        }
        // The new row and col already stand under the header, so the old ones are dropped; other
        // keys of the group stay.
        if (current) {
            if (auto e = entry_of(line); e && (e->first == "row" || e->first == "col")) continue;
        }
        out.append(line).push_back('\n');
    }
    // xfdesktop looks icons up by their path only in a file that carries its stamp.
    if (!stamped) out = std::string("[") + STAMP_GROUP + "]\n4.10.3+=true\n\n" + out;
    // Walks `places`, not the map, so new groups come in the caller's order and not sorted by
    // name.
    for (const auto& p : places) {
        if (!wanted.count(p.group)) continue;
        if (!out.empty() && out.back() != '\n') out.push_back('\n');
        out += "\n[" + p.group + "]\nrow=" + std::to_string(p.row) + "\ncol=" + std::to_string(p.col) + "\n";
    }
    return out;
}

std::string label_of_group(const std::string& group) {
    // A name without a leading slash is already a label. For a path the last part counts:
    // "/home/u/Desktop/a.txt" gives "a.txt".
    if (group.empty() || group.front() != '/') return group;
    if (group == "/") return group;
    std::string path = group;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

// ---------------------------------------------------------------- xfconf on the session bus

namespace {

// Holds one reference to the session bus connection for the length of a call. `conn` is null when
// there is no bus. Copying is barred because two destructors would release the same reference.
struct Bus {
    GDBusConnection* conn = nullptr;
    Bus() { conn = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }
    ~Bus() {
        if (conn) g_object_unref(conn);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
};

// Takes over a floating `args` in either case, and hands the caller a reply to unref, or null on
// failure. It blocks for up to 2 seconds.
GVariant* xfconf_call(Bus& bus, const char* method, GVariant* args) {
    if (!bus.conn) {
        // The D-Bus call would have consumed the floating arguments; without a call they have to
        // be freed here.
        if (args) g_variant_unref(g_variant_ref_sink(args));
        return nullptr;
    }
    return g_dbus_connection_call_sync(bus.conn, "org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method, args,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
}

// The property's whole number; none when it is not set (or xfconfd does not answer).
std::optional<int> xfconf_int(Bus& bus, const char* property) {
    GVariant* reply = xfconf_call(bus, "GetProperty", g_variant_new("(ss)", CHANNEL, property));
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    // Unpacking "v" yields a reference of its own, so both the value and the reply are released
    // below.
    g_variant_get(reply, "(v)", &value);
    std::optional<int> out;
    // The getters demand the exact type; a property of another type reads as not set.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) out = g_variant_get_int32(value);
    else if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) out = static_cast<int>(g_variant_get_uint32(value));
    g_variant_unref(value);
    g_variant_unref(reply);
    return out;
}

bool xfconf_set_int(Bus& bus, const char* property, int v) {
    GVariant* reply =
        xfconf_call(bus, "SetProperty", g_variant_new("(ssv)", CHANNEL, property, g_variant_new_int32(v)));
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

void xfconf_reset(Bus& bus, const char* property) {
    if (GVariant* reply = xfconf_call(bus, "ResetProperty", g_variant_new("(ssb)", CHANNEL, property, FALSE)))
        g_variant_unref(reply);
}

// A file that cannot be opened gives an empty text.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `path` is where changes are written, `read_from` where the present layout is found. They differ
// while only a fallback file exists.
struct Store {
    Grid grid;
    std::string folder;       // xfce4/desktop in the configuration folder
    std::string path;         // the file for the present work area
    std::string read_from;    // the file the places come from (path or a fallback); empty: none yet
};

// None only without a configuration folder. Without a bus the default icon size stands in.
std::optional<Store> store_for(Bus& bus, const std::optional<RECT>& workarea, const RECT& screen) {
    const auto config = xdg::config_home();
    if (!config) return std::nullopt;
    Store s;
    const int icon_size = xfconf_int(bus, "/desktop-icons/icon-size").value_or(DEFAULT_ICON_SIZE);
    if (workarea) {
        s.grid = grid_over(*workarea, icon_size);
    } else {
        // No work area: the grid spans the screen from its corner, and the
        // file is named after the whole screen.
        const RECT grown{screen.left - MIN_MARGIN, screen.top - MIN_MARGIN, screen.right + MIN_MARGIN,
                         screen.bottom + MIN_MARGIN};
        s.grid = grid_over(grown, icon_size);
    }
    s.folder = *config + "/xfce4/desktop";
    s.path = s.folder + "/" + rc_name(s.grid);
    // The first file that exists wins, the one for the exact size before the general ones.
    for (const std::string& candidate :
         {s.path, s.folder + "/icons.screen0.rc", s.folder + "/icons.screen.latest.rc"}) {
        // With an error code, a path that cannot be examined counts as absent and throws nothing.
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) {
            s.read_from = candidate;
            break;
        }
    }
    return s;
}

// Keeps the cell beside the pixel position, so that place() can compare cells exactly.
struct Listed {
    desktop_manager::Icon icon;
    std::string group;
    int row, col;
};

// The icons of the store: the desktop folder's files first, then the
// others (trash, home, file system), each part in the file's order.
std::vector<Listed> listing(const Store& s, const std::string& text) {
    const std::string desktop = known_folder_path(KnownFolder::Desktop).value_or("");
    std::vector<Listed> files, others;
    for (const auto& p : rc_places(text)) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a link whose target is gone is still listed.
        if (!p.group.empty() && p.group.front() == '/' && !std::filesystem::exists(std::filesystem::symlink_status(p.group, ec)))
            continue;
        const POINT at = cell_corner(s.grid, p.row, p.col);
        Listed l{{label_of_group(p.group), at.x, at.y}, p.group, p.row, p.col};
        // Only direct children count: with /home/u/Desktop, "/home/u/Desktop/a" does,
        // "/home/u/Desktop/sub/a" and "/home/u/Desktop2/a" do not.
        const bool in_desktop = !desktop.empty() && p.group.size() > desktop.size() + 1 &&
                                p.group.compare(0, desktop.size(), desktop) == 0 && p.group[desktop.size()] == '/' &&
                                p.group.find('/', desktop.size() + 1) == std::string::npos;
        (in_desktop ? files : others).push_back(std::move(l));
    }
    files.insert(files.end(), others.begin(), others.end());
    return files;
}

desktop_manager::Icons icons_of(const Store& s, const std::vector<Listed>& list) {
    desktop_manager::Icons out;
    for (const auto& l : list) out.icons.push_back(l.icon);
    // The pitch includes the spacing, so it is slightly more than the cell's side.
    const auto [w, h] = pitch(s.grid);
    out.cell_w = w;
    out.cell_h = h;
    out.auto_arrange = false;   // xfdesktop has no automatic arrangement
    out.snap_grid = true;       // its icons always sit in cells
    return out;
}

}  // namespace

// With no layout file yet, the list is empty but the cell size is still given.
std::variant<desktop_manager::Icons, std::string> read(const std::optional<RECT>& workarea, const RECT& screen) {
    Bus bus;
    const auto store = store_for(bus, workarea, screen);
    if (!store) return std::string(icon_managers::STORE_UNREADABLE);
    const std::string text = store->read_from.empty() ? std::string() : read_text(store->read_from);
    return icons_of(*store, listing(*store, text));
}

// Gives the number of icons in their wanted cell, or an error text. It blocks while xfconfd
// answers and while the old view goes.
std::variant<std::int64_t, std::string> place(const std::optional<RECT>& workarea, const RECT& screen,
                                              const std::vector<desktop_manager::Move>& moves) {
    Bus bus;
    const auto store = store_for(bus, workarea, screen);
    if (!store) return std::string(icon_managers::STORE_UNREADABLE);
    const std::string before = store->read_from.empty() ? std::string() : read_text(store->read_from);
    const std::vector<Listed> list = listing(*store, before);

    // Each move's group and cell; the first icon of a label takes it.
    std::vector<Place> wanted;
    bool changes = false;
    for (const auto& m : moves) {
        // listing() puts the desktop folder's files first, so a file there wins over another icon
        // with the same label. Unknown names are skipped and not counted.
        auto it = std::find_if(list.begin(), list.end(), [&](const Listed& l) { return l.icon.name == m.name; });
        if (it == list.end()) continue;
        const auto [row, col] = nearest_cell(store->grid, m.x, m.y);
        // Several moves of one icon leave one entry, the last.
        auto same = std::find_if(wanted.begin(), wanted.end(), [&](const Place& p) { return p.group == it->group; });
        if (same != wanted.end()) *same = Place{it->group, row, col};
        else wanted.push_back(Place{it->group, row, col});
        changes = changes || row != it->row || col != it->col;
    }
    // When each icon is already in its cell, the view is not torn down for nothing.
    if (!changes) return static_cast<std::int64_t>(wanted.size());

    // The view goes first, so that nothing saves over the file between the
    // write and the new view; its last pending save, if any, is in the file
    // read again below.
    const std::optional<int> style = xfconf_int(bus, STYLE);
    const bool live = style.value_or(STYLE_FILES) == STYLE_FILES;
    if (live) {
        // Leaves before the file is touched if the view cannot be hidden.
        if (!xfconf_set_int(bus, STYLE, STYLE_NONE)) return std::string(icon_managers::STORE_UNREADABLE);
        std::this_thread::sleep_for(VIEW_GONE_WAIT);
    }
    const std::string now = store->read_from.empty() ? std::string() : read_text(store->read_from);
    const std::string text = rc_with_places(now, wanted);
    const auto written = atomic_file::write_file_atomic(store->path, text);
    // The view comes back even when the write failed; the error, a non-empty `written`, is
    // reported only after that.
    if (live) {
        if (style) xfconf_set_int(bus, STYLE, STYLE_FILES);
        else xfconf_reset(bus, STYLE);
    }
    if (written) return std::string(icon_managers::STORE_UNWRITABLE);

    // The new view does not save what it built: the file is what it read.
    // An icon sent into a cell that another one holds is moved on by
    // xfdesktop to a free cell, so it does not count as there.
    const auto placed = rc_places(read_text(store->path));
    std::int64_t there = 0;
    // Checks the final layout, so two icons that swap cells both count, while two sent to the same
    // cell count for nothing.
    for (const auto& w : wanted) {
        bool mine = false, crowded = false;
        for (const auto& p : placed) {
            if (p.row != w.row || p.col != w.col) continue;
            if (p.group == w.group) mine = true;
            else crowded = true;
        }
        there += mine && !crowded;
    }
    return there;
}

// A property that is not set or cannot be read counts as file icons, so the result holds a value
// in each case.
std::optional<bool> shown() {
    Bus bus;
    return xfconf_int(bus, STYLE).value_or(STYLE_FILES) == STYLE_FILES;
}

// None means success. Turning icons on writes the style outright, even where the property was not
// set before.
std::optional<std::string> show(bool on) {
    Bus bus;
    if (!xfconf_set_int(bus, STYLE, on ? STYLE_FILES : STYLE_NONE)) return std::string(icon_managers::STORE_UNWRITABLE);
    return std::nullopt;
}

}  // namespace win::on_linux::xfdesktop
