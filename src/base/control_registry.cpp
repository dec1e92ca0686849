/*
 * Keeps a process-wide table of named handlers and turns one request line into one answer line.
 * handle_line parses the line, looks the name up, runs the handler and wraps its result; a
 * standard exception on the way becomes a failure answer carrying its text.
 */
#include "control_registry.h"

#include "command_result.h"
#include "json_text.h"

#include <map>
#include <mutex>

namespace control {

namespace {

// Held around each use of the map that handlers() returns.
std::mutex HANDLERS_MUTEX;

// The handlers by name; "handlers" is there from the start.
std::map<std::string, Handler>& handlers() {
    static std::map<std::string, Handler> HANDLERS{
        {"handlers", [](const json&) { return json(handler_names()); }},
    };
    return HANDLERS;
}

json answer(const json& id, bool ok, json payload) {
    json a = json::object();
    a["id"] = id;
    a["ok"] = ok;
    a[ok ? "result" : "error"] = std::move(payload);
    return a;
}

}  // namespace

void register_handler(const std::string& name, Handler fn) {
    std::lock_guard lock(HANDLERS_MUTEX);
    handlers()[name] = std::move(fn);
}

std::vector<std::string> handler_names() {
    std::lock_guard lock(HANDLERS_MUTEX);
    std::vector<std::string> names;
    for (const auto& [n, _] : handlers()) names.push_back(n);
    return names;
}

std::string handle_line(const std::string& line) {
    // Declared outside the try so that a failure after the id was read still echoes it; a line
    // that does not parse is answered with a null id.
    json id = nullptr;
    json reply;
    try {
        const auto parsed = json_text::parse_bounded(line);
        if (!parsed) throw Error("a request is valid JSON text nested at most " + std::to_string(json_text::MAX_DEPTH) + " deep");
        const json& req = *parsed;
        if (!req.is_object()) throw Error("a request is a JSON object");
        if (req.contains("id")) id = req["id"];
        if (!req.contains("cmd") || !req["cmd"].is_string()) throw Error("the request has no \"cmd\" text");
        const std::string name = req["cmd"].get<std::string>();
        // Absent and null args both reach the handler as an empty object.
        const json args = req.contains("args") && !req["args"].is_null() ? req["args"] : json::object();
        // Copied under the lock and called after it is released: the "handlers" entry locks the
        // same non-recursive mutex through handler_names and would otherwise deadlock.
        Handler h;
        {
            std::lock_guard lock(HANDLERS_MUTEX);
            if (auto it = handlers().find(name); it != handlers().end()) h = it->second;
        }
        if (!h) throw Error("unknown control command " + name);
        reply = answer(id, true, h(args));
    } catch (const std::exception& e) {
        reply = answer(id, false, std::string(e.what()));
    }
    return to_compact_json(reply);
}

}  // namespace control
