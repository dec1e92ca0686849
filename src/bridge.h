// The command bridge: the one handler of every page command. It finds the
// command by its exact name, decodes the arguments by key and runs the body
// at once on the main thread (immediate commands) or in a detached task of the
// runtime (task commands), answering each call exactly once.
#pragma once

#include "platform/shell.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

enum class CommandKind { Immediate, Task };

struct CommandInfo {
    std::string_view name;
    CommandKind kind;
};

// The most calls of one task command that wait for their answer at once. A
// call beyond it is answered at once with busy_text, so a page that floods one
// command keeps the host's memory flat instead of queueing every call.
inline constexpr std::size_t CALLS_WAITING_LIMIT = 256;

// "Ombrelune est occupé : " + the limit + " appels « " + the command + " »
// attendent déjà leur réponse."
std::string busy_text(std::string_view command);

// Handles a page call; false only for a name that is not a command (the shell
// then answers "Command NAME not found").
bool dispatch_command(shell::Shell& sh, shell::CommandRequest&& req);

// The 45 commands, in table order.
const std::vector<CommandInfo>& command_table();
std::optional<CommandKind> command_kind(std::string_view name);

// The rejection text of an argument that cannot be decoded.
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);
