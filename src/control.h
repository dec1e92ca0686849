// The control channel: a line-based JSON protocol on a Unix socket through
// which tests and demonstrations read the state of the Linux backend and
// act on it. Off unless the environment variable OMBRELUNE_CONTROL names the
// socket's path.
//
// One request per line, one answer per line, in order; the requests and the
// handlers that answer them are the registry's (base/control_registry.h).
// Handlers run on the channel's thread, one at a time. Only processes of the
// same user may connect; the socket is created with mode 0600.
#pragma once

#include "base/control_registry.h"

#include <optional>
#include <string>

namespace control {

// Serves OMBRELUNE_CONTROL on a background thread when the variable is set.
// Answers an error text when the socket cannot be opened; none when serving or
// when the channel is off.
std::optional<std::string> start_if_requested();

// Serves the socket at `path`.
std::optional<std::string> start(const std::string& path);

// Stops serving, closes every connection and removes the socket file.
void stop();

}  // namespace control
