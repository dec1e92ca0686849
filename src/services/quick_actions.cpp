/*
 * Turns an action id into the start of a fixed program. quick_action has quick_action_launch find
 * the id in action_table, then hands the resulting launch to win::start_program; finding and
 * starting are separate, so a launch can be obtained without running anything. The caller's text
 * is only compared with the ids: program and arguments come from the table alone.
 */
#include "quick_actions.h"

#include <utility>
#include <vector>

namespace commands {

namespace {

struct ActionLine {
    const char* id;
    const char* program;
    std::vector<std::string> args;
};

// Each PowerShell script is one argument (quoted on the command line).
std::vector<std::string> powershell_command(const char* script) {
    return {"-NoProfile", "-NonInteractive", "-Command", script};
}

// "start" takes a window title (the empty argument) before its target.
std::vector<std::string> cmd_start(const char* address) { return {"/C", "start", "", address}; }

const std::vector<ActionLine>& action_table() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid and concurrent first calls build it once.
    static const std::vector<ActionLine> table = {
        {"lock", "rundll32.exe", {"user32.dll,LockWorkStation"}},
        {"sleep", "rundll32.exe", {"powrprof.dll,SetSuspendState", "0,1,0"}},
        {"snip", "cmd.exe", cmd_start("ms-screenclip:")},
        {"mute", "powershell.exe", powershell_command("(New-Object -ComObject WScript.Shell).SendKeys([char]173)")},
        {"recycle", "powershell.exe", powershell_command("Clear-RecycleBin -Force -ErrorAction SilentlyContinue")},
        {"desktop", "powershell.exe", powershell_command("(New-Object -ComObject Shell.Application).ToggleDesktop()")},
        {"taskmgr", "taskmgr.exe", {}},
        {"settings", "cmd.exe", cmd_start("ms-settings:")},
    };
    return table;
}

}  // namespace

std::optional<win::ProgramLaunch> quick_action_launch(const std::string& action) {
    for (const auto& line : action_table())
        if (action == line.id) return win::program_launch(line.program, line.args);
    return std::nullopt;
}

CommandResult quick_action(const std::string& action) {
    const auto launch = quick_action_launch(action);
    if (!launch) return CommandResult::failure("action inconnue");
    if (auto err = win::start_program(*launch)) return CommandResult::failure(*err);
    return CommandResult::success();
}

}  // namespace commands
