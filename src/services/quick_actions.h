// The quick actions: eight fixed Windows programs with fixed arguments, each
// started without a console window and never waited for.
#pragma once

#include "../base/command_result.h"
#include "../platform/win/programs.h"

#include <optional>
#include <string>

namespace commands {

// The launch of an action by its id (exact case), none for an unknown action.
std::optional<win::ProgramLaunch> quick_action_launch(const std::string& action);

// Starts the action's program; null once the process is created, "action
// inconnue" for an id outside the table, the system's text when the program
// cannot be started.
CommandResult quick_action(const std::string& action);

}  // namespace commands
