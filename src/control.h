// The control channel: a line-based JSON protocol on a Unix socket through
// which tests and demonstrations read the state of the simulated session and
// act on it. Off unless the environment variable OMBRELUNE_CONTROL names the
// socket's path.
//
// One request per line, one answer per line, in order:
//   -> {"id": 7, "cmd": "registry.read", "args": {...}}
//   <- {"id": 7, "ok": true, "result": ...}
//   <- {"id": 7, "ok": false, "error": "text"}
// "id" is echoed as given (null when absent); "args" may be left out.
//
// The channel is a registry of named handlers; every part of the program that
// has state to show or events to inject registers its own. Handlers run on the
// channel's thread, one at a time. Only processes of the same user may connect;
// the socket is created with mode 0600.
#pragma once

#include "command_result.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace control {

// Thrown by a handler to answer a failure with this text.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Handler = std::function<json(const json& args)>;

// Adds or replaces the handler of that name. [any thread]
void register_handler(const std::string& name, Handler fn);

std::vector<std::string> handler_names();

// The answer line (without its line end) to one request line.
std::string handle_line(const std::string& line);

// Serves OMBRELUNE_CONTROL on a background thread when the variable is set.
// Answers an error text when the socket cannot be opened; none when serving or
// when the channel is off.
std::optional<std::string> start_if_requested();

// Serves the socket at `path` (the built-in handlers are registered first).
std::optional<std::string> start(const std::string& path);

// Stops serving, closes every connection and removes the socket file.
void stop();

}  // namespace control
