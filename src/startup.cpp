#include "startup.h"

#include "base/utf8.h"
#include "bridge.h"
#include "control.h"
#include "files.h"
#include "platform/win/environment.h"
#include "platform/win/own_windows.h"
#include "platform/win/platform.h"
#include "store.h"
#include "windows/hotkeys.h"
#include "windows/setup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

std::atomic<bool> COLOR_MATCH{true};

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
    auto appdata = unicode_env("APPDATA");
    if (!appdata) return true;
    const std::string path = *appdata + "/" + commands::APP_IDENTIFIER + "/" + commands::DATA_FILE;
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

shell::WindowEventHandler with_own_windows(shell::WindowEventHandler next) {
    return [next = std::move(next)](shell::Shell& sh, const std::string& label, shell::WindowEvent ev, bool& prevent) {
        switch (ev) {
            case shell::WindowEvent::Created: win::register_own_window(label); break;
            case shell::WindowEvent::Destroyed: win::unregister_own_window(label); break;
            case shell::WindowEvent::Focused: win::own_window_focus(label, true); break;
            case shell::WindowEvent::Unfocused: win::own_window_focus(label, false); break;
            default: break;
        }
        next(sh, label, ev, prevent);
    };
}

int run(const RunOptions& options) {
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
    sh.set_setup_hook([hotkey](shell::Shell& s) { return windows::setup_app(s, hotkey); });
    sh.set_window_event_handler(with_own_windows(windows::on_window_close));
    sh.set_command_handler(dispatch_command);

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

    if (auto err = sh.build(*job.config)) {
        std::fprintf(stderr, "%s\n", one_line(*err).c_str());
        return EXIT_START_FAILURE;
    }
    return sh.run();
}
