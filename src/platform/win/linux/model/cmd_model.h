// A model of how cmd reads the command line of `cmd /C ...` and how its start
// command and the started program read their parts. The Linux backend runs
// its cmd through this model, and tests prove with it that a composed line
// means what it was composed to mean.
//
// What it follows (delayed expansion off, as cmd starts by default):
// 1. cmd's own line: the text after the "/C" switch and its blanks is the
//    command text. When that text begins with a quote, cmd drops its first and
//    its last quote.
// 2. Percent phase: "%name%" (and "%name:...%") naming a defined variable
//    (case-insensitive) is replaced by the value; an undefined reference stays.
//    Every pair of consecutive "%" is tried as a reference, which is at least
//    every pair cmd itself tries.
// 3. Special characters, left to right with a quoted state that each quote
//    toggles (the quote is kept): outside quotes "^" makes the next character
//    literal and disappears, "&", "&&", "|" and "||" end a command, "<" and ">"
//    (">>", with an optional handle digit) redirect to the next word, "(" and
//    ")" are grouping. Inside quotes every character is literal.
// 4. The command's name is its first word; a built-in command gets the rest.
// 5. start: an optional quoted title first; then unquoted words beginning with
//    "/" are its options ("/D" takes the next word); then the program word,
//    which ends at a blank outside quotes and whose quotes group and are
//    dropped; the rest after the blanks is the parameter text, handed on
//    unchanged.
// 6. The started program splits its parameter text with the C runtime's rules
//    (backslashes before quotes, "" inside quotes).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win::on_linux::cmd {

// Environment lookup by name (the model compares names case-insensitively).
using Env = std::function<std::optional<std::string>(const std::string& name)>;

// The environment of this process, looked up case-insensitively.
Env process_env();

std::string expand_percent(const std::string& text, const Env& env);

struct Command {
    std::string text;                         // carets removed, quotes kept
    std::vector<std::string> redirections;    // e.g. ">file", "<in", "2>err"
    bool grouping = false;                    // an unescaped "(" or ")" outside quotes
};

// Step 3: the commands of a command text (after the percent phase).
std::vector<Command> split_commands(const std::string& text);

struct StartRequest {
    std::optional<std::string> title;
    std::vector<std::string> options;
    std::string program;
    std::string parameters;
};

// Step 5 on the text that follows the word "start".
StartRequest parse_start(const std::string& text);

// Step 6.
std::vector<std::string> crt_split(const std::string& text);

// Splits a whole process command line the same way, the first word included
// (the program name: quotes group, no backslash rule), as the C runtime does.
std::vector<std::string> crt_split_command_line(const std::string& line);

// The whole reading of one `cmd /C ...` line.
struct Reading {
    bool has_c_switch = false;
    std::string command_text;        // after step 1
    std::string expanded;            // after step 2
    std::vector<Command> commands;   // step 3
    // When the line is exactly one plain start command (no redirection, no
    // grouping): what start does.
    std::optional<StartRequest> start;
    std::vector<std::string> program_args;   // crt_split of start's parameters
};
Reading read_cmd_line(const std::string& line, const Env& env);

}  // namespace win::on_linux::cmd
