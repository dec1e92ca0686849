// The control channel's handlers: named requests through which tests and
// demonstrations read the state of the Linux backend and act on it.
//
// Every part of the program that has state to show or events to inject
// registers its own handlers here; the channel (control.h) only serves them.
// One request, one answer:
//   -> {"id": 7, "cmd": "registry.read", "args": {...}}
//   <- {"id": 7, "ok": true, "result": ...}
//   <- {"id": 7, "ok": false, "error": "text"}
// "id" is echoed as given (null when absent); "args" may be left out. The
// handler "handlers" lists every registered name.
#pragma once

#include "json.h"

#include <functional>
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

}  // namespace control
