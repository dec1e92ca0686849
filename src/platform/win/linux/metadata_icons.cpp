/*
 * Reads, changes and checks icon places kept as "x,y" text, and stops and starts the program that
 * shows them. Places come in through desktop_files and key_places, sent_icons matches them with
 * the wanted moves, and set_file_place or key_file_with puts the new ones down; icons_there then
 * compares a later reading with what was sent. The key-file functions work on text alone, so
 * loading and saving the file is the caller's part. A manager's command line has to be fetched
 * before quit_manager, because /proc loses it with the process. The one piece of shared state is
 * the time of the last start, set by start_manager and read by restarted_lately.
 */
#include "metadata_icons.h"

#include "../known_folders.h"

#include <gio/gio.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

namespace win::on_linux::metadata_icons {

namespace {

// Owns the GKeyFile for one call; a copy would free it twice, hence the deleted ones. Comments are
// kept on loading so that key_file_with can write them back.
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
};

// The pointers borrow the strings of `argv`, which must outlive the result. The closing null is
// how GLib finds the end.
std::vector<char*> argv_of(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

constexpr auto QUIET = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);

}  // namespace

std::optional<POINT> parse_position(std::string_view text) {
    const std::string s(text);
    int x = 0, y = 0;
    char rest = 0;
    // The last %c only matches when something follows the second number: "10, 20" converts two
    // items and is accepted, "10,20px" converts three and "10" one, and both are refused.
    if (std::sscanf(s.c_str(), " %d , %d %c", &x, &y, &rest) != 2) return std::nullopt;
    return POINT{x, y};
}

std::string position_text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::vector<KeyPlace> key_places(std::string_view key_file, const char* key,
                                 const std::function<bool(std::string_view group)>& skip) {
    const KeyFile k(key_file);
    std::vector<KeyPlace> out;
    gsize n = 0;
    gchar** groups = g_key_file_get_groups(k.kf, &n);
    for (gsize i = 0; i < n; ++i) {
        if (skip(groups[i])) continue;
        gchar* value = g_key_file_get_string(k.kf, groups[i], key, nullptr);
        // A group without the key is no error, it simply has no place.
        if (!value) continue;
        if (auto p = parse_position(value)) out.push_back(KeyPlace{groups[i], *p});
        g_free(value);
    }
    g_strfreev(groups);
    return out;
}

std::string key_file_with(std::string_view key_file, const char* key, const std::vector<KeyPlace>& places) {
    const KeyFile k(key_file);
    // Setting a string replaces the old value or adds the group; when a group is listed twice, its
    // later place stays.
    for (const auto& p : places) g_key_file_set_string(k.kf, p.group.c_str(), key, position_text(p.picture).c_str());
    gsize length = 0;
    gchar* data = g_key_file_to_data(k.kf, &length, nullptr);
    std::string out(data ? data : "", length);
    g_free(data);
    return out;
}

std::optional<bool> key_flag(std::string_view key_file, const char* group, const char* key) {
    const KeyFile k(key_file);
    GError* error = nullptr;
    const gboolean v = g_key_file_get_boolean(k.kf, group, key, &error);
    // The return value is FALSE for a missing key as well as for a false one, so only the error
    // tells them apart.
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    return v != FALSE;
}

std::vector<int> key_integers(std::string_view key_file, const char* group, const char* key) {
    const KeyFile k(key_file);
    gsize n = 0;
    gint* v = g_key_file_get_integer_list(k.kf, group, key, &n, nullptr);
    // An absent or unreadable list comes back as null, which makes the range empty.
    std::vector<int> out(v, v + (v ? n : 0));
    g_free(v);
    return out;
}

std::optional<std::vector<FilePlace>> desktop_files(const char* attribute, const char* monitor_attribute) {
    const auto desktop = known_folder_path(KnownFolder::Desktop);
    if (!desktop) return std::nullopt;
    // GIO fills in only the attributes asked for, so whatever the loop below looks at has to be
    // named here.
    std::string attributes = std::string("standard::name,standard::is-hidden,standard::is-backup,") + attribute;
    if (monitor_attribute) attributes += std::string(",") + monitor_attribute;
    GFile* dir = g_file_new_for_path(desktop->c_str());
    GFileEnumerator* e =
        g_file_enumerate_children(dir, attributes.c_str(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    g_object_unref(dir);
    if (!e) return std::nullopt;
    std::vector<FilePlace> out;
    while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
        const char* value = g_file_info_get_attribute_string(info, attribute);
        const auto at = value ? parse_position(value) : std::nullopt;
        if (at && !g_file_info_get_is_hidden(info) && !g_file_info_get_is_backup(info)) {
            const std::string name = g_file_info_get_name(info);
            FilePlace f{name, *desktop + "/" + name, *at, std::nullopt};
            if (monitor_attribute) {
                const char* m = g_file_info_get_attribute_string(info, monitor_attribute);
                int n = 0;
                char rest = 0;
                // Taken only when the whole value is one integer: "1" gives 1, while "1 x" leaves
                // the monitor unset.
                if (m && std::sscanf(m, " %d %c", &n, &rest) == 1) f.monitor = n;
            }
            out.push_back(std::move(f));
        }
        g_object_unref(info);
    }
    g_object_unref(e);
    return out;
}

bool set_file_place(const std::string& path, const char* attribute, const char* stamp_attribute, POINT picture,
                    const char* monitor_attribute, int monitor) {
    GFile* f = g_file_new_for_path(path.c_str());
    const auto set = [&](const char* name, const std::string& value) {
        return g_file_set_attribute_string(f, name, value.c_str(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr,
                                           nullptr) != FALSE;
    };
    // The place alone decides the result. The stamp and the monitor are written only after it
    // succeeded, and a failure of theirs is not reported.
    const bool ok = set(attribute, position_text(picture));
    if (ok) {
        (void)set(stamp_attribute, std::to_string(static_cast<long long>(std::time(nullptr))));
        if (monitor_attribute) (void)set(monitor_attribute, std::to_string(monitor));
    }
    g_object_unref(f);
    return ok;
}

// The result points into `icons`, so that vector must stay alive and unchanged for as long as the
// result is used, icons_there included.
std::vector<Sent> sent_icons(const std::vector<FilePlace>& icons, const std::vector<desktop_manager::Move>& moves,
                             const std::function<POINT(POINT box)>& picture_of, bool& changes) {
    std::vector<Sent> out;
    changes = false;
    for (const auto& m : moves) {
        const FilePlace* icon = nullptr;
        for (const auto& f : icons)
            if (f.name == m.name) {
                // When two icons carry the same label, the first one takes the move.
                icon = &f;
                break;
            }
        if (!icon) continue;
        const POINT to = picture_of(POINT{m.x, m.y});
        bool replaced = false;
        for (auto& o : out)
            if (o.icon == icon) {
                // A second move of the same icon overwrites its target, so each icon appears once
                // in the result.
                o.picture = to;
                replaced = true;
            }
        if (!replaced) out.push_back(Sent{icon, to});
        changes = changes || to.x != icon->picture.x || to.y != icon->picture.y;
    }
    return out;
}

// Matches by name, since a new reading may list the files in another order, and asks for the exact
// pixel. The break counts a sent icon once even if its name occurs twice.
std::int64_t icons_there(const std::vector<Sent>& sent, const std::vector<FilePlace>& after) {
    std::int64_t there = 0;
    for (const auto& s : sent)
        for (const auto& f : after)
            if (f.name == s.icon->name && f.picture.x == s.picture.x && f.picture.y == s.picture.y) {
                ++there;
                break;
            }
    return there;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Reading to the
// end of the stream also suits /proc, whose files report no size.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> command_line_of(std::uint32_t pid) {
    std::vector<std::string> argv;
    if (pid == 0) return argv;
    const std::string text = read_text("/proc/" + std::to_string(pid) + "/cmdline");
    std::size_t at = 0;
    // Each argument ends with a NUL: "nemo\0-n\0" gives "nemo" from 0, "-n" from 5, and stops at 8
    // without adding an empty last argument. Empty arguments in between are kept.
    while (at < text.size()) {
        const std::size_t end = text.find('\0', at);
        argv.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return argv;
}

bool process_lives(std::uint32_t pid) {
    // Signal 0 delivers nothing and only tests for the process. Pid 0 is ruled out first because
    // kill would take it as the caller's own process group.
    if (pid == 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    // A process that ended but whose parent has not reaped it is gone too.
    const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
    // The program's name stands in parentheses and may itself contain ")", so the last one is
    // searched; the state letter is two characters on, as in "12 (a) b) Z". If stat cannot be
    // read, the process counts as running.
    const std::size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero. The limit is checked only between tests, and a slow `done` can overrun it.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool run_and_wait(const std::vector<std::string>& argv) {
    auto args = argv_of(argv);
    gint status = 0;
    // Blocks until the command ends; the wait status then passes only for a normal exit with code
    // 0.
    const gboolean ok = g_spawn_sync(nullptr, args.data(), nullptr, QUIET, nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    return ok && g_spawn_check_wait_status(status, nullptr);
}

bool start_detached(const std::vector<std::string>& argv) {
    auto args = argv_of(argv);
    // True means the program was launched, not that it is ready, which is why start_manager goes
    // on to wait.
    return g_spawn_async(nullptr, args.data(), nullptr, QUIET, nullptr, nullptr, nullptr, nullptr) != FALSE;
}

}  // namespace win::on_linux::metadata_icons

namespace win::on_linux::metadata_icons {

bool quit_manager(std::uint32_t pid, const std::vector<std::string>& quit_command,
                  const std::function<bool()>& desktop_lives) {
    // nemo-desktop's `--quit` answers a failure even when the process ends: its end is what counts.
    (void)run_and_wait(quit_command);
    // The lambdas ask afresh on each round, about every 50 ms.
    return wait_until([&] { return pid ? !process_lives(pid) : !desktop_lives(); }, std::chrono::seconds(5));
}

namespace {
// Steady-clock milliseconds of the latest start, 0 before the first. Atomic, so it can be read
// while another thread is starting a manager.
std::atomic<std::int64_t> last_start_ms{0};

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool start_manager(const std::vector<std::string>& argv, const std::function<bool()>& desktop_lives) {
    // Noted before the launch, so that restarted_lately already answers true during the wait
    // below; a start that fails counts too.
    last_start_ms = now_ms();
    return start_detached(argv) && wait_until(desktop_lives, std::chrono::seconds(15));
}

bool restarted_lately() {
    // Read once, so both tests see the same start. The ten seconds run from the launch, not from
    // the window's appearance: a start at 5000 counts up to 14999.
    const std::int64_t last = last_start_ms;
    return last != 0 && now_ms() - last < 10000;
}

}  // namespace win::on_linux::metadata_icons
