// Routing of the messages pages send through their shim (page_message.cpp),
// shared by every shell.
#pragma once

#include "../shell.h"
#include "shell_config.h"

#include <functional>
#include <optional>
#include <string>

namespace shell {

// What the page shim sends (JSON text, so key order is kept):
//   {kind: "invoke", name, args?}      a program command, for the command handler
//   {kind: "op", area, op, args?}      a shell operation, for dispatch_op
//   {kind: "mark", what}               a start-up mark, answered null
// A message from anything but the top frame of a page of the app scheme is
// refused with PAGE_REFUSED_TEXT; one that is no such object, or lacks the
// texts its kind needs, with INVALID_MESSAGE_TEXT. Missing or null args are {}.
extern const char* const PAGE_REFUSED_TEXT;
extern const char* const INVALID_MESSAGE_TEXT;

struct PageMessage {
    std::string window;                 // label of the calling window
    bool from_app_page = false;         // sent by the top frame of a page of the app scheme
    std::optional<std::string> text;    // the text the shim sent; none when it sent no text
    ResponderPtr responder;
};

// Where a routed message goes besides the shell operations: the shell's
// command handler and its start-up marks (either may be empty).
struct PageRoutes {
    CommandHandler commands;
    std::function<void(const std::string& what)> mark;
};

// Routes one page message and sees that it is answered. Runs on the main thread.
void route_page_message(Shell& sh, const AppConfig& cfg, const PageRoutes& routes, PageMessage&& msg);

// Hands a call to the command handler; a name it does not know is answered
// "Command NAME not found". Answers whether the handler knew the name.
bool invoke_command(Shell& sh, const CommandHandler& commands, CommandRequest&& req);

}  // namespace shell
