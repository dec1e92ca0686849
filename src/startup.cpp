#include "startup.h"

#include "base/control_registry.h"
#include "base/utf8.h"
#include "bridge.h"
#include "control.h"
#include "deskicons/desktop_icons.h"
#include "files.h"
#include "instance.h"
#include "platform/shell/monitors_changed.h"
#include "platform/win/display.h"
#include "platform/win/dwm.h"
#include "platform/win/environment.h"
#include "platform/win/fs.h"
#include "platform/win/own_windows.h"
#include "platform/win/platform.h"
#include "runtime.h"
#include "store.h"
#include "windows/desktop.h"
#include "windows/hotkeys.h"
#include "windows/peek.h"
#include "windows/screens.h"
#include "windows/setup.h"
#include "windows/tray.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

namespace {

// An environment variable that is set and valid Unicode. It is read through
// the platform layer: on Windows the C runtime's copy of the environment is
// in the ANSI code page and misses what the process set itself since.
std::optional<std::string> unicode_env(const char* name) {
    auto v = win::environment_variable(name);
    if (!v || !v->valid) return std::nullopt;
    return std::move(v->text);
}

constexpr std::string_view COLOR_MATCH_KEY = "\"colorMatch\"";
constexpr std::size_t COLOR_MATCH_WINDOW = 20;   // scalar values from the key's opening quote

}  // namespace

bool read_color_match() {
    // The file under APPDATA when the variable is set; else the file the
    // store reads (its roaming folder falls back, on Linux, to
    // $XDG_CONFIG_HOME, then ~/.config). The folder is only named here:
    // nothing is created and no migration runs.
    std::optional<std::string> where;
    if (auto appdata = win::environment_variable("APPDATA")) {
        if (!appdata->valid) return true;
        where = win::fs::join(win::fs::join(appdata->text, commands::APP_IDENTIFIER), commands::DATA_FILE);
    } else {
        where = commands::data_file_path();
    }
    if (!where) return true;
    const std::string& path = *where;
    // Only a regular file is read: a pipe or device under that name would hold up the start.
    files::FileRead file = files::read_regular_file(path, std::nullopt);
    if (!file.ok) return true;
    std::string_view text = file.data;
    // The key is ASCII and a replaced sequence never swallows an ASCII byte, so
    // the first match in the bytes is the first match in the decoded text.
    std::size_t at = text.find(COLOR_MATCH_KEY);
    if (at == std::string_view::npos) return true;
    std::u32string window;
    for (std::size_t pos = at; pos < text.size() && window.size() < COLOR_MATCH_WINDOW;) {
        char32_t cp;
        const int n = utf8::decode(text, pos, cp);
        if (n < 0) cp = utf8::REPLACEMENT;
        pos += static_cast<std::size_t>(n < 0 ? -n : n);
        window.push_back(cp);
    }
    return window.find(U"false") == std::u32string::npos;
}

void ensure_srgb_color_profile() {
    std::string args = unicode_env("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS").value_or("");
    if (args.find("force-color-profile") != std::string::npos) return;
    args += " --force-color-profile=srgb";
    if (auto err = win::set_environment_variable("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", args))
        std::fprintf(stderr, "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS : %s\n", err->c_str());
}

namespace {

struct ContextJob {
    const std::function<shell::AppConfig()>* build = nullptr;
    std::optional<shell::AppConfig> config;
    std::string error;
};

void* context_thread(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    try {
        job->config = (*job->build)();
    } catch (const std::exception& e) {
        job->error = e.what();
    } catch (...) {
        job->error = "unknown error";
    }
    return nullptr;
}

std::string one_line(std::string s) {
    for (char& c : s) if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

namespace {

win::RECT to_rect(const std::optional<shell::Rect>& r) {
    if (!r) return {};
    return {r->x, r->y, r->x + r->width, r->y + r->height};
}

// The layer's record of a window as the shell shows it now.
win::OwnWindowState own_window_state(const shell::Shell& sh, const std::string& label) {
    const shell::WindowFlags flags = sh.window_flags(label);
    win::OwnWindowState st;
    st.visible = sh.is_visible(label);
    st.minimized = sh.is_minimized(label);
    st.maximized = sh.is_maximized(label);
    st.decorated = flags.decorated;
    st.taskbar = !flags.skip_taskbar;
    st.band = flags.always_on_bottom ? win::Band::Below : flags.always_on_top ? win::Band::Above : win::Band::Normal;
    st.outer = to_rect(sh.outer_rect(label));
    st.client = to_rect(sh.inner_rect(label));
    return st;
}

// The monitors as the shell sees them, for the layer's layout of the desktop.
void report_monitors(const shell::Shell& sh) {
    std::vector<win::DisplayMonitor> list;
    for (const auto& m : sh.monitors())
        list.push_back({win::RECT{m.rect.x, m.rect.y, m.rect.x + m.rect.width, m.rect.y + m.rect.height}, m.primary, m.name});
    win::report_display(list);
}

}  // namespace

shell::WindowEventHandler with_own_windows(shell::WindowEventHandler next) {
    return [next = std::move(next)](shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
        switch (ev) {
            case shell::WindowEvent::Created: win::register_own_window(label); break;
            case shell::WindowEvent::Destroyed: win::unregister_own_window(label); break;
            case shell::WindowEvent::Focused: win::own_window_focus(label, true); break;
            case shell::WindowEvent::Unfocused: win::own_window_focus(label, false); break;
            default: break;
        }
        // Every report but the last and the close question keeps the record in step.
        if (ev != shell::WindowEvent::Destroyed && ev != shell::WindowEvent::CloseRequested && sh.has_window(label))
            win::update_own_window(label, own_window_state(sh, label));
        next(sh, label, ev, prevent);
    };
}

void register_close_request(shell::Shell& sh) {
    control::register_handler("windows.close", [&sh](const json& args) -> json {
        if (!args.is_object() || !args.contains("label") || !args["label"].is_string())
            throw control::Error("missing text argument label");
        const std::string label = args["label"].get<std::string>();
        if (!win::own_window(label)) throw control::Error("no window of the program has label " + label);
        sh.run_on_main([&sh, label] { sh.close_window(label); });
        return nullptr;
    });
}

void hand_dark_titles_to(shell::Shell& sh) {
    win::set_dark_title_sink([&sh](const std::string& label, bool dark) { sh.set_theme_variant(label, dark); });
}

void hand_regions_to(shell::Shell& sh) {
    win::set_own_region_sink([&sh](const std::string& label,
                                   const std::optional<std::vector<win::ClientRegionPiece>>& pieces) {
        std::vector<shell::RegionRect> rects;
        if (pieces) {
            for (const auto& p : *pieces) rects.push_back({p.x, p.y, p.width, p.height, p.radius});
            // A region with nothing in it takes no input at all (an empty list would give it all).
            if (rects.empty()) rects.push_back({0, 0, 0, 0, 0});
        }
        sh.set_input_region(label, rects);
    });
}

shell::WindowEventHandler with_geometry_events(shell::WindowEventHandler next) {
    return [next = std::move(next)](shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
        if (ev == shell::WindowEvent::Moved || ev == shell::WindowEvent::Resized)
            sh.emit_to(label, "shell-window-geometry", nullptr);
        next(sh, label, ev, prevent);
    };
}

namespace {

// How long a later copy waits for the running one to answer: a copy that is
// itself still starting answers once its board exists.
constexpr auto RUNNING_COPY_PATIENCE = std::chrono::seconds(30);

// The single-instance guard of the data folder. True when this process is to
// run; false when a running copy was asked to show its board (or could not
// be reached) and this one ends with `code`.
bool claim_data_folder(const RunOptions& options, int& code) {
    const auto file = commands::data_file_path();
    if (!file) return true;   // no data folder: the store will say so
    const std::string folder = win::fs::parent_path(*file);
    // A folder that others could have prepared holds no guard either: the
    // store refuses it too, and the board says what to fix.
    if (auto refusal = commands::data_folder_refusal()) {
        std::fprintf(stderr, "%s\n", one_line(*refusal).c_str());
        return true;
    }
    const bool hidden = std::find(options.args.begin(), options.args.end(), "--hidden") != options.args.end();
    // A log-on start while the program runs only says it came.
    const auto claim = instance::claim(folder, hidden ? instance::HELLO : instance::SHOW, RUNNING_COPY_PATIENCE);
    switch (claim.kind) {
        case instance::Claim::Kind::First:
            if (!claim.error.empty())
                std::fprintf(stderr, "les copies suivantes ne pourront pas joindre celle-ci : %s\n", one_line(claim.error).c_str());
            return true;
        case instance::Claim::Kind::Running:
            if (claim.error.empty()) {
                code = 0;
            } else {
                std::fprintf(stderr, "Ombrelune tourne déjà, mais ne répond pas : %s\n", one_line(claim.error).c_str());
                code = EXIT_START_FAILURE;
            }
            return false;
        case instance::Claim::Kind::Unguarded:
            std::fprintf(stderr, "dossier de données sans verrou (une deuxième copie ne serait pas arrêtée) : %s\n",
                         one_line(claim.error).c_str());
            return true;
    }
    return true;
}

}  // namespace

int run(const RunOptions& options) {
    // The Windows layer's test fixture (none on a plain run) before anything
    // reads the layer: the data folder is one of its known folders.
    win::seed_test_fixture();
    // Before anything else: a later copy changes nothing, not even the environment.
    if (int code = 0; options.single_instance && !claim_data_folder(options, code)) return code;

    COLOR_MATCH.store(read_color_match());
    if (COLOR_MATCH.load()) ensure_srgb_color_profile();

    // The control channel of tests and demonstrations (off unless
    // OMBRELUNE_CONTROL is set) starts only once COLOR_MATCH is fixed, with
    // the Windows layer's handlers.
    win::register_control_handlers();
    if (auto err = control::start_if_requested())
        std::fprintf(stderr, "canal de contrôle indisponible : %s\n", one_line(*err).c_str());

    shell::Shell& sh = options.make_shell();
    shell::set_app_shell(&sh);
    sh.register_service(shell::Service::Opener);
    sh.register_service(shell::Service::Dialogs);
    sh.register_service(shell::Service::Notifications);
    sh.register_service(shell::Service::Updater);
    sh.register_service(shell::Service::Process);
    sh.register_service(shell::Service::Autostart);
    sh.set_hotkey_handler(windows::on_hotkey);   // the shortcut service reports every press here
    sh.register_service(shell::Service::GlobalShortcuts);

    std::string hotkey = SHOW_HIDE_HOTKEY;
    sh.set_setup_hook([hotkey, args = options.args, single = options.single_instance](shell::Shell& s) {
        report_monitors(s);
        // Other programs' windows and the foreground, where the layer stands in for the system.
        win::follow_desktop_session();
        // Icons an interrupted wallpaper capture left hidden are shown again,
        // on a thread of their own that nobody waits for.
        std::thread(deskicons::restore_icons_at_start).detach();
        auto err = windows::setup_app(s, hotkey, args);
        // Brings the boards forward while the desktop itself is in front.
        if (!err) windows::start_desktop_peek_watcher(s);
        // Later copies are answered once the board exists: each brings it forward.
        if (!err && single)
            instance::serve([&s] { s.run_on_main([&s] { windows::show_main_window(s); }); });
        return err;
    });
    sh.set_window_event_handler(
        with_own_windows(with_geometry_events(windows::with_way_back_notice(windows::on_window_close))));
    shell::set_monitors_handler([](shell::Shell& s) {
        report_monitors(s);
        windows::on_monitors_changed(s);
    });
    hand_regions_to(sh);
    hand_dark_titles_to(sh);
    register_close_request(sh);
    sh.set_command_handler(dispatch_command);
    // However the program ends, the newest document the page handed over is written first.
    sh.set_ending_hook([] {
        if (!commands::write_held_document())
            std::fputs("le dernier état du tableau n'a pas pu être enregistré\n", stderr);
    });

    // The configuration is built on a thread with an 8 MiB stack, not on the main stack.
    ContextJob job;
    job.build = &options.build_context;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_t thread;
    int rc = pthread_attr_setstacksize(&attr, CONTEXT_STACK_BYTES);
    if (rc == 0) rc = options.create_thread(&thread, &attr, context_thread, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        return EXIT_START_FAILURE;
    }
    pthread_join(thread, nullptr);
    if (!job.config) {
        std::fprintf(stderr, "the generated configuration failed while being created: %s\n",
                     one_line(job.error).c_str());
        return EXIT_CONTEXT_FAILURE;
    }

    if (options.make_updater) sh.set_updater(options.make_updater(*job.config), runtime::post_blocking);

    if (auto err = sh.build(*job.config)) {
        std::fprintf(stderr, "%s\n", one_line(*err).c_str());
        return EXIT_START_FAILURE;
    }
    return sh.run();
}
