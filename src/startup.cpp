#include "startup.h"

#include "control.h"

#include "bridge.h"
#include "files.h"
#include "platform/win/environment.h"
#ifndef _WIN32
#include "platform/win/sim/processes.h"
#endif
#include "windows/hotkeys.h"
#include "windows/setup.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

std::atomic<bool> COLOR_MATCH{true};

namespace {

// Decodes one scalar value at `pos`, replacing an invalid sequence by U+FFFD.
// An invalid sequence is its maximal valid prefix (a lead byte and the
// continuation bytes that still fit it), so an ASCII byte is never swallowed.
// Returns the number of bytes consumed.
std::size_t next_scalar(std::string_view s, std::size_t pos, char32_t& out) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(pos);
    if (c < 0x80) { out = c; return 1; }
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;   // range of the first continuation byte
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
    else if (c == 0xE0) { need = 2; lo = 0xA0; cp = c & 0x0F; }
    else if (c >= 0xE1 && c <= 0xEC) { need = 2; cp = c & 0x0F; }
    else if (c == 0xED) { need = 2; hi = 0x9F; cp = c & 0x0F; }
    else if (c >= 0xEE && c <= 0xEF) { need = 2; cp = c & 0x0F; }
    else if (c == 0xF0) { need = 3; lo = 0x90; cp = c & 0x07; }
    else if (c >= 0xF1 && c <= 0xF3) { need = 3; cp = c & 0x07; }
    else if (c == 0xF4) { need = 3; hi = 0x8F; cp = c & 0x07; }
    else { out = 0xFFFD; return 1; }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (pos + i >= s.size()) break;
        unsigned char d = b(pos + i);
        unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xBF;
        if (d < l || d > h) break;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (i <= need) { out = 0xFFFD; return i; }
    out = cp;
    return need + 1;
}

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
    std::string path = *appdata + "/fr.ostrel-qen.ombrelune/nusk-data.json";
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
        pos += next_scalar(text, pos, cp);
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

// The program's own windows are part of the Windows session: the shell's
// reports keep the simulated session's own-window registry in step, so the
// foreground application reads as this program while one of its windows has
// the focus. On Windows the layer sees the real windows themselves.
void track_own_window([[maybe_unused]] const std::string& label, [[maybe_unused]] shell::WindowEvent ev) {
#ifndef _WIN32
    switch (ev) {
        case shell::WindowEvent::Created: win::sim::register_own_window(label); break;
        case shell::WindowEvent::Focused: win::sim::own_window_focus(label, true); break;
        case shell::WindowEvent::Unfocused: win::sim::own_window_focus(label, false); break;
        case shell::WindowEvent::Destroyed: win::sim::unregister_own_window(label); break;
        default: break;
    }
#endif
}

std::string one_line(std::string s) {
    for (char& c : s) if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

int run(const RunOptions& options) {
    COLOR_MATCH.store(read_color_match());
    if (COLOR_MATCH.load()) ensure_srgb_color_profile();

    // The control channel of tests and demonstrations (off unless
    // OMBRELUNE_CONTROL is set) starts only once COLOR_MATCH is fixed.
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
    sh.set_window_event_handler([](shell::Shell& s, const std::string& label, shell::WindowEvent ev, bool& prevent) {
        track_own_window(label, ev);
        windows::on_window_close(s, label, ev, prevent);
    });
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
