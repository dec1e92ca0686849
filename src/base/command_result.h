// The answer of every host command: one JSON value, or one failure text.
#pragma once

#include "json.h"

#include <string>
#include <utility>

struct CommandResult {
    bool ok = true;
    json value;          // meaningful when ok (null for "done")
    std::string error;   // meaningful when !ok

    static CommandResult success(json v = nullptr) {
        CommandResult r;
        r.ok = true;
        r.value = std::move(v);
        return r;
    }
    static CommandResult failure(std::string text) {
        CommandResult r;
        r.ok = false;
        r.error = std::move(text);
        return r;
    }
};

// Compact JSON text of a value. Invalid UTF-8 inside strings is replaced by
// U+FFFD instead of throwing, so a stray byte in a file name never kills an answer.
std::string to_compact_json(const json& v);

// The answer of a command whose feature is not built yet.
inline CommandResult command_unavailable(const std::string& name) {
    return CommandResult::failure("Commande non disponible : " + name);
}
