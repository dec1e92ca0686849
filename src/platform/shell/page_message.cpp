// Routing of the messages pages send through their shim, shared by every shell.
#include "page_message.h"
#include "shell_ops.h"

#include "page_json.h"

namespace shell {

const char* const PAGE_REFUSED_TEXT = "accès refusé";
const char* const INVALID_MESSAGE_TEXT = "message invalide";

bool invoke_command(Shell& sh, const CommandHandler& commands, CommandRequest&& req) {
    // `req` is moved into the handler below, so the responder and the name are saved first for the
    // "not found" answer.
    ResponderPtr responder = req.responder;
    const std::string name = req.name;
    // An empty handler counts as knowing no name. Once the handler returns true, nothing is
    // answered here: the answer is left to it.
    const bool known = commands && commands(sh, std::move(req));
    if (!known) responder->respond(CommandResult::failure("Command " + name + " not found"));
    return known;
}

void route_page_message(Shell& sh, const AppConfig& cfg, const PageRoutes& routes, PageMessage&& message) {
    ResponderPtr responder = message.responder;
    if (!message.from_app_page) {
        responder->respond(CommandResult::failure(PAGE_REFUSED_TEXT));
        return;
    }
    // Nesting is bounded while the text is parsed: a message nested tens of
    // thousands deep would overflow the stack.
    json msg;
    // A missing or refused text leaves `msg` null, and the object test below then answers it as
    // invalid.
    if (message.text) {
        if (auto parsed = parse_page_json(*message.text)) msg = std::move(*parsed);
    }
    auto invalid = [&] { responder->respond(CommandResult::failure(INVALID_MESSAGE_TEXT)); };
    if (!msg.is_object() || !msg.contains("kind") || !msg["kind"].is_string()) return invalid();
    const std::string kind = msg["kind"].get<std::string>();
    auto str = [&](const char* key) -> std::optional<std::string> {
        auto it = msg.find(key);
        if (it == msg.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    json args = json::object();
    // Moved out of `msg` rather than copied, so nothing after this may read `args` from `msg`. A
    // value that is not an object is passed on as it is; dispatch_op replaces it by {}.
    if (auto it = msg.find("args"); it != msg.end() && !it->is_null()) args = std::move(*it);

    if (kind == "invoke") {
        auto name = str("name");
        if (!name) return invalid();
        invoke_command(sh, routes.commands, CommandRequest{message.window, *name, std::move(args), responder});
        return;
    }
    if (kind == "op") {
        auto area = str("area"), op = str("op");
        if (!area || !op) return invalid();
        dispatch_op(sh, cfg, OpRequest{message.window, *area, *op, std::move(args), responder});
        return;
    }
    if (kind == "mark") {
        // A mark is answered with success even when `what` is missing or no mark function is set.
        if (auto what = str("what"); what && routes.mark) routes.mark(*what);
        responder->respond(CommandResult::success());
        return;
    }
    invalid();
}

}  // namespace shell
