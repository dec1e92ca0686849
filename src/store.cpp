#include "store.h"

namespace commands {

CommandResult load_data() { return command_unavailable("load_data"); }
CommandResult save_data(const std::string&) { return command_unavailable("save_data"); }
CommandResult data_path() { return command_unavailable("data_path"); }

}  // namespace commands
