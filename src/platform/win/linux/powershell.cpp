/*
 * Answers a powershell launch inside this process: it parses the command line, picks a quick
 * action or the icon script, and builds the exit code and output texts itself. powershell_model is
 * the entry. A -Command text goes through quick_action_of to the desktop actions; an
 * -EncodedCommand text is decoded, compared with the known script and answered through
 * icon_script_output, which goes from GIO icon to theme pixbuf to square PNG to Base64. The mode
 * stored by powershell_load is shared between threads behind MODE_MUTEX, and theme lookups take
 * turns on THEME_MUTEX.
 */
#include "powershell.h"

#include "../../../base/base64.h"
#include "../icon_script.h"
#include "../text.h"
#include "child_process.h"
#include "model/cmd_model.h"
#include "desktop_actions.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace win::on_linux {

namespace {

// Absent acts before a launch, through powershell_installed; the other modes matter only once
// powershell_model has recognised the icon script.
enum class Mode { Icon, Padded, Empty, Fail, Hang, Absent };

// Guards MODE, which powershell_load may write while a model reads it on the detached thread
// run_program gives it.
std::mutex MODE_MUTEX;
Mode MODE = Mode::Icon;

Mode current_mode() {
    std::lock_guard lock(MODE_MUTEX);
    return MODE;
}

constexpr int ICON_SIZE = 128;

// The size test comes first so that std::equal cannot read past the end of b. The casts matter
// because std::tolower is undefined for negative char values, which UTF-8 bytes can be.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Without the size test the subtraction would wrap for a short s and substr would throw.
bool ends_with_nocase(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && iequals(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

// The three -Command scripts of the quick actions, exactly as the host gives
// them, and the desktop action each stands for (desktop_actions.h).
std::optional<std::string> quick_action_of(const std::string& script) {
    static const std::pair<const char*, const char*> scripts[] = {
        {"(New-Object -ComObject WScript.Shell).SendKeys([char]173)", "mute"},
        {"Clear-RecycleBin -Force -ErrorAction SilentlyContinue", "recycle"},
        {"(New-Object -ComObject Shell.Application).ToggleDesktop()", "desktop"},
    };
    // The whole text must match, case included: one extra blank gives nullopt, which
    // powershell_model turns into exit code 1.
    for (const auto& [text, action] : scripts)
        if (script == text) return std::string(action);
    return std::nullopt;
}

ProgramResult failure(std::string message) { return ProgramResult{1, "", std::move(message) + "\r\n"}; }

// -EncodedCommand's text: little-endian UTF-16 code units, an even count.
std::optional<std::string> utf16le_text(const std::string& bytes) {
    if (bytes.size() % 2) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    // The low byte comes first: bytes AC 20 give 0xAC | 0x2000 = 0x20AC. The unsigned casts keep a
    // byte of 0x80 or more from being sign-extended over the other half.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return utf16_to_utf8(units);
}

// The child's variable: the launch's own additions first (the last one
// given), else the inherited environment; Windows compares names without case.
std::optional<std::string> child_variable(const ProgramLaunch& launch, const std::string& name) {
    // A match with an empty value is still returned, so it hides an inherited variable;
    // icon_script_output then sees no path.
    for (auto it = launch.env.rbegin(); it != launch.env.rend(); ++it)
        if (iequals(it->first, name)) return it->second;
    return cmd::process_env()(name);
}

// The icon GIO gives the file; for a launcher, the launcher's own icon.
GIcon* file_icon(const std::string& path) {
    // The caller owns the returned reference. A launcher that cannot be loaded or names no icon
    // falls through to the lookup for ordinary files.
    if (ends_with_nocase(path, ".desktop")) {
        if (GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path.c_str())) {
            GIcon* icon = g_app_info_get_icon(G_APP_INFO(app));
            // The app info only lends its icon, so the reference must be taken before the app is
            // released.
            if (icon) g_object_ref(icon);
            g_object_unref(app);
            if (icon) return icon;
        }
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    g_object_unref(file);
    GIcon* icon = nullptr;
    if (info) {
        if (GIcon* i = g_file_info_get_icon(info)) icon = G_ICON(g_object_ref(i));
        g_object_unref(info);
    }
    if (icon) return icon;
    // The file cannot be read: the icon of the type its name suggests.
    gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    icon = g_content_type_get_icon(type);
    g_free(type);
    return icon;
}

// Held while the shared theme is searched and the picture loaded, since GTK objects are not
// thread-safe and launches may overlap on their own threads.
std::mutex THEME_MUTEX;

// One icon theme of our own for the lookups, never freed: the shell's default
// theme belongs to the main thread, and a theme works without a display.
GtkIconTheme* icon_theme() {
    static GtkIconTheme* THEME = gtk_icon_theme_new();
    return THEME;
}

// The pixbuf drawn centred on a transparent square of ICON_SIZE pixels, scaled
// down first when larger.
GdkPixbuf* square_icon(GdkPixbuf* src) {
    int w = gdk_pixbuf_get_width(src), h = gdk_pixbuf_get_height(src);
    GdkPixbuf* scaled = nullptr;
    // The longer side always ends at ICON_SIZE, so small pictures are enlarged too: 256 x 64
    // becomes 128 x 32, and 48 x 24 becomes 128 x 64. Scaling is skipped when the longer side is
    // already 128.
    if (w > ICON_SIZE || h > ICON_SIZE || (w < ICON_SIZE && h < ICON_SIZE)) {
        const double k = static_cast<double>(ICON_SIZE) / std::max(w, h);
        w = std::max(1, static_cast<int>(w * k + 0.5));
        // Rounds to nearest but never to zero: 1000 x 1 gives 0.128, which rounds to 0 and is
        // raised to 1.
        h = std::max(1, static_cast<int>(h * k + 0.5));
        scaled = gdk_pixbuf_scale_simple(src, w, h, GDK_INTERP_HYPER);
        if (!scaled) return nullptr;
        src = scaled;
    }
    GdkPixbuf* out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, ICON_SIZE, ICON_SIZE);
    if (out) {
        // A new pixbuf's memory is not cleared, so the margins need this fill to be transparent.
        gdk_pixbuf_fill(out, 0);
        // A 128 x 32 picture lands at x = 0, y = 48. The same offsets serve as target corner and
        // translation, so its first pixel falls exactly on that corner.
        const int x = (ICON_SIZE - w) / 2, y = (ICON_SIZE - h) / 2;
        gdk_pixbuf_composite(src, out, x, y, w, h, x, y, 1.0, 1.0, GDK_INTERP_NEAREST, 255);
    }
    if (scaled) g_object_unref(scaled);
    return out;
}

std::optional<std::string> png_base64(GdkPixbuf* pixbuf) {
    gchar* buf = nullptr;
    gsize size = 0;
    if (!gdk_pixbuf_save_to_buffer(pixbuf, &buf, &size, "png", nullptr, nullptr)) return std::nullopt;
    std::string out = base64::encode(std::string_view(reinterpret_cast<const char*>(buf), size));
    g_free(buf);
    return out;
}

// A missing variable, an empty one and a file without an icon all give nullopt, so callers cannot
// tell them apart.
std::optional<std::string> icon_script_output(const ProgramLaunch& launch) {
    const auto path = child_variable(launch, "NUSK_PATH");
    if (!path || path->empty()) return std::nullopt;
    return desktop_icon_base64(*path);
}

}  // namespace

std::optional<std::string> desktop_icon_base64(const std::string& path) {
    // The C calls below would stop at a NUL and look up a different, shorter path.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    GIcon* icon = file_icon(path);
    if (!icon) return std::nullopt;
    GdkPixbuf* pixbuf = nullptr;
    {
        std::lock_guard lock(THEME_MUTEX);
        GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(icon_theme(), icon, ICON_SIZE, GTK_ICON_LOOKUP_FORCE_SIZE);
        if (!info) {
            // A type the theme has no picture for: the theme's plain file.
            GIcon* generic = g_themed_icon_new_with_default_fallbacks("application-x-generic");
            info = gtk_icon_theme_lookup_by_gicon(icon_theme(), generic, ICON_SIZE, GTK_ICON_LOOKUP_FORCE_SIZE);
            g_object_unref(generic);
        }
        if (info) {
            pixbuf = gtk_icon_info_load_icon(info, nullptr);
            g_object_unref(info);
        }
    }
    g_object_unref(icon);
    if (!pixbuf) return std::nullopt;
    GdkPixbuf* square = square_icon(pixbuf);
    g_object_unref(pixbuf);
    if (!square) return std::nullopt;
    auto out = png_base64(square);
    g_object_unref(square);
    return out;
}

ProgramResult powershell_model(const ProgramLaunch& launch) {
    auto argv = cmd::crt_split_command_line(launch.command_line);
    if (!argv.empty()) argv.erase(argv.begin());
    std::optional<std::string> encoded;
    std::optional<std::string> command;
    // Switches may stand in any order, but only one script is accepted: a second -Command or
    // -EncodedCommand, or one without a value, reaches the failure below.
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (iequals(a, "-NoProfile") || iequals(a, "-NonInteractive")) continue;
        if (iequals(a, "-EncodedCommand") && i + 1 < argv.size() && !encoded && !command) {
            encoded = argv[++i];
            continue;
        }
        if (iequals(a, "-Command") && i + 1 < argv.size() && !encoded && !command) {
            command = argv[++i];
            continue;
        }
        return failure("The Linux backend's powershell does not take the argument '" + a + "'.");
    }
    if (command) {
        // The quick actions' scripts: the desktop's own programs do what they ask.
        if (auto action = quick_action_of(*command)) {
            ProgramResult r;
            // When this holds a reason, run_program reports NotStarted and ignores the exit code
            // and texts.
            r.not_started = start_desktop_action(*action);
            return r;
        }
        return failure("The Linux backend's powershell does not run the script '" + *command + "'.");
    }
    if (!encoded) return failure("The Linux backend's powershell runs only an -EncodedCommand.");
    const auto bytes = base64::decode(*encoded);
    // Bad Base64 and an odd byte count both leave script empty and share one message.
    const auto script = bytes ? utf16le_text(*bytes) : std::nullopt;
    if (!script)
        return failure("Cannot process the command because the value specified with -EncodedCommand is not "
                       "properly encoded. The value must be Base64 encoded.");
    if (*script != win::ICON_SCRIPT) return failure("The Linux backend's powershell runs only the program's icon script.");

    // Read only now, so quick actions and refused command lines answer alike whatever the mode.
    switch (current_mode()) {
        case Mode::Empty:
            return ProgramResult{0, "", ""};
        case Mode::Hang:
            // Nobody waits for a program started on its own: it has nothing to do.
            if (auto child = current_child()) {
                // The hour is just the length of one wait; the loop goes on until the child is
                // ended, as run_program does at its limit.
                while (!child->wait_until_ended(std::chrono::hours(1))) {
                }
            }
            return ProgramResult{1, "", ""};
        case Mode::Fail: {
            const auto icon = icon_script_output(launch);
            // The fallback text keeps standard output filled even without an icon, so a caller
            // must go by the exit code.
            return ProgramResult{1, icon.value_or("iVBORw0KGgo=") + "\r\n",
                                 "Exception calling \"FromHandle\": the icon could not be read.\r\n"};
        }
        case Mode::Padded: {
            const auto icon = icon_script_output(launch);
            // Blanks alone stand for no icon here, so a caller has to trim before testing for
            // emptiness.
            if (!icon) return ProgramResult{0, " \r\n", ""};
            return ProgramResult{0, " \t\r\n  " + *icon + " \t\r\n\r\n", ""};
        }
        case Mode::Icon:
        // Reached when the mode changes after find_model has checked powershell_installed; that
        // launch still gets the normal answer.
        case Mode::Absent:
            break;
    }
    const auto icon = icon_script_output(launch);
    if (!icon) return ProgramResult{0, "", ""};
    return ProgramResult{0, *icon + "\r\n", ""};
}

bool powershell_installed() { return current_mode() != Mode::Absent; }

void powershell_load(const json& section) {
    // Parsed into a local first, so a throw leaves the previous mode in force. A null section puts
    // back Icon rather than keeping the old mode.
    Mode mode = Mode::Icon;
    if (!section.is_null()) {
        if (!section.is_object()) throw std::runtime_error("programs: powershell must be an object");
        const json m = section.value("mode", json("icon"));
        if (!m.is_string()) throw std::runtime_error("programs: powershell mode must be a text");
        const std::string s = m.get<std::string>();
        if (s == "icon") mode = Mode::Icon;
        else if (s == "padded") mode = Mode::Padded;
        else if (s == "empty") mode = Mode::Empty;
        else if (s == "fail") mode = Mode::Fail;
        else if (s == "hang") mode = Mode::Hang;
        else if (s == "absent") mode = Mode::Absent;
        else
            throw std::runtime_error(
                "programs: powershell mode must be \"icon\", \"padded\", \"empty\", \"fail\", \"hang\" or \"absent\"");
    }
    std::lock_guard lock(MODE_MUTEX);
    MODE = mode;
}

}  // namespace win::on_linux
