#include "caja_icons.h"

#include "../../../base/atomic_file.h"
#include "../../../base/xdg.h"
#include "../known_folders.h"
#include "icon_managers.h"

#include <gio/gio.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace win::on_linux::caja {

namespace {

constexpr int PICTURE_DX = 54;   // (156 − 48) / 2
constexpr int PICTURE_DY = 12;
constexpr const char* POSITION_KEY = "caja-icon-position";
constexpr const char* POSITION_ATTRIBUTE = "metadata::caja-icon-position";
constexpr const char* TIMESTAMP_ATTRIBUTE = "metadata::caja-icon-position-timestamp";
constexpr const char* DIRECTORY_GROUP = "directory";
constexpr const char* BACKGROUND_SCHEMA = "org.mate.background";
constexpr const char* SHOW_KEY = "show-desktop-icons";

struct KeyFile {
    GKeyFile* kf = g_key_file_new();
    explicit KeyFile(std::string_view text) {
        if (!text.empty())
            g_key_file_load_from_data(kf, text.data(), text.size(),
                                      static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS), nullptr);
    }
    ~KeyFile() { g_key_file_free(kf); }
    KeyFile(const KeyFile&) = delete;
    KeyFile& operator=(const KeyFile&) = delete;
    bool flag(const char* group, const char* key) const {
        return g_key_file_get_boolean(kf, group, key, nullptr) != FALSE;
    }
};

}  // namespace

POINT box_of(POINT picture) { return POINT{picture.x - PICTURE_DX, picture.y - PICTURE_DY}; }
POINT picture_of(POINT box) { return POINT{box.x + PICTURE_DX, box.y + PICTURE_DY}; }

std::optional<POINT> parse_position(std::string_view text) {
    const std::string s(text);
    int x = 0, y = 0;
    char rest = 0;
    if (std::sscanf(s.c_str(), " %d , %d %c", &x, &y, &rest) != 2) return std::nullopt;
    return POINT{x, y};
}

std::string position_text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

Flags flags_of(std::string_view key_file) {
    const KeyFile k(key_file);
    return Flags{k.flag(DIRECTORY_GROUP, "caja-icon-view-auto-layout"), k.flag(DIRECTORY_GROUP, "caja-icon-view-keep-aligned")};
}

std::vector<KeyPlace> key_places(std::string_view key_file) {
    const KeyFile k(key_file);
    std::vector<KeyPlace> out;
    gsize n = 0;
    gchar** groups = g_key_file_get_groups(k.kf, &n);
    for (gsize i = 0; i < n; ++i) {
        if (std::string_view(groups[i]) == DIRECTORY_GROUP) continue;
        gchar* value = g_key_file_get_string(k.kf, groups[i], POSITION_KEY, nullptr);
        if (!value) continue;
        if (auto p = parse_position(value)) out.push_back(KeyPlace{groups[i], *p});
        g_free(value);
    }
    g_strfreev(groups);
    return out;
}

std::string key_file_with(std::string_view key_file, const std::vector<KeyPlace>& places) {
    const KeyFile k(key_file);
    for (const auto& p : places) g_key_file_set_string(k.kf, p.group.c_str(), POSITION_KEY, position_text(p.picture).c_str());
    gsize length = 0;
    gchar* data = g_key_file_to_data(k.kf, &length, nullptr);
    std::string out(data ? data : "", length);
    g_free(data);
    return out;
}

// ---------------------------------------------------------------- the running caja

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> key_file_path() {
    const auto config = xdg::config_home();
    if (!config) return std::nullopt;
    return *config + "/caja/desktop-metadata";
}

struct Listed {
    std::string name;
    std::string path;    // a file of the desktop folder; empty: a group of the key file
    POINT picture{};
};

// The desktop folder's files that caja shows (not hidden, no backups) and
// have a place, then the key file's icons; none when the folder cannot be read.
std::optional<std::vector<Listed>> listing(const std::string& key_text) {
    const auto desktop = known_folder_path(KnownFolder::Desktop);
    if (!desktop) return std::nullopt;
    GFile* dir = g_file_new_for_path(desktop->c_str());
    GFileEnumerator* e = g_file_enumerate_children(
        dir, "standard::name,standard::is-hidden,standard::is-backup,metadata::caja-icon-position",
        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    g_object_unref(dir);
    if (!e) return std::nullopt;
    std::vector<Listed> out;
    while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
        const char* value = g_file_info_get_attribute_string(info, POSITION_ATTRIBUTE);
        const auto at = value ? parse_position(value) : std::nullopt;
        if (at && !g_file_info_get_is_hidden(info) && !g_file_info_get_is_backup(info)) {
            const std::string name = g_file_info_get_name(info);
            out.push_back(Listed{name, *desktop + "/" + name, *at});
        }
        g_object_unref(info);
    }
    g_object_unref(e);
    for (auto& k : key_places(key_text)) out.push_back(Listed{k.group, "", k.picture});
    return out;
}

desktop_manager::Icons icons_of(const std::vector<Listed>& list, const Flags& flags) {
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

std::vector<std::string> command_line_of(std::uint32_t pid) {
    std::vector<std::string> argv;
    if (pid == 0) return argv;
    const std::string text = read_text("/proc/" + std::to_string(pid) + "/cmdline");
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\0', at);
        argv.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return argv;
}

// caja as a desktop outside a MATE session (and as MATE's session starts it,
// with the desktop forced on).
std::vector<std::string> default_command_line() { return {"caja", "-n", "--force-desktop"}; }

bool process_lives(std::uint32_t pid) { return pid != 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

bool desktop_window_lives() {
    const auto p = icon_managers::probe_display();
    return p && p->caja_window;
}

template <class F>
bool wait_until(F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool run_and_wait(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    gint status = 0;
    const gboolean ok = g_spawn_sync(
        nullptr, args.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
        nullptr, nullptr, nullptr, &status, nullptr);
    return ok && g_spawn_check_wait_status(status, nullptr);
}

// Starts caja on its own (GLib's intermediate child: it outlives this program
// and leaves no zombie behind).
bool start_detached(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return g_spawn_async(
               nullptr, args.data(), nullptr,
               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, nullptr, nullptr) != FALSE;
}

constexpr auto QUIT_WAIT = std::chrono::seconds(5);
constexpr auto START_WAIT = std::chrono::seconds(15);

// Quits caja and waits until it is gone.
bool quit(std::uint32_t pid, const std::vector<std::string>& argv) {
    if (!run_and_wait({argv.front(), "-q"})) return false;
    return wait_until([&] { return pid ? !process_lives(pid) : !desktop_window_lives(); }, QUIT_WAIT);
}

bool start(const std::vector<std::string>& argv) {
    return start_detached(argv) && wait_until(desktop_window_lives, START_WAIT);
}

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
    const std::string key_text = read_text(*key_path);
    const auto list = listing(key_text);
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);
    return icons_of(*list, flags_of(key_text));
}

std::variant<std::int64_t, std::string> place(std::uint32_t pid, const std::vector<desktop_manager::Move>& moves) {
    const auto key_path = key_file_path();
    if (!key_path) return std::string(icon_managers::STORE_UNREADABLE);
    const auto list = listing(read_text(*key_path));
    if (!list) return std::string(icon_managers::STORE_UNREADABLE);

    // Each move's icon and picture corner; the first icon of a label takes it.
    struct Wanted {
        const Listed* icon;
        POINT picture;
    };
    std::vector<Wanted> wanted;
    bool changes = false;
    for (const auto& m : moves) {
        const Listed* icon = nullptr;
        for (const auto& l : *list)
            if (l.name == m.name) {
                icon = &l;
                break;
            }
        if (!icon) continue;
        const POINT to = picture_of(POINT{m.x, m.y});
        Wanted w{icon, to};
        bool replaced = false;
        for (auto& o : wanted)
            if (o.icon == icon) {
                o = w;
                replaced = true;
            }
        if (!replaced) wanted.push_back(w);
        changes = changes || to.x != icon->picture.x || to.y != icon->picture.y;
    }
    if (!changes) return static_cast<std::int64_t>(wanted.size());

    std::vector<std::string> argv = command_line_of(pid);
    if (argv.empty()) argv = default_command_line();
    if (!quit(pid, argv)) return std::string(icon_managers::STORE_UNWRITABLE);

    // caja is gone: nothing can write a place between these writes and its
    // new view, which reads them all.
    bool written = true;
    std::vector<KeyPlace> keyed;
    const std::string stamp = std::to_string(static_cast<long long>(std::time(nullptr)));
    for (const auto& w : wanted) {
        if (w.icon->path.empty()) {
            keyed.push_back(KeyPlace{w.icon->name, w.picture});
            continue;
        }
        GFile* f = g_file_new_for_path(w.icon->path.c_str());
        written = g_file_set_attribute_string(f, POSITION_ATTRIBUTE, position_text(w.picture).c_str(),
                                              G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr) &&
                  written;
        (void)g_file_set_attribute_string(f, TIMESTAMP_ATTRIBUTE, stamp.c_str(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS,
                                          nullptr, nullptr);
        g_object_unref(f);
    }
    if (!keyed.empty())
        written = !atomic_file::write_file_atomic(*key_path, key_file_with(read_text(*key_path), keyed)) && written;
    const bool back = start(argv);
    if (!written) return std::string(icon_managers::STORE_UNWRITABLE);
    if (!back) return std::string("caja n'a pas redessiné le bureau après avoir relu les places des icônes");

    // What caja read back: an icon counts as there when its place is the one sent.
    const auto after = listing(read_text(*key_path));
    std::int64_t there = 0;
    for (const auto& w : wanted)
        for (const auto& l : after.value_or(std::vector<Listed>{}))
            if (l.name == w.icon->name && l.picture.x == w.picture.x && l.picture.y == w.picture.y) {
                ++there;
                break;
            }
    return there;
}

std::optional<bool> shown() {
    GSettings* s = background_settings();
    if (!s) return std::nullopt;
    const bool on = g_settings_get_boolean(s, SHOW_KEY) != FALSE;
    g_object_unref(s);
    return on;
}

bool hidden_by_us() {
    std::lock_guard<std::mutex> lock(hidden_mutex);
    return hidden_command.has_value();
}

std::optional<std::string> show(bool on, std::uint32_t pid) {
    GSettings* s = background_settings();
    if (!s) return std::string(icon_managers::STORE_UNWRITABLE);
    std::vector<std::string> argv = command_line_of(pid);
    const bool set = g_settings_set_boolean(s, SHOW_KEY, on ? TRUE : FALSE) != FALSE;
    g_settings_sync();
    g_object_unref(s);
    if (!set) return std::string(icon_managers::STORE_UNWRITABLE);
    std::lock_guard<std::mutex> lock(hidden_mutex);
    if (!on) {
        // caja closes its desktop window; outside a MATE session the process
        // ends with it.
        hidden_command = argv.empty() ? default_command_line() : argv;
        wait_until([] { return !desktop_window_lives(); }, QUIT_WAIT);
        return std::nullopt;
    }
    const auto remembered = hidden_command;
    hidden_command.reset();
    if (wait_until(desktop_window_lives, std::chrono::seconds(2))) return std::nullopt;
    if (!start(remembered.value_or(argv.empty() ? default_command_line() : argv)))
        return std::string("caja n'a pas redessiné le bureau");
    return std::nullopt;
}

}  // namespace win::on_linux::caja
