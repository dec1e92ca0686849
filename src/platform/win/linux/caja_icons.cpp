#include "caja_icons.h"

#include "../../../base/atomic_file.h"
#include "../../../base/xdg.h"
#include "icon_managers.h"

#include <gio/gio.h>

#include <mutex>

namespace win::on_linux::caja {

namespace mi = metadata_icons;

namespace {

constexpr int PICTURE_DX = 54;   // (156 − 48) / 2
constexpr int PICTURE_DY = 12;
constexpr const char* POSITION_KEY = "caja-icon-position";
constexpr const char* POSITION_ATTRIBUTE = "metadata::caja-icon-position";
constexpr const char* TIMESTAMP_ATTRIBUTE = "metadata::caja-icon-position-timestamp";
constexpr const char* DIRECTORY_GROUP = "directory";
constexpr const char* BACKGROUND_SCHEMA = "org.mate.background";
constexpr const char* SHOW_KEY = "show-desktop-icons";
constexpr auto HIDE_WAIT = std::chrono::seconds(5);

}  // namespace

POINT box_of(POINT picture) { return POINT{picture.x - PICTURE_DX, picture.y - PICTURE_DY}; }
POINT picture_of(POINT box) { return POINT{box.x + PICTURE_DX, box.y + PICTURE_DY}; }

Flags flags_of(std::string_view key_file) {
    return Flags{mi::key_flag(key_file, DIRECTORY_GROUP, "caja-icon-view-auto-layout").value_or(false),
                 mi::key_flag(key_file, DIRECTORY_GROUP, "caja-icon-view-keep-aligned").value_or(false)};
}

std::vector<mi::KeyPlace> key_places(std::string_view key_file) {
    return mi::key_places(key_file, POSITION_KEY, [](std::string_view g) { return g == DIRECTORY_GROUP; });
}

// ---------------------------------------------------------------- the running caja

namespace {

std::optional<std::string> key_file_path() {
    const auto config = xdg::config_home();
    if (!config) return std::nullopt;
    return *config + "/caja/desktop-metadata";
}

// The desktop folder's files with a place, then the key file's icons; none
// when the folder cannot be read.
std::optional<std::vector<mi::FilePlace>> listing(const std::string& key_text) {
    auto out = mi::desktop_files(POSITION_ATTRIBUTE);
    if (!out) return std::nullopt;
    for (auto& k : key_places(key_text)) out->push_back(mi::FilePlace{k.group, "", k.picture, std::nullopt});
    return out;
}

desktop_manager::Icons icons_of(const std::vector<mi::FilePlace>& list, const Flags& flags) {
    desktop_manager::Icons out;
    for (const auto& l : list) {
        const POINT box = box_of(l.picture);
        out.icons.push_back(desktop_manager::Icon{l.name, box.x, box.y});
    }
    out.cell_w = CELL_W;
    out.cell_h = CELL_H;
    out.auto_arrange = flags.auto_layout;
    out.snap_grid = flags.keep_aligned;
    return out;
}

// caja as a desktop outside a MATE session.
std::vector<std::string> default_command_line() { return {"caja", "-n", "--force-desktop"}; }

bool desktop_window_lives() {
    const auto p = icon_managers::probe_display();
    return p && p->caja_window;
}

bool start(const std::vector<std::string>& argv) { return mi::start_manager(argv, desktop_window_lives); }

GSettings* background_settings() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, BACKGROUND_SCHEMA, TRUE) : nullptr;
    if (!schema) return nullptr;
    const bool has_key = g_settings_schema_has_key(schema, SHOW_KEY);
    g_settings_schema_unref(schema);
    return has_key ? g_settings_new(BACKGROUND_SCHEMA) : nullptr;
}

// The command line of the caja that ended when this program hid its icons.
std::mutex hidden_mutex;
std::optional<std::vector<std::string>> hidden_command;

}  // namespace

std::variant<desktop_manager::Icons, std::string> read() {
    const auto key_path = key_file_path();
    if (!key_path) return std::string(icon_managers::STORE_UNREADABLE);
    const std::string key_text = mi::read_text(*key_path);
    const auto list = listing(key_text);
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);
    return icons_of(*list, flags_of(key_text));
}

std::variant<std::int64_t, std::string> place(std::uint32_t pid, const std::vector<desktop_manager::Move>& moves) {
    const auto key_path = key_file_path();
    if (!key_path) return std::string(icon_managers::STORE_UNREADABLE);
    const auto list = listing(mi::read_text(*key_path));
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);

    bool changes = false;
    const auto wanted = mi::sent_icons(*list, moves, [](POINT box) { return picture_of(box); }, changes);
    if (!changes) return static_cast<std::int64_t>(wanted.size());

    std::vector<std::string> argv = mi::command_line_of(pid);
    if (argv.empty()) argv = default_command_line();
    // caja writes only the icon a hand drag moved: the files' places can be
    // written while it runs, and must be, since a MATE session starts caja
    // again by itself as soon as it quits. The key file it keeps in memory
    // and saves whole is written once caja is gone.
    bool written = true;
    std::vector<mi::KeyPlace> keyed;
    for (const auto& w : wanted) {
        if (w.icon->path.empty()) keyed.push_back(mi::KeyPlace{w.icon->name, w.picture});
        else written = mi::set_file_place(w.icon->path, POSITION_ATTRIBUTE, TIMESTAMP_ATTRIBUTE, w.picture) && written;
    }
    if (!mi::quit_manager(pid, {argv.front(), "-q"}, desktop_window_lives))
        return std::string("caja ne s'est pas arrêté pour relire les places des icônes");
    if (!keyed.empty())
        written = !atomic_file::write_file_atomic(*key_path, mi::key_file_with(mi::read_text(*key_path), POSITION_KEY, keyed)) &&
                  written;
    const bool back = start(argv);
    if (!written) return std::string(icon_managers::STORE_UNWRITABLE);
    if (!back) return std::string("caja n'a pas redessiné le bureau après avoir relu les places des icônes");

    // What caja read back: an icon counts as there when its place is the one sent.
    return mi::icons_there(wanted, listing(mi::read_text(*key_path)).value_or(std::vector<mi::FilePlace>{}));
}

std::optional<bool> shown() {
    GSettings* s = background_settings();
    if (!s) return std::nullopt;
    const bool on = g_settings_get_boolean(s, SHOW_KEY) != FALSE;
    g_object_unref(s);
    return on;
}

bool hidden_without_desktop() {
    {
        std::lock_guard<std::mutex> lock(hidden_mutex);
        if (hidden_command) return true;
    }
    return shown() == false;
}

std::optional<std::string> show(bool on, std::uint32_t pid) {
    GSettings* s = background_settings();
    if (!s) return std::string(icon_managers::STORE_UNWRITABLE);
    const std::vector<std::string> argv = mi::command_line_of(pid);
    const bool set = g_settings_set_boolean(s, SHOW_KEY, on ? TRUE : FALSE) != FALSE;
    g_settings_sync();
    g_object_unref(s);
    if (!set) return std::string(icon_managers::STORE_UNWRITABLE);
    std::lock_guard<std::mutex> lock(hidden_mutex);
    if (!on) {
        // caja closes its desktop window (the wallpaper stays on the root
        // window); outside a MATE session the process ends with it.
        hidden_command = argv.empty() ? default_command_line() : argv;
        mi::wait_until([] { return !desktop_window_lives(); }, HIDE_WAIT);
        return std::nullopt;
    }
    const auto remembered = hidden_command;
    hidden_command.reset();
    if (mi::wait_until(desktop_window_lives, std::chrono::seconds(2))) return std::nullopt;
    if (!start(remembered.value_or(argv.empty() ? default_command_line() : argv)))
        return std::string("caja n'a pas redessiné le bureau");
    return std::nullopt;
}

}  // namespace win::on_linux::caja
