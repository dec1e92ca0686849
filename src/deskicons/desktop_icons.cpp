#include "desktop_icons.h"

#include "listview.h"

#include "../platform/win/fs.h"
#include "../runtime.h"
#include "../store.h"

#include <cstdlib>
#include <variant>

namespace deskicons {

namespace {

// The list view and a remote block in its process, or the failure text.
struct Desk {
    HWND listview = nullptr;
    RemoteBuffer buffer;
};

std::variant<Desk, std::string> open_desk() {
    HWND lv = find_desktop_listview();
    if (!lv) return std::string(NO_DESKTOP_LISTVIEW);
    auto opened = RemoteBuffer::open(lv);
    if (auto* err = std::get_if<std::string>(&opened)) return *err;
    return Desk{lv, std::move(std::get<RemoteBuffer>(opened))};
}

std::optional<std::string> text_of(const Desk& d, int index) {
    return listview_item_text(d.listview, d.buffer.process(), d.buffer.address(), index);
}

std::optional<IconPosition> position_of(const Desk& d, int index) {
    return listview_item_position(d.listview, d.buffer.process(), d.buffer.address(), index);
}

std::string point_text(const IconPosition& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string maybe_point_text(const std::optional<IconPosition>& p) {
    return p ? "Some(" + point_text(*p) + ")" : "None";
}

}  // namespace

CommandResult desktop_icons_blocking() {
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    json icons = json::array();
    const int count = listview_item_count(d.listview);
    for (int i = 0; i < count; ++i) {
        auto label = text_of(d, i);
        auto pos = position_of(d, i);
        if (!label || !pos) continue;
        json icon = json::object();
        icon["name"] = *label;
        icon["x"] = pos->x;
        icon["y"] = pos->y;
        icons.push_back(std::move(icon));
    }
    const auto [cw, ch] = listview_item_spacing(d.listview);
    json out = json::object();
    out["icons"] = std::move(icons);
    out["cell_w"] = cw;
    out["cell_h"] = ch;
    out["auto_arrange"] = listview_auto_arrange(d.listview);
    out["snap_grid"] = (listview_extended_style(d.listview) & LVS_EX_SNAPTOGRID) != 0;
    return CommandResult::success(out);
}

CommandResult desktop_icons_place_blocking(const std::vector<records::IconMove>& moves) {
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    const int count = listview_item_count(d.listview);
    std::vector<std::optional<std::string>> labels;
    labels.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 0; i < count; ++i) labels.push_back(text_of(d, i));
    std::int64_t applied = 0;
    for (const auto& m : moves) {
        for (std::size_t i = 0; i < labels.size(); ++i) {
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
    auto opened = open_desk();
    if (auto* err = std::get_if<std::string>(&opened)) return CommandResult::failure(*err);
    const Desk& d = std::get<Desk>(opened);
    const int count = listview_item_count(d.listview);
    if (count <= 0) return CommandResult::failure("Aucune icône sur le bureau");
    const std::string name = text_of(d, 0).value_or("");
    const auto start = position_of(d, 0);
    if (!start) return CommandResult::failure("Position illisible");
    const bool automatic = listview_auto_arrange(d.listview);
    const auto [ux, uy] = listview_item_spacing(d.listview);
    const int sx = static_cast<int>(ux), sy = static_cast<int>(uy);
    std::vector<IconPosition> occupied;
    for (int i = 0; i < count; ++i)
        if (auto p = position_of(d, i)) occupied.push_back(*p);
    std::optional<IconPosition> target;
    for (int j = 0; j < 14 && !target; ++j) {
        for (int k = 0; k < 24; ++k) {
            const IconPosition cand{start->x + k * sx, start->y + j * sy};
            bool taken = false;
            for (const auto& p : occupied)
                if (std::abs(cand.x - p.x) < sx / 2 && std::abs(cand.y - p.y) < sy / 2) {
                    taken = true;
                    break;
                }
            if (!taken) {
                target = cand;
                break;
            }
        }
    }
    if (!target) return CommandResult::failure("Pas de case libre");
    listview_set_item_position(d.listview, 0, target->x, target->y);
    const auto got = position_of(d, 0);
    listview_set_item_position(d.listview, 0, start->x, start->y);
    const auto back = position_of(d, 0);
    return CommandResult::success("« " + name + " » : départ " + point_text(*start) + ", case libre visée " +
                                  point_text(*target) + ", obtenu " + maybe_point_text(got) + ", après retour " +
                                  maybe_point_text(back) + " (réorganisation auto : " +
                                  (automatic ? "true" : "false") + ")");
}

void restore_icons_in(const std::string& data_folder) {
    const std::string flag = win::fs::join(data_folder, ICONS_TOGGLE_FLAG);
    if (!std::holds_alternative<win::fs::FileInfo>(win::fs::file_info(flag))) return;
    if (HWND lv = find_desktop_listview(); lv && !win::IsWindowVisible(lv)) (void)toggle_desktop_icons();
    (void)win::fs::remove_file(flag);
}

void restore_icons_at_start() {
    const auto dir = commands::data_dir();
    if (!dir.ok) return;
    restore_icons_in(dir.path);
}

}  // namespace deskicons

namespace commands {

CommandResult desktop_icons() {
    return runtime::spawn_blocking([] { return deskicons::desktop_icons_blocking(); }).get();
}

CommandResult desktop_icons_place(const std::vector<records::IconMove>& moves) {
    return runtime::spawn_blocking([moves] { return deskicons::desktop_icons_place_blocking(moves); }).get();
}

CommandResult desktop_icons_selftest() {
    return runtime::spawn_blocking([] { return deskicons::desktop_icons_selftest_blocking(); }).get();
}

}  // namespace commands
