// The Windows programs of the Linux backend, and what the tests and the
// control channel can see of them.
//
// Each program is a model: "cmd" reads its line through the cmd model and
// carries out a plain start command; "reg" answers queries from the
// registry in the tool's own output layout, written in the console's code
// page (oem_code_page.h) as the real tool writes to a pipe; "powershell" runs
// the program's icon script and the quick actions' scripts (powershell.h);
// "curl" is this machine's curl (curl.h); "rundll32" (LockWorkStation,
// SetSuspendState) and "taskmgr" start the desktop's own equivalents
// (desktop_actions.h), as do cmd's start of ms-settings: and ms-screenclip:
// and powershell's quick-action scripts. Any other program does not exist (it
// cannot be started, as a missing executable). As on Windows, a launch whose command
// line holds a NUL, or whose variables an environment block cannot hold, is
// not started.
//
// Where Linux has the real equivalent, start does the real thing (an effect):
// - the target is an executable (a path to an executable file, or a bare name
//   found in PATH): it is run with the arguments start passes on, split by the
//   C runtime's rules as the Windows program would split them;
// - anything else (a document, a folder, an address): `gio open target`, the
//   desktop's opener; start's arguments have no meaning for it and are dropped.
// An executable that fails to run is opened with gio instead.
#pragma once

#include "../programs.h"
#include "../../../base/json.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux {

struct ProgramResult {
    int exit_code = 0;
    std::string out;
    std::string err;
    // The program could not be started after all, for this reason (a program
    // whose stand-in on this desktop is missing).
    std::optional<std::string> not_started = std::nullopt;
};
using ProgramModel = std::function<ProgramResult(const ProgramLaunch&)>;

// Replaces the model of one program (lower-case name without ".exe"); an empty
// function restores the built-in model or removes an added one.
void set_program_model(const std::string& name, ProgramModel model);

// What a start did on the Linux side.
struct Effect {
    // "open" (gio open), "exec", "action" (a desktop's program standing for a
    // Windows one: nothing else is tried when it fails) or "show-desktop"
    // (the window manager's show-desktop toggled; no argument vector)
    std::string kind;
    std::vector<std::string> argv;    // the argument vector, program first
};
using EffectSink = std::function<void(const Effect&)>;

// Makes a program missing (it cannot be started), until set_program_model or
// reset_program_models.
void remove_program(const std::string& name);

// Back to the built-in models only.
void reset_program_models();

// Where effects go instead of this machine: none by default (each effect is
// carried out: the argument vector spawned); the fixture sets one to keep
// effects on record only (fixture/program_effects.h). An empty function
// restores the default.
void set_effect_sink(EffectSink sink);

// Records the effect and carries it out, or hands it to the sink when one is set.
void carry_out(const Effect& effect);

// carry_out for a desktop program whose exit tells whether it did its work
// (a lock that the session refuses): run for real, it is waited for, at most
// `limit`, and answers false when it ended in failure; still running at the
// limit counts as working (it is reaped later). Handed to a sink (the
// fixture's record among them), it answers true: nothing ran that could fail.
bool carry_out_waited(const Effect& effect, std::chrono::milliseconds limit);

// The executable a name stands for: a path to an executable file, or the
// first executable file of that name in PATH's folders.
std::optional<std::string> find_executable(const std::string& name);

// Effects carried out or recorded, oldest first (the last 200).
std::vector<Effect> effects();

// Every program started, oldest first (the last 200).
std::vector<ProgramLaunch> started_programs();

void clear_program_records();

json to_json(const ProgramLaunch& l);
JSON_RECORD_TO_JSON(Effect, kind, argv)

}  // namespace win::on_linux
