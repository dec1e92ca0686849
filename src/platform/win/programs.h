// The starter of the Windows programs the host runs (cmd, reg, ...).
//
// Every start is described by a ProgramLaunch: the argument list a caller gives
// and the exact command line the process receives. On Windows a process gets one
// command line and splits it itself, so composing that line is where quoting
// goes right or wrong; it is built here, once, and tested.
//
// Programs are always started without a console window and never through a
// shell: the program is named, not looked up by an interpreter.
#pragma once

#include "types.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace win {

constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

// The longest command text cmd accepts, in UTF-16 units.
constexpr std::size_t CMD_MAX_LINE = 8191;

struct ProgramLaunch {
    std::string program;             // "cmd", "reg", ...
    std::vector<std::string> args;   // the arguments after the program name
    std::string command_line;        // the whole line the process receives
    DWORD creation_flags = CREATE_NO_WINDOW;
    // Variables set for the child on top of the environment it inherits from
    // the host (a name given twice: the last value counts). This is how a
    // program is handed outside text without it ever entering the command line.
    std::vector<std::pair<std::string, std::string>> env;
};

// One argument quoted so that the C runtime's splitter (CommandLineToArgvW rules)
// gives it back unchanged. Arguments without blanks, tabs or quotes, and not
// empty, are left bare.
std::string quote_crt_arg(const std::string& arg);

// A program with its arguments, each quoted for the C runtime.
ProgramLaunch program_launch(std::string program, std::vector<std::string> args);

// "cmd" "/C" "start" "" target [args]: cmd runs its start command on the target,
// which receives args (when given) as one argument. Target and args are kept
// literal for cmd (no separator, pipe, redirection, grouping, escape or variable
// of its own is read in them) and for start (the target is always the program it
// opens). Answers a French failure text for what cannot be carried literally: a
// double quote or a control character in the target, a line break or NUL in
// args, a line longer than cmd accepts.
std::variant<ProgramLaunch, std::string> cmd_start_launch(const std::string& target,
                                                          const std::optional<std::string>& args);

// Starts the program and returns at once: the process is released, never
// waited for. Answers the system's text when it cannot be started.
std::optional<std::string> start_program(const ProgramLaunch& launch);

// What a waited-for run hands the program and keeps of it beyond its
// standard output.
struct RunOptions {
    std::string input;             // written to standard input, which is then closed (empty: nothing)
    bool capture_error = false;    // standard error kept in ProgramOutput::error_output (else discarded)
    std::size_t output_cap = 0;    // past this many bytes of standard output the program is ended (0: no cap)
};

// Runs the program, collects its standard output and waits for its end, at most
// `limit`; a program still running then is ended and counts as no answer. A
// program whose output passes the cap is ended as well (TooLarge).
struct ProgramOutput {
    enum class Status { Finished, NotStarted, TimedOut, TooLarge };
    Status status = Status::NotStarted;
    std::string output;         // standard output, when finished
    std::string error_output;   // standard error, when finished and asked for
    int exit_code = 0;          // when finished
    std::string error;          // the system's text, when not started
};
ProgramOutput run_program(const ProgramLaunch& launch, std::chrono::milliseconds limit,
                          const RunOptions& options = {});

// A console program such as reg writes to a pipe in the console's OEM code
// page, not in UTF-8 ("é" is the byte 0x82 in the code pages of French
// and US systems). The bytes it wrote, decoded from that code page.
std::string console_output_text(std::string_view bytes);

}  // namespace win
