#include "programs.h"

#include "../../../base/os_error.h"
#include "child_process.h"
#include "model/cmd_model.h"
#include "curl.h"
#include "desktop_actions.h"
#include "model/oem_code_page.h"
#include "powershell.h"
#include "model/registry.h"
#include "x11_session.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace win {

namespace {

constexpr std::size_t RECORD_LIMIT = 200;

std::mutex PROGRAMS_MUTEX;
std::map<std::string, on_linux::ProgramModel> MODEL_OVERRIDES;   // an empty model: the program is missing
on_linux::EffectSink EFFECT_SINK;           // empty = the default
std::deque<ProgramLaunch> STARTED;
std::deque<on_linux::Effect> EFFECTS;

std::string program_key(std::string name) {
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
    return name;
}

// Spawns the argument vector without a shell, stdin from /dev/null, the child
// reaped by GLib (no zombie, never waited for). Answers false when it cannot run.
bool spawn_detached(const std::vector<std::string>& argv) {
    std::vector<char*> av;
    for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    GError* err = nullptr;
    const gboolean ok = g_spawn_async(nullptr, av.data(), nullptr,
                                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                                      nullptr, nullptr, nullptr, &err);
    if (!ok) {
        std::fprintf(stderr, "ombrelune: %s\n", err ? err->message : "spawn failed");
        if (err) g_error_free(err);
    }
    return ok;
}

// Spawns the argument vector as spawn_detached does and waits for it, at most
// `limit`: true when it ended with status 0 or still runs at the limit (a
// thread then reaps it), false when it could not run or ended in failure.
bool spawn_and_wait(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    std::vector<char*> av;
    for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    GError* err = nullptr;
    GPid pid = 0;
    const gboolean ok = g_spawn_async(
        nullptr, av.data(), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
        nullptr, &pid, &err);
    if (!ok) {
        std::fprintf(stderr, "ombrelune: %s\n", err ? err->message : "spawn failed");
        if (err) g_error_free(err);
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return true;   // reaped elsewhere: nothing says it failed
        if (std::chrono::steady_clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void real_effect(const on_linux::Effect& e) {
    if (e.kind == "show-desktop") {
        on_linux::toggle_showing_desktop();
        return;
    }
    if (spawn_detached(e.argv) || e.kind != "exec") return;
    // The executable would not run (not a program after all): open it instead.
    spawn_detached({"gio", "open", e.argv[0]});
}

// Records an effect; answers the sink it goes to instead of this machine
// (empty: none).
on_linux::EffectSink record_effect(const on_linux::Effect& e) {
    std::lock_guard lock(PROGRAMS_MUTEX);
    EFFECTS.push_back(e);
    if (EFFECTS.size() > RECORD_LIMIT) EFFECTS.pop_front();
    return EFFECT_SINK;
}

}  // namespace

void on_linux::carry_out(const on_linux::Effect& e) {
    const on_linux::EffectSink sink = record_effect(e);
    if (sink) sink(e);
    else real_effect(e);
}

bool on_linux::carry_out_waited(const on_linux::Effect& e, std::chrono::milliseconds limit) {
    const on_linux::EffectSink sink = record_effect(e);
    if (sink) {
        sink(e);
        return true;
    }
    return spawn_and_wait(e.argv, limit);
}

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> on_linux::find_executable(const std::string& target) {
    if (target.empty()) return std::nullopt;
    if (target.find('/') != std::string::npos) {
        if (is_executable_file(target)) return target;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
        auto end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + target;
            if (is_executable_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

// The desktop's own equivalent of a Windows address that opens a part of the system.
std::optional<std::string> system_address_action(const std::string& target) {
    auto starts = [&](const char* scheme) { return target.rfind(scheme, 0) == 0; };
    if (starts("ms-settings:")) return std::string("settings");
    if (starts("ms-screenclip:")) return std::string("snip");
    return std::nullopt;
}

on_linux::ProgramResult cmd_model(const ProgramLaunch& l) {
    const auto reading = on_linux::cmd::read_cmd_line(l.command_line, on_linux::cmd::process_env());
    on_linux::ProgramResult r;
    if (!reading.has_c_switch) return r;   // an interactive interpreter with no window: nothing
    if (!reading.start) {
        // Only plain start commands are modelled; nothing else is ever run.
        r.exit_code = 1;
        r.err = "The Linux backend's cmd runs only a plain start command.\r\n";
        return r;
    }
    const auto& s = *reading.start;
    if (s.program.empty()) return r;
    if (auto action = system_address_action(s.program)) {
        r.not_started = on_linux::start_desktop_action(*action);
        return r;
    }
    on_linux::Effect e;
    if (auto exe = on_linux::find_executable(s.program)) {
        e.kind = "exec";
        e.argv.push_back(*exe);
        for (const auto& a : reading.program_args) e.argv.push_back(a);
    } else {
        e.kind = "open";
        e.argv = {"gio", "open", s.program};
    }
    on_linux::carry_out(e);
    return r;
}

on_linux::ProgramResult reg_model(const ProgramLaunch& l) {
    auto argv = on_linux::cmd::crt_split_command_line(l.command_line);
    argv.erase(argv.begin());
    const auto a = on_linux::reg_tool(argv);
    // The tool writes to its pipes in the console's code page.
    return {a.exit_code, on_linux::utf8_to_oem(a.out), on_linux::utf8_to_oem(a.err)};
}

// rundll32 runs a library's entry point: the session knows the two the host
// uses, and the desktop's own programs lock the session or suspend the machine.
on_linux::ProgramResult rundll32_model(const ProgramLaunch& l) {
    auto argv = on_linux::cmd::crt_split_command_line(l.command_line);
    on_linux::ProgramResult r;
    if (argv.size() == 2 && argv[1] == "user32.dll,LockWorkStation") r.not_started = on_linux::start_desktop_action("lock");
    else if (argv.size() == 3 && argv[1] == "powrprof.dll,SetSuspendState") r.not_started = on_linux::start_desktop_action("sleep");
    else r = {1, "", "The Linux backend's rundll32 runs only LockWorkStation and SetSuspendState.\r\n"};
    return r;
}

// The Task Manager: the desktop's own system monitor.
on_linux::ProgramResult taskmgr_model(const ProgramLaunch&) {
    on_linux::ProgramResult r;
    r.not_started = on_linux::start_desktop_action("taskmgr");
    return r;
}

std::optional<on_linux::ProgramModel> find_model(const std::string& program) {
    const std::string key = program_key(program);
    {
        std::lock_guard lock(PROGRAMS_MUTEX);
        if (auto it = MODEL_OVERRIDES.find(key); it != MODEL_OVERRIDES.end()) {
            if (!it->second) return std::nullopt;
            return it->second;
        }
    }
    if (key == "cmd") return on_linux::ProgramModel(cmd_model);
    if (key == "reg") return on_linux::ProgramModel(reg_model);
    if (key == "rundll32") return on_linux::ProgramModel(rundll32_model);
    if (key == "taskmgr") return on_linux::ProgramModel(taskmgr_model);
    // powershell runs the program's icon script (powershell.h); the fixture
    // can take it away.
    if (key == "powershell" && on_linux::powershell_installed()) return on_linux::ProgramModel(on_linux::powershell_model);
    // curl.exe is this machine's curl; without one it is missing.
    if (key == "curl" && on_linux::find_executable(on_linux::curl_program())) return on_linux::ProgramModel(on_linux::curl_model);
    return std::nullopt;
}

// What the system refuses to start: a command line holding a NUL (the
// process would receive the line cut there, not the line composed), or a
// variable an environment block cannot hold.
bool cannot_be_carried(const ProgramLaunch& l) {
    if (l.command_line.find('\0') != std::string::npos) return true;
    for (const auto& [name, value] : l.env)
        if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            return true;
    return false;
}

void record_start(const ProgramLaunch& l) {
    std::lock_guard lock(PROGRAMS_MUTEX);
    STARTED.push_back(l);
    if (STARTED.size() > RECORD_LIMIT) STARTED.pop_front();
}

}  // namespace

std::optional<std::string> start_program(const ProgramLaunch& launch) {
    if (cannot_be_carried(launch)) return os::error_text(EINVAL);
    const auto model = find_model(launch.program);
    if (!model) return os::error_text(ENOENT);
    record_start(launch);
    // The models are quick (a reading of the line and at most one spawn), so the
    // program's start is carried out before the call returns; what it then does
    // on the Linux side (the spawned process) is never waited for.
    return (*model)(launch).not_started;
}

ProgramOutput run_program(const ProgramLaunch& launch, std::chrono::milliseconds limit, const RunOptions& options) {
    ProgramOutput out;
    if (cannot_be_carried(launch)) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = os::error_text(EINVAL);
        return out;
    }
    const auto model = find_model(launch.program);
    if (!model) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = os::error_text(ENOENT);
        return out;
    }
    record_start(launch);
    auto task = std::make_shared<std::packaged_task<on_linux::ProgramResult()>>([m = *model, launch] { return m(launch); });
    auto done = task->get_future();
    // The model runs as the child process; past the limit it is ended, which
    // releases a model that waits (child_process.h).
    auto child = std::make_shared<on_linux::ChildProcess>(options);
    std::thread([task, child] {
        on_linux::ChildScope scope(child);
        (*task)();
    }).detach();
    if (done.wait_for(limit) != std::future_status::ready) {
        child->end();
        out.status = ProgramOutput::Status::TimedOut;
        return out;
    }
    const auto r = done.get();
    if (r.not_started) {
        out.status = ProgramOutput::Status::NotStarted;
        out.error = *r.not_started;
        return out;
    }
    if (options.output_cap && r.out.size() > options.output_cap) {
        out.status = ProgramOutput::Status::TooLarge;
        return out;
    }
    out.status = ProgramOutput::Status::Finished;
    out.output = r.out;
    if (options.capture_error) out.error_output = r.err;
    out.exit_code = r.exit_code;
    return out;
}

std::string console_output_text(std::string_view bytes) { return on_linux::oem_to_utf8(bytes); }

namespace on_linux {

void set_program_model(const std::string& name, ProgramModel model) {
    std::lock_guard lock(PROGRAMS_MUTEX);
    if (model) MODEL_OVERRIDES[program_key(name)] = std::move(model);
    else MODEL_OVERRIDES.erase(program_key(name));
}

void remove_program(const std::string& name) {
    std::lock_guard lock(PROGRAMS_MUTEX);
    MODEL_OVERRIDES[program_key(name)] = ProgramModel();
}

void reset_program_models() {
    std::lock_guard lock(PROGRAMS_MUTEX);
    MODEL_OVERRIDES.clear();
}

void set_effect_sink(EffectSink sink) {
    std::lock_guard lock(PROGRAMS_MUTEX);
    EFFECT_SINK = std::move(sink);
}

std::vector<Effect> effects() {
    std::lock_guard lock(PROGRAMS_MUTEX);
    return {EFFECTS.begin(), EFFECTS.end()};
}

std::vector<ProgramLaunch> started_programs() {
    std::lock_guard lock(PROGRAMS_MUTEX);
    return {STARTED.begin(), STARTED.end()};
}

void clear_program_records() {
    std::lock_guard lock(PROGRAMS_MUTEX);
    STARTED.clear();
    EFFECTS.clear();
}

json to_json(const ProgramLaunch& l) {
    json j{{"program", l.program}, {"args", l.args}, {"command_line", l.command_line},
           {"creation_flags", l.creation_flags}};
    // The variables the child gets on top of the inherited ones, when any.
    if (!l.env.empty()) {
        json env = json::object();
        for (const auto& [name, value] : l.env) env[name] = value;
        j["env"] = std::move(env);
    }
    return j;
}

}  // namespace on_linux

}  // namespace win
