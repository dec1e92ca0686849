/*
 * Reads, moves and shows desktop icons through one of two routes: a desktop-icon manager when
 * manager::in_use() says so, otherwise the desktop's list view, whose items are read through a
 * memory block in its own process. Each public operation picks the route first, and both routes
 * answer in the same JSON shape. The functions ending in _blocking do the work on the calling
 * thread, and the commands at the end run them on the blocking pool and wait for the result.
 */
#include "desktop_icons.h"

#include "listview.h"

#include "../platform/win/desktop_manager.h"
#include "../platform/win/fs.h"
#include "../runtime.h"
#include "../store.h"

#include <cstdlib>
#include <variant>

namespace deskicons {

namespace {

// The list view and a remote block in its process, or the failure text.
struct Desk {
    // The window whose items are read. The buffer was opened for this same window, so the two must
    // stay together.
    HWND listview = nullptr;
    RemoteBuffer buffer;
};

// Looks the window up afresh for each operation instead of caching a handle that could go stale.
// Callers must test for the text before they take the Desk.
std::variant<Desk, std::string> open_desk() {
    HWND lv = find_desktop_listview();
    if (!lv) return std::string(NO_DESKTOP_LISTVIEW);
    auto opened = RemoteBuffer::open(lv);
    if (auto* err = std::get_if<std::string>(&opened)) return *err;
    return Desk{lv, std::move(std::get<RemoteBuffer>(opened))};
}

// An empty result means that the item could not be read, and callers treat that as an ordinary
// case. position_of works the same way, through the same block.
std::optional<std::string> text_of(const Desk& d, int index) {
    return listview_item_text(d.listview, d.buffer.process(), d.buffer.address(), index);
}

std::optional<IconPosition> position_of(const Desk& d, int index) {
    return listview_item_position(d.listview, d.buffer.process(), d.buffer.address(), index);
}

std::string point_text(const IconPosition& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// The point brings its own brackets, so a position of 10 and 20 reads Some((10, 20)).
std::string maybe_point_text(const std::optional<IconPosition>& p) {
    return p ? "Some(" + point_text(*p) + ")" : "None";
}

// Both routes build their answer here, which keeps the keys the page reads identical whichever one
// is in use.
json icons_answer(json icons, unsigned cell_w, unsigned cell_h, bool auto_arrange, bool snap_grid) {
    json out = json::object();
    out["icons"] = std::move(icons);
    out["cell_w"] = cell_w;
    out["cell_h"] = cell_h;
    out["auto_arrange"] = auto_arrange;
    out["snap_grid"] = snap_grid;
    return out;
}

json icon_json(const std::string& name, int x, int y) {
    json icon = json::object();
    icon["name"] = name;
    icon["x"] = x;
    icon["y"] = y;
    return icon;
}

// The first cell of the grid from `start` (24 per row, 14 rows) that holds
// no icon: none within half a cell of its corner.
std::optional<IconPosition> free_cell(const IconPosition& start, int sx, int sy, const std::vector<IconPosition>& occupied) {
    for (int j = 0; j < 14; ++j) {
        for (int k = 0; k < 24; ++k) {
            // Cells are tried left to right, then row by row downwards. With a start of (0, 0) and
            // cells of 100 by 100, an icon at (130, 20) takes the cell at (100, 0), being less
            // than 50 away on both axes, so the next try is (200, 0). An icon exactly 50 away does
            // not block a cell.
            const IconPosition cand{start.x + k * sx, start.y + j * sy};
            bool taken = false;
            for (const auto& p : occupied)
                if (std::abs(cand.x - p.x) < sx / 2 && std::abs(cand.y - p.y) < sy / 2) {
                    taken = true;
                    break;
                }
            if (!taken) return cand;
        }
    }
    return std::nullopt;
}

// The report judges nothing: the self-test answers success even if the icon did not move or did
// not return. The reader has to compare the target with the position obtained, and the start with
// the one after the return.
std::string selftest_report(const std::string& name, const IconPosition& start, const IconPosition& target,
                            const std::optional<IconPosition>& got, const std::optional<IconPosition>& back,
                            bool automatic) {
    return "« " + name + " » : départ " + point_text(start) + ", case libre visée " + point_text(target) + ", obtenu " +
           maybe_point_text(got) + ", après retour " + maybe_point_text(back) + " (réorganisation auto : " +
           (automatic ? "true" : "false") + ")";
}

// ---------------------------------------------------------------- a desktop-icon manager (Linux)

namespace manager = win::desktop_manager;

CommandResult managed_icons() {
    auto read = manager::read();
    if (auto* err = std::get_if<std::string>(&read)) return CommandResult::failure(*err);
    const auto& got = std::get<manager::Icons>(read);
    json icons = json::array();
    for (const auto& i : got.icons) icons.push_back(icon_json(i.name, i.x, i.y));
    return CommandResult::success(icons_answer(std::move(icons), static_cast<unsigned>(got.cell_w),
                                               static_cast<unsigned>(got.cell_h), got.auto_arrange, got.snap_grid));
}

CommandResult managed_place(const std::vector<records::IconMove>& moves) {
    std::vector<manager::Move> list;
    list.reserve(moves.size());
    for (const auto& m : moves) list.push_back(manager::Move{m.name, m.x, m.y});
    auto placed = manager::place(list);
    if (auto* err = std::get_if<std::string>(&placed)) return CommandResult::failure(*err);
    return CommandResult::success(std::get<std::int64_t>(placed));
}

// Reads the whole layout again, so the result is what the manager now reports rather than what was
// asked of it. A failed read and an unknown name both give none, and the first of several equal
// names wins.
std::optional<IconPosition> managed_place_of(const std::string& name) {
    auto read = manager::read();
    if (auto* got = std::get_if<manager::Icons>(&read))
        for (const auto& i : got->icons)
            if (i.name == name) return IconPosition{i.x, i.y};
    return std::nullopt;
}

CommandResult managed_selftest() {
    auto read = manager::read();
    if (auto* err = std::get_if<std::string>(&read)) return CommandResult::failure(*err);
    const auto& got = std::get<manager::Icons>(read);
    if (got.icons.empty()) return CommandResult::failure("Aucune icône sur le bureau");
    const manager::Icon first = got.icons.front();
    const IconPosition start{first.x, first.y};
    // Includes the tested icon's own place, so the search passes over its starting cell and picks
    // a different one.
    std::vector<IconPosition> occupied;
    for (const auto& i : got.icons) occupied.push_back(IconPosition{i.x, i.y});
    const auto target = free_cell(start, got.cell_w, got.cell_h, occupied);
    if (!target) return CommandResult::failure("Pas de case libre");
    // The move back is sent only after this one was accepted and its result read. A refusal ends
    // the test here, with its text as the answer.
    const auto sent = manager::place({{first.name, target->x, target->y}});
    if (auto* err = std::get_if<std::string>(&sent)) return CommandResult::failure(*err);
    const auto moved = managed_place_of(first.name);
    (void)manager::place({{first.name, start.x, start.y}});
    // The outcome of the return move is not checked directly; this second reading shows whether it
    // worked.
    const auto back = managed_place_of(first.name);
    return CommandResult::success(selftest_report(first.name, start, *target, moved, back, got.auto_arrange));
}

}  // namespace

// The handle matters only without a manager, and null then counts as hidden. A manager that cannot
// tell its state also counts as hidden.
bool icons_shown(HWND listview) {
    if (manager::in_use()) return manager::shown().value_or(false);
    return listview && win::IsWindowVisible(listview);
}

std::optional<std::string> toggle_icons() {
    if (!manager::in_use()) return toggle_desktop_icons();
    const auto now = manager::shown();
    // An unknown state cannot be inverted, so the icons are asked to show.
    if (!now) return manager::show(true);
    return manager::show(!*now);
}

CommandResult desktop_icons_blocking() {
    if (manager::in_use()) return managed_icons();
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    json icons = json::array();
    const int count = listview_item_count(d.listview);
    for (int i = 0; i < count; ++i) {
        auto label = text_of(d, i);
        auto pos = position_of(d, i);
        // An item whose label or position cannot be read is left out, so the answer may hold fewer
        // icons than the list view counts.
        if (!label || !pos) continue;
        icons.push_back(icon_json(*label, pos->x, pos->y));
    }
    const auto [cw, ch] = listview_item_spacing(d.listview);
    return CommandResult::success(icons_answer(std::move(icons), cw, ch, listview_auto_arrange(d.listview),
                                               (listview_extended_style(d.listview) & LVS_EX_SNAPTOGRID) != 0));
}

CommandResult desktop_icons_place_blocking(const std::vector<records::IconMove>& moves) {
    if (manager::in_use()) return managed_place(moves);
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    const int count = listview_item_count(d.listview);
    std::vector<std::optional<std::string>> labels;
    labels.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    // The labels are read once for all moves, since every read goes through the other process. An
    // unreadable one keeps its empty slot, so a position in this vector remains the item's index
    // in the list view.
    for (int i = 0; i < count; ++i) labels.push_back(text_of(d, i));
    std::int64_t applied = 0;
    for (const auto& m : moves) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // Names must match exactly, and the first icon of that name takes the move. A name
            // that is not found is skipped without an error: three moves with one unknown name
            // answer 2.
            if (labels[i] && *labels[i] == m.name) {
                listview_set_item_position(d.listview, static_cast<int>(i), m.x, m.y);
                ++applied;
                break;
            }
        }
    }
    return CommandResult::success(applied);
}

CommandResult desktop_icons_selftest_blocking() {
    if (manager::in_use()) return managed_selftest();
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    const int count = listview_item_count(d.listview);
    if (count <= 0) return CommandResult::failure("Aucune icône sur le bureau");
    // An unreadable label does not stop the test, since the name serves only the report and the
    // item is addressed by index 0.
    const std::string name = text_of(d, 0).value_or("");
    const auto start = position_of(d, 0);
    if (!start) return CommandResult::failure("Position illisible");
    // Reported with the positions because automatic arrangement may place the icon elsewhere than
    // asked, which explains a mismatch.
    const bool automatic = listview_auto_arrange(d.listview);
    const auto [ux, uy] = listview_item_spacing(d.listview);
    const int sx = static_cast<int>(ux), sy = static_cast<int>(uy);
    std::vector<IconPosition> occupied;
    for (int i = 0; i < count; ++i)
        if (auto p = position_of(d, i)) occupied.push_back(*p);
    const auto target = free_cell(*start, sx, sy, occupied);
    if (!target) return CommandResult::failure("Pas de case libre");
    listview_set_item_position(d.listview, 0, target->x, target->y);
    // Must be read before the move back below, which would otherwise hide where the icon had
    // landed.
    const auto got = position_of(d, 0);
    listview_set_item_position(d.listview, 0, start->x, start->y);
    const auto back = position_of(d, 0);
    return CommandResult::success(selftest_report(name, *start, *target, got, back, automatic));
}

// Acts only if the flag file exists in the folder, and brings hidden icons back. The flag is
// removed last, so a run cut short before that point tries again the next time.
void restore_icons_in(const std::string& data_folder) {
    const std::string flag = win::fs::join(data_folder, ICONS_TOGGLE_FLAG);
    if (!std::holds_alternative<win::fs::FileInfo>(win::fs::file_info(flag))) return;
    if (manager::in_use()) {
        // The comparison holds only for a known hidden state: an empty optional does not equal
        // false, so an unknown state is left alone. The list view route likewise tests visibility
        // first, because toggling visible icons would hide them.
        if (manager::shown() == false) (void)manager::show(true);
    } else if (HWND lv = find_desktop_listview(); lv && !win::IsWindowVisible(lv)) {
        (void)toggle_desktop_icons();
    }
    (void)win::fs::remove_file(flag);
}

void restore_icons_at_start() {
    const auto dir = commands::data_dir();
    // Without a data folder there is no place to look for the flag, so start-up goes on without an
    // error.
    if (!dir.ok) return;
    restore_icons_in(dir.path);
}

}  // namespace deskicons

namespace commands {

// The caller waits here until the pool has finished. The bridge registers these three commands as
// tasks, so it is a task worker that waits and not the main thread.
CommandResult desktop_icons() {
    return runtime::spawn_blocking([] { return deskicons::desktop_icons_blocking(); }).get();
}

// The moves are copied into the job, so it does not depend on the caller's list.
CommandResult desktop_icons_place(const std::vector<records::IconMove>& moves) {
    return runtime::spawn_blocking([moves] { return deskicons::desktop_icons_place_blocking(moves); }).get();
}

CommandResult desktop_icons_selftest() {
    return runtime::spawn_blocking([] { return deskicons::desktop_icons_selftest_blocking(); }).get();
}

}  // namespace commands
