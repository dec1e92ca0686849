// The built-in application configuration: the values of the shell's
// configuration (platform/shell_config.h) for this program. Built once at
// start on a thread of its own, then handed to the shell; never changed.
#pragma once

#include "platform/shell/shell_config.h"

// Builds the configuration (runs on the context thread).
shell::AppConfig build_app_context();
