// The board document store: the data folder, the document's load with its
// rolling backups, and its atomic save.
#pragma once

#include "command_result.h"

#include <string>

namespace commands {

CommandResult load_data();
CommandResult save_data(const std::string& json);
CommandResult data_path();

}  // namespace commands
